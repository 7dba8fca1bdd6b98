#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of a knob's value box: a dark rounded field with light centred text. */
class KnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
};
