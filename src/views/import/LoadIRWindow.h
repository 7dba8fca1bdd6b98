#pragma once

#include "controls/OwnDialogWindow.h"
#include "model/MainCommand.h"
#include "views/import/SelectIRFile.h"
#include "views/import/SelectSCFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainView;

/** The callback that closes the main view's child windows (nothing once the view is gone). */
std::function<void()> closeChildWindowsOf (MainView* owner);

/** The window of an import dialog: it owns the dialog, closes the main view's child windows
    when the dialog is done and hands the unit's answer (259, 260) to it. */
template <typename Content>
class ImportLoadWindow : public juce::DocumentWindow
{
public:
    ImportLoadWindow (const juce::String& title, juce::Colour background, int slot, const juce::String& filePath,
                      MainView* ownerView)
        : juce::DocumentWindow (title, background, juce::DocumentWindow::closeButton, true),
          content (title, slot, filePath), owner (ownerView)
    {
        setContentNonOwned (&content, false);
        content.onFinished = closeChildWindowsOf (owner);
    }

    ~ImportLoadWindow() override { clearContentComponent(); }

    Content& getContent() { return content; }

    void handleCommandMessage (int command) override
    {
        if (command == CMD_TRANSFER_FINISHED || command == CMD_TRANSFER_FAILED)
            content.handleCommandMessage (command);
    }

    void closeButtonPressed() override { closeOwnDialogWindow (this); }

private:
    Content content;
    MainView* owner = nullptr;
};

/** The window of the IR import dialog. */
class LoadIRWindow : public ImportLoadWindow<SelectIRFile>
{
public:
    using ImportLoadWindow::ImportLoadWindow;
};

/** The window of the clone import dialog. */
class LoadSCWindow : public ImportLoadWindow<SelectSCFile>
{
public:
    using ImportLoadWindow::ImportLoadWindow;
};
