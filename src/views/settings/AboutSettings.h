#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AboutSettings : public juce::Component
{
public:
    AboutSettings();
    ~AboutSettings() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutSettings)
};
