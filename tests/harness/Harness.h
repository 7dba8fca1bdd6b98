#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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
