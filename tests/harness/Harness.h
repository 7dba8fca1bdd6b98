#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <thread>

namespace testing_support
{
/** Runs the message loop until the condition holds or the time-out passes; true when it held. */
bool runUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

/** Runs the message loop for the given time. */
void runFor (int milliseconds);

/** True when the message thread serves a timer within a second. */
bool messageThreadServesATimer();

/** Ends the run with a message when the scope is not left in time: a message thread that
    never comes back fails the test instead of blocking until the run's time-out. */
class HangWatchdog : private juce::Thread
{
public:
    HangWatchdog (const juce::String& what, int limitMs);
    ~HangWatchdog() override;

private:
    void run() override;

    juce::String what;
    int limitMs;
    juce::WaitableEvent left;
};

/** The folder under the build tree where tests put files for review (PNG renders). */
juce::File outputFolder();

/** Renders a component into outputFolder()/<name>.png and returns the file. */
juce::File renderToPng (juce::Component& component, const juce::String& name, float scale = 1.0f);

/** Points HOME and the XDG folders at a fresh temporary folder for the object's lifetime. */
class ScopedTempHome
{
public:
    ScopedTempHome();
    ~ScopedTempHome();

    juce::File home() const { return folder.getFile(); }

private:
    juce::TemporaryFile folder;
    juce::StringPairArray saved;
};

/** A FIFO at the file's place, watched: an open of it for reading, which would block for ever,
    is let go at once by a writer that opens and closes it, and is recorded. */
class WatchedFifo
{
public:
    explicit WatchedFifo (const juce::File& file);
    ~WatchedFifo();

    const juce::File& getFile() const { return file; }
    /** True once anything opened the FIFO for reading. */
    bool wasOpened() const { return opened.load(); }

private:
    juce::File file;
    std::atomic<bool> opened { false }, done { false };
    std::thread watcher;
};

/** Runs the call on a thread of its own and waits for it; a call still running after
    the time-out, which would never return, fails the run at once with a message. */
void runOrFail (const std::function<void()>& call, int timeoutMs, const char* what);

/** Sets an environment variable (empty value unsets it) and restores it on destruction. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const juce::String& value);
    ~ScopedEnv();

private:
    juce::String name, previous;
    bool hadPrevious = false;
};
} // namespace testing_support
