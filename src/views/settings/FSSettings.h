#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FSSettings : public juce::Component
{
public:
    FSSettings();
    ~FSSettings() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FSSettings)
};
