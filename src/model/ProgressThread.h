#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The modal progress window of long transfers. The owner writes the fraction and the two
    counts on the message thread; the window's thread only copies them into the window. The
    window tells its owner how it ended (257 done, 258 cancelled) and deletes itself. Owners
    keep it through a WeakReference, since a cancel may delete it at any time. */
class ProgressThread : public juce::ThreadWithProgressWindow
{
public:
    ProgressThread (juce::Component* owner, const juce::String& title, bool hasCancelButton);
    ~ProgressThread() override;

    void run() override;
    /** Posts 257 or 258 to the owner when it still exists, then deletes this object. */
    void threadComplete (bool cancelled) override;

    /** The status text the window shows now. */
    juce::String getShownStatus() const;
    /** The progress the window shows now (-1: the endless bar). */
    double getShownProgress() const { return shown.load(); }

    std::atomic<float> fraction { 0.0f };
    std::atomic<int> done { 0 };
    std::atomic<int> total { 0 };
    std::atomic<bool> showCount { true };

private:
    void publish (double progress, const juce::String& status);

    juce::WeakReference<juce::Component> owner;
    std::atomic<double> shown { -1.0 };
    mutable juce::CriticalSection statusLock;
    juce::String shownStatus;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProgressThread)
};
