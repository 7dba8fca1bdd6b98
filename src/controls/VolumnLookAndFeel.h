#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Linear sliders drawn from pictures: a horizontal form filled in the colour of the
    slider's module and a vertical form with a blue fill; plain white labels. */
class VolumnLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
};

/** The tooltip window's look: the framework's tip, placed beside the mouse. */
class TooltipWindowLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
};
