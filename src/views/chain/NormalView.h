#pragma once

#include "controls/ZRBaseSlider.h"
#include "model/AlgorithmModel.h"
#include "model/UpdateUIListener.h"

#include <memory>

class PresetModel;

/** The parameter panel: the controls of one algorithm (knobs, switches, lists, sliders, in
    that order) showing the values of the current patch; every change goes to the unit at
    once. More than 7 controls scroll in a viewport. */
class NormalView : public juce::Component,
                   public juce::Slider::Listener,
                   public juce::Button::Listener,
                   public UpdateUIListener,
                   public ZRSliderListener
{
public:
    /** A panel for a catalogue entry (none: an empty panel); the controls get their places at
        the first setAlgorithm after the panel is sized. */
    explicit NormalView (const AlgorithmModel* entry);
    ~NormalView() override;

    /** Shows another algorithm; the same code and module (case ignored) change nothing
        unless the panel was resized since. No entry empties the panel. */
    void setAlgorithm (const AlgorithmModel* entry);
    /** Shows a patch's stored values; no patch changes nothing. */
    void updateParamValues (PresetModel* patch);
    /** Sizes the scrolled content when the viewport is in use. */
    void layoutControls();

    /** The value sent for a control's value x. */
    float toParamValue (ZRBaseSlider* control, double x) const;
    /** Sends a parameter value of the shown algorithm. */
    void sendParamValue (int paramIndex, float value);

    void paramValueChanged (PresetModel* patch, int module, int param) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderBarValueChanged (ZRBaseSlider*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    /** Snaps x to the slider's interval and clamps it to its range. */
    static double snapToRange (const juce::Slider& slider, double x);

    std::unique_ptr<AlgorithmModel> algorithm;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::Component> content;
    bool usesViewport = false;
    PresetModel* preset = nullptr;
    bool forceRebuild = false;

private:
    void sendControlChange (ZRBaseSlider* control);
    /** Deletes the controls and the viewport; the panel shows and sends nothing after. */
    void removeControls();
    /** The first knob bound to a switch's parameter; none when there is none. */
    ZRKnob* findBoundKnob (int switchParam) const;
    /** The parent of the controls: content while the viewport is used, else the panel. */
    juce::Component& controlParent();
    void listenToControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NormalView)
};
