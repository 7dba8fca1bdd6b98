#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ExternalSettings : public juce::Component
{
public:
    ExternalSettings();
    ~ExternalSettings() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalSettings)
};
