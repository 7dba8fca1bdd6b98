/*
 * Test helpers that pump the JUCE message loop from the test thread, stop the process when
 * something hangs, save component snapshots as PNG files, and change environment variables for the
 * length of a test. runUntil, runFor and messageThreadServesATimer drive the message manager's
 * dispatch loop. HangWatchdog and runOrFail end the process with status 1 when a limit passes.
 * ScopedEnv and ScopedTempHome put back in their destructors what they changed in their
 * constructors. WatchedFifo notes whether any reader ever opened its FIFO.
 */
#include "harness/Harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support
{
// Pumps the loop in 5 ms slices until the condition holds. At the deadline it asks once more, so a
// condition met during the last slice still counts.
bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return condition();
        mm->runDispatchLoopUntil (5);
    }
    return true;
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// True only when a 10 ms timer really fires within a second, that is, when the dispatch loop
// delivers timer callbacks.
bool messageThreadServesATimer()
{
    struct Probe : juce::Timer
    {
        bool fired = false;
        void timerCallback() override { fired = true; stopTimer(); }
    } probe;
    probe.startTimer (10);
    return runUntil ([&] { return probe.fired; }, 1000);
}

HangWatchdog::HangWatchdog (const juce::String& name, int limit)
    : juce::Thread ("hang watchdog"), what (name), limitMs (limit)
{
    startThread();
}

HangWatchdog::~HangWatchdog()
{
    left.signal();
    stopThread (1000);
}

void HangWatchdog::run()
{
    // The destructor's signal means the guarded code came back in time.
    if (left.wait (limitMs))
        return;
    std::fprintf (stderr, "%s: the message thread did not come back within %d ms\n", what.toRawUTF8(), limitMs);
    std::fflush (stderr);
    // _Exit runs no destructors or atexit handlers, so a stuck message thread cannot hold up the
    // exit.
    std::_Exit (1);
}

juce::File outputFolder()
{
    juce::File folder (KORVALIN_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

juce::File renderToPng (juce::Component& component, const juce::String& name, float scale)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    auto file = outputFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}

ScopedEnv::ScopedEnv (const char* n, const juce::String& value) : name (n)
{
    if (const char* old = std::getenv (n))
    {
        hadPrevious = true;
        previous = juce::String::fromUTF8 (old);
    }
    // An empty value removes the variable rather than setting it to empty.
    if (value.isEmpty())
        ::unsetenv (n);
    else
        ::setenv (n, value.toRawUTF8(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (hadPrevious)
        ::setenv (name.toRawUTF8(), previous.toRawUTF8(), 1);
    else
        ::unsetenv (name.toRawUTF8());
}

static const char* const homeVariables[] = { "HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" };

// All four variables are saved and cleared, and then only HOME is set, to a fresh folder. With the
// XDG variables unset, their standard defaults fall under that HOME.
ScopedTempHome::ScopedTempHome() : folder (juce::String ("_home"))
{
    folder.getFile().createDirectory();
    for (auto* v : homeVariables)
    {
        if (const char* old = std::getenv (v))
            saved.set (v, juce::String::fromUTF8 (old));
        ::unsetenv (v);
    }
    ::setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
}

ScopedTempHome::~ScopedTempHome()
{
    for (auto* v : homeVariables)
    {
        if (saved.containsKey (v))
            ::setenv (v, saved[v].toRawUTF8(), 1);
        else
            ::unsetenv (v);
    }
    folder.getFile().deleteRecursively();
}

WatchedFifo::WatchedFifo (const juce::File& f) : file (f)
{
    file.deleteFile();
    ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
    watcher = std::thread ([this]
    {
        const auto path = file.getFullPathName().toStdString();
        // Polls every 5 ms. Once set, opened stays true.
        while (! done.load())
        {
            // Succeeds only while a reader is in the FIFO's open.
            const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
            {
                opened = true;
                ::close (fd);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });
}

WatchedFifo::~WatchedFifo()
{
    done = true;
    watcher.join();
    file.deleteFile();
}

void runOrFail (const std::function<void()>& call, int timeoutMs, const char* what)
{
    // The call runs on a detached thread so the wait can time out. Such a thread cannot be
    // stopped, so a timeout ends the whole process, and get() rethrows any exception the call
    // threw.
    auto task = std::make_shared<std::packaged_task<void()>> (call);
    auto finished = task->get_future();
    std::thread ([task] { (*task)(); }).detach();
    if (finished.wait_for (std::chrono::milliseconds (timeoutMs)) != std::future_status::ready)
    {
        std::fprintf (stderr, "FAILED: %s did not end within %d ms\n", what, timeoutMs);
        std::fflush (stderr);
        std::_Exit (1);
    }
    finished.get();
}
} // namespace testing_support
