#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The close rule of the editor's own dialog windows: the close button deletes the window at
    once, which ends a modal loop it runs and deletes the content it owns. Every own window's
    closeButtonPressed calls this. */
inline void closeOwnDialogWindow (juce::DocumentWindow* window)
{
    delete window;
}

/** Escape in an own dialog window: hide it and end its modal loop; the window stays alive
    until its opener deletes it. */
inline bool hideOwnDialogWindow (juce::DocumentWindow& window)
{
    if (window.isCurrentlyModal())
        window.exitModalState (0);
    window.setVisible (false);
    return true;
}
