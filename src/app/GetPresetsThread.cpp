/*
 * Shows a progress window with no cancel button. While it is open, the thread polls the atomics
 * received and fraction every 20 ms. When the thread ends it posts finished or cancelled to the
 * owner and deletes itself, so it must be made with new and never deleted elsewhere.
 */
#include "app/GetPresetsThread.h"

#include "model/MainCommand.h"

GetPresetsThread::GetPresetsThread (juce::Component* ownerComponent, const juce::String& title,
                                    const juce::String& status)
    : juce::ThreadWithProgressWindow (title, true, false, 10000, {}, ownerComponent),
      owner (ownerComponent),
      statusText (status)
{
    if (statusText.isNotEmpty())
        setStatusMessage (statusText);
    if (auto* window = getAlertWindow())
        window->setEscapeKeyCancels (false);
}

GetPresetsThread::~GetPresetsThread()
{
    stopThread (10000);
}

void GetPresetsThread::run()
{
    shown = -1.0;
    setProgress (-1.0);
    while (! threadShouldExit())
    {
        // Until anything has been received, a progress of -1 shows a bar that does not measure
        // progress.
        const double value = received.load() == 0 ? -1.0 : (double) fraction.load();
        shown = value;
        setProgress (value);
        wait (20);
    }
}

void GetPresetsThread::threadComplete (bool userPressedCancel)
{
    if (auto* target = owner.getComponent())
        target->postCommandMessage (userPressedCancel ? CMD_PROGRESS_CANCELLED : CMD_PROGRESS_FINISHED);
    delete this;
}
