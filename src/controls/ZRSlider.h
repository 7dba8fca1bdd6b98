#pragma once

#include "controls/ZRBaseSlider.h"

/** A plain horizontal picture slider that jumps to the pointer; it reports changes through
    the framework's asynchronous slider notification. */
class ZRSlider : public ZRBaseSlider
{
public:
    explicit ZRSlider (const juce::XmlElement& element);
    ~ZRSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    juce::String getTextFromValue (double value) override;

    double getDmin() const { return rangeValue1; }
    double getDmax() const { return rangeValue2; }
    double getMax() const  { return rangeValue3; }
    double getMin() const  { return rangeValue4; }

    /** Width of the progress strip for the current value. */
    int getFillWidth() const;

    double step = 1.0;
    juce::String image;
    juce::String name;
    juce::String suffix;

private:
    void setFromPosition (int mouseX);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRSlider)
};
