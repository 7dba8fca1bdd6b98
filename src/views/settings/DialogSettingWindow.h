#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame of the small modal dialogs that show one panel. It owns the panel; the close
    button deletes the window, Escape only hides it and ends its modal loop. The opener sets
    look, size, position and title bar, and keeps a safe pointer to delete it later. */
class DialogSettingWindow : public juce::DialogWindow
{
public:
    DialogSettingWindow (const juce::String& title, juce::Colour background, juce::Component* ownedContent);
    ~DialogSettingWindow() override;

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogSettingWindow)
};
