#pragma once

#include "views/settings/SettingView.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The modal window of the unit's global settings, on one of the frame's seven pages. Its
    close button deletes it with all its pages. */
class SettingsWindow : public juce::DocumentWindow
{
public:
    /** The owner receives the firmware page's request to start an update (command 269). */
    SettingsWindow (const juce::String& title, juce::Colour background, juce::Component* owner, int pageIndex);
    ~SettingsWindow() override;

    void closeButtonPressed() override;

    SettingView& getSettingView() { return settingView; }

private:
    SettingView settingView;
    juce::Component::SafePointer<juce::Component> owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
