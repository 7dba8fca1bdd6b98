#pragma once

#include "controls/ZRBaseSlider.h"

/** A parameter knob drawn as a horizontal bar: label, module-coloured fill with a thumb and
    an editable value box. The slider travels over Dmin..Dmax in steps of step; the parameter
    value is the linear image of that travel on Min..Max. */
class ZRKnob : public ZRBaseSlider
{
public:
    explicit ZRKnob (const juce::XmlElement& element);
    ~ZRKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    float displayToValue (float x) override;

    /** Width of the bar between the label and the value box. */
    int getBarWidth() const;

    /** Sets the "moduleName" property and the value box colours of that module. */
    void setModuleName (const juce::String& module);

    float snapToStep (float x) const;
    /** Slider travel to parameter value. */
    float valueToDisplay (float x) const;
    /** The value to send to the unit for slider value x. */
    float toDisplayValue (float x) const;

    static int getDecimalPlaces (double e);

    double getMin() const  { return rangeValue1; }
    double getMax() const  { return rangeValue2; }
    double getDmax() const { return rangeValue3; }
    double getDmin() const { return rangeValue4; }

    bool isDragging() const { return dragging; }

    juce::String name;
    juce::String suffix;
    int MinISOff = 0;
    int MinISMute = 0;
    int bind = -1;
    int valueType = 0;
    /** Whether the parameter panel has set up the knob's binding to its switch; the knob
        itself only starts it false. */
    bool bindInitialised = false;
    double step = 1.0;
    double MinPos = 0.0;
    double MaxPos = 1.0;

private:
    void setFromBarPosition (int mouseX);
    juce::String noteValueText (double x) const;

    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRKnob)
};
