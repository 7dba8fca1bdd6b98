#pragma once

#include "views/import/SelectIRFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainView;

/** The window of the IR import dialog: it owns the dialog, closes the main view's child
    windows when the dialog is done and hands the unit's answer (259, 260) to it. */
class LoadIRWindow : public juce::DocumentWindow
{
public:
    LoadIRWindow (const juce::String& title, juce::Colour background, int slot, const juce::String& filePath, MainView* owner);
    ~LoadIRWindow() override;

    SelectIRFile& getContent() { return content; }

    void handleCommandMessage (int command) override;
    void closeButtonPressed() override;

private:
    SelectIRFile content;
    MainView* owner = nullptr;
};
