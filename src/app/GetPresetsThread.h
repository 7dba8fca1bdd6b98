#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The modal progress window shown while all patches are read after connecting or while the
    unit performs a factory reset. It has no cancel button; its thread only publishes the
    progress the owner writes. */
class GetPresetsThread : public juce::ThreadWithProgressWindow
{
public:
    GetPresetsThread (juce::Component* owner, const juce::String& title, const juce::String& statusText);
    ~GetPresetsThread() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    /** Written by the owner on the message thread. */
    std::atomic<float> fraction { 0.0f };
    std::atomic<int> received { 0 };

    /** The progress value the bar shows now (-1 animates it without a position). */
    double getShownProgress() const { return shown.load(); }

private:
    juce::Component::SafePointer<juce::Component> owner;
    juce::String statusText;
    std::atomic<double> shown { -1.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (GetPresetsThread)
};
