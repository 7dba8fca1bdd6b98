#include "views/import/LoadIRWindow.h"

#include "controls/OwnDialogWindow.h"

#include "model/MainCommand.h"
#include "views/main/MainView.h"

LoadIRWindow::LoadIRWindow (const juce::String& title, juce::Colour background, int slot, const juce::String& filePath,
                            MainView* ownerView)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::closeButton, true),
      content (title, slot, filePath), owner (ownerView)
{
    setContentNonOwned (&content, false);
    juce::Component::SafePointer<MainView> view (owner);
    content.onFinished = [view]
    {
        if (view != nullptr)
            view->closeChildWindows();
    };
}

LoadIRWindow::~LoadIRWindow()
{
    clearContentComponent();
}

void LoadIRWindow::handleCommandMessage (int command)
{
    if (command == CMD_TRANSFER_FINISHED || command == CMD_TRANSFER_FAILED)
        content.handleCommandMessage (command);
}

void LoadIRWindow::closeButtonPressed()
{
    closeOwnDialogWindow (this);
}
