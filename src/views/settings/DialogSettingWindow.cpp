/*
 * Puts one owned panel in a dialog window that does not resize to follow the panel; the close
 * button and Escape go to the shared closeOwnDialogWindow and hideOwnDialogWindow helpers.
 */
#include "views/settings/DialogSettingWindow.h"

#include "controls/OwnDialogWindow.h"

DialogSettingWindow::DialogSettingWindow (const juce::String& title, juce::Colour background,
                                          juce::Component* ownedContent)
    : juce::DialogWindow (title, background, true, true)
{
    setContentOwned (ownedContent, false);
}

DialogSettingWindow::~DialogSettingWindow() = default;

void DialogSettingWindow::closeButtonPressed()
{
    closeOwnDialogWindow (this);
}

bool DialogSettingWindow::escapeKeyPressed()
{
    return hideOwnDialogWindow (*this);
}
