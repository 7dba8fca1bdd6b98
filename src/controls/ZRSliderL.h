#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Horizontal slider of the global EQ page: shows "OFF" at one end of its range when asked
    to, reports a Ctrl-click to its owner and leaves the mouse release to its parent. */
class ZRSliderL : public juce::Slider
{
public:
    ZRSliderL();
    ~ZRSliderL() override;

    void mouseUp (const juce::MouseEvent&) override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    /** The slider's value; mirrored into the range when the slider is inverted. */
    double getRealValue();

    float minValue = 0.0f;
    float maxValue = 0.0f;
    float resetValue = 0.0f;     // restored by the owner on a Ctrl-click
    int offMode = 0;             // 0: a number; 1: "OFF" at the minimum; 2: "OFF" at the maximum
    bool inverted = false;       // the value runs from maxValue down to minValue
    int sliderIndex = 0;
    int bandIndex = 0;
    std::function<void (ZRSliderL*, float)> onReset;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRSliderL)
};

/** Draws a ZRSliderL as a thin rounded track with a gold filled part and no thumb. */
class ZRLinearSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZRLinearSliderLookAndFeel() = default;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** Pictures the owner may hand over (track background and slider); not drawn. */
    juce::Image backgroundImage;
    juce::Image sliderImage;
};

/** One band parameter's range on the global EQ page. */
struct GlobalEqSliderRange
{
    double minimum = 0.0;
    double maximum = 0.0;
    double interval = 0.0;
    double defaultValue = 0.0;
};

/** Sets a global EQ page slider up for its position 0 to 23 (three parameters per band:
    frequency, gain, Q): horizontal, range and reset value, value box below, the OFF end of
    the first and the last band's frequency, its indices, and the look. */
void configureGlobalEqSlider (ZRSliderL& slider, ZRLinearSliderLookAndFeel& look, int position,
                              const GlobalEqSliderRange& range);
