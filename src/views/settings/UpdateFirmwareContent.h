#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UpdateFirmwareContent : public juce::Component
{
public:
    UpdateFirmwareContent();
    ~UpdateFirmwareContent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateFirmwareContent)
};
