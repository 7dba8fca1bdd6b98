#pragma once

#include "controls/ParentComponet.h"
#include "controls/VolumnLookAndFeel.h"
#include "controls/ZRSliderL.h"
#include "controls/ZRSwitch.h"
#include "model/UpdateUIListener.h"
#include "views/settings/ZREQCoordinatesView.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Value indices of the global EQ record by band (-1: the band has no gain).
extern const int eqFreqValueIndex[kEqBands];
extern const int eqQValueIndex[kEqBands];
extern const int eqGainValueIndex[kEqBands];

// The band controls' ranges and reset values, by control j = 3 x band + part (0 frequency,
// 1 gain, 2 Q). Only the shown controls use their entries.
extern const double eqSliderMin[3 * kEqBands];
extern const double eqSliderMax[3 * kEqBands];
extern const double eqSliderStep[3 * kEqBands];
extern const double eqSliderDefault[3 * kEqBands];

/** Builds a GlobalEqParamRecord {value index, 0, value} and hands it to the patch manager to
    store and send. */
void sendGlobalEqParam (int valueIndex, float value);

/** The global EQ page of the settings window: the on/off switch, the Level, the band sliders
    and the response curve with its handles. Every user edit goes to the unit at once; the
    page is refilled from the manager's stored record while it is visible. */
class GlobalEQ : public ParentComponet,
                 public UpdateUIListener,
                 public juce::Slider::Listener,
                 public ZRBallGeneratorImageListener
{
public:
    GlobalEQ();
    ~GlobalEQ() override;

    void globalEqChanged (GlobalEqRecord*) override;
    void globalEqSettingChanged (GlobalEqRecord*, int valueIndex) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;

    /** The band controls' reset: the control takes the value and sends it. */
    void onSliderValue (ZRSliderL* slider, float value);

    void ballMoved (float x, float y, int band) override;
    void ballWheel (float direction, int band) override;
    void ballEntered (int) override {}
    void ballExited (int) override {}

    /** Writes one band into its controls and the curve. */
    void setBand (int band, float onValue, float frequency, float q, float gain);
    /** The switch's click action: sends the switch's new state. */
    void sendEqSwitch();

    void paint (juce::Graphics&) override;
    void resized() override;

    ZRSwitch& getSwitch() { return eqSwitch; }
    ZREQCoordinatesView& getCurve() { return curveView; }
    juce::Slider& getLevelSlider() { return levelSlider; }
    /** Band control j (0 to 23). */
    ZRSliderL& getBandControl (int j) { return *bandControls.getUnchecked (j); }

private:
    /** After a change of control j's value: the curve follows and the value is sent. */
    void applyControlChange (juce::Slider& control);
    void updateCurve();

    juce::OwnedArray<ZRLinearSliderLookAndFeel> bandLooks;
    VolumnLookAndFeel levelLook;
    ZRSwitch eqSwitch { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    ZREQCoordinatesView curveView;
    juce::Label levelLabel;
    juce::Slider levelSlider;
    juce::OwnedArray<ZRSliderL> bandControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalEQ)
};
