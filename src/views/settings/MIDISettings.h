#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MIDISettings : public juce::Component
{
public:
    MIDISettings();
    ~MIDISettings() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDISettings)
};
