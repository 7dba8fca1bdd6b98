#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneralSettingContent : public juce::Component
{
public:
    explicit GeneralSettingContent (juce::Component& frame);
    ~GeneralSettingContent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSettingContent)
};
