#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZRBaseSlider;

/** Hears that the user set a control's value directly: a press or drag on its bar, or a
    choice in its list. */
class ZRSliderListener
{
public:
    virtual ~ZRSliderListener() = default;
    virtual void sliderBarValueChanged (ZRBaseSlider* control) { juce::ignoreUnused (control); }
};

/** Common base of the catalogue's value controls: a slider that draws and lays out nothing
    itself, with the parameter's identity, its default and four range values. */
class ZRBaseSlider : public juce::Slider
{
public:
    ZRBaseSlider();
    ~ZRBaseSlider() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    /** Maps a number as the user reads and types it to a slider value. */
    virtual float displayToValue (float x);

    /** Keeps the value for an attempt that is no finite number (typed "nan" or "inf"). */
    double snapValue (double attemptedValue, DragMode dragMode) override;

    /** Adds a listener unless it is already registered. */
    void addSliderListener (ZRSliderListener* listener);

    int getNumSliderListeners() const { return sliderListeners.size(); }

    double defaultValue = 0.0;
    double rangeValue1 = 0.0, rangeValue2 = 0.0, rangeValue3 = 0.0, rangeValue4 = 0.0;
    int ID = 0;
    int idx = 0;

protected:
    /** Calls every slider listener, the last registered first; safe against a listener
        that removes entries while being called. */
    void callSliderListeners();

    juce::Array<ZRSliderListener*> sliderListeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRBaseSlider)
};

/** The parameter ID a catalogue control keeps as its "PARAM_ID" property, read the way atoi
    reads text; 0 when the property is absent. */
int getParamId (const juce::Component* component);
