/*
 * Uses the settings frame as the window's content without taking ownership of it and opens the
 * requested page. It also wires the firmware page so that it posts the enter-update command to the
 * owner.
 */
#include "views/settings/SettingsWindow.h"

#include "controls/OwnDialogWindow.h"
#include "model/MainCommand.h"

SettingsWindow::SettingsWindow (const juce::String& title, juce::Colour background, juce::Component* ownerToUse,
                                int pageIndex)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::closeButton, true),
      owner (ownerToUse)
{
    setContentNonOwned (&settingView, false);
    settingView.showPage (pageIndex);
    // The owner is captured as a SafePointer, so a request that comes after the owner is deleted
    // does nothing.
    settingView.setFirmwareUpdateCallback ([safeOwner = owner]
    {
        if (auto* target = safeOwner.getComponent())
            target->postCommandMessage (CMD_ENTER_FIRMWARE_UPDATE);
    });
}

SettingsWindow::~SettingsWindow()
{
    clearContentComponent();
}

void SettingsWindow::closeButtonPressed()
{
    closeOwnDialogWindow (this);
}
