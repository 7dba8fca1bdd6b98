/*
 * Runs a modal progress window whose worker thread polls the owner's atomics every 10 ms and
 * pushes them into the window. It shows "done/total" while showCount is set and the last published
 * status otherwise. When the thread ends, it posts the outcome to the owner and deletes itself.
 */
#include "model/ProgressThread.h"

namespace
{
constexpr int finishedCommand = 257;
constexpr int cancelledCommand = 258;
}

// The progress bar is always shown. Stopping the thread on cancel may wait up to 10000 ms. An
// empty cancel text leaves JUCE's default label.
ProgressThread::ProgressThread (juce::Component* ownerComponent, const juce::String& title, bool hasCancelButton)
    : juce::ThreadWithProgressWindow (juce::translate (title), true, hasCancelButton, 10000, {}, ownerComponent),
      owner (ownerComponent)
{
}

ProgressThread::~ProgressThread()
{
    stopThread (10000);
}

void ProgressThread::publish (double progress, const juce::String& status)
{
    shown = progress;
    setProgress (progress);
    setStatusMessage (status);
    const juce::ScopedLock l (statusLock);
    shownStatus = status;
}

juce::String ProgressThread::getShownStatus() const
{
    const juce::ScopedLock l (statusLock);
    return shownStatus;
}

void ProgressThread::run()
{
    // Starts with the endless bar (-1) and a blank status.
    publish (-1.0, " ");
    // In count mode it waits for the owner to set a nonzero total, so "0/0" is never shown.
    if (showCount.load())
        while (! threadShouldExit() && total.load() == 0)
            wait (10);

    while (! threadShouldExit())
    {
        const bool counts = showCount.load();
        publish ((double) fraction.load(),
                 counts ? juce::String (done.load()) + "/" + juce::String (total.load()) : getShownStatus());
        wait (10);
    }
}

void ProgressThread::threadComplete (bool cancelled)
{
    if (auto* target = owner.get())
        target->postCommandMessage (cancelled ? cancelledCommand : finishedCommand);
    // After this the object is gone, and any WeakReference to it reads null.
    delete this;
}
