/*
 * Drives the global EQ page: eight bands with three controls each, j = 3 x band + part, plus a
 * response curve, a Level slider and an on/off switch. Reports from the patch manager come in
 * through globalEqChanged, which writes each band through setBand into both its controls and the
 * curve. User edits go out through applyControlChange, ballMoved, ballWheel and sendEqSwitch, each
 * sending one value per record to the manager. The index tables give each band's place in the
 * record, with the band's on flag one index before its frequency and the Level at 30. Only
 * fourteen of the twenty-four controls are shown; the rest are owned so that indices line up, but
 * are never laid out or listened to.
 */
#include "views/settings/GlobalEQ.h"

#include "controls/ControlPictures.h"
#include "controls/ResLoader.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/Records.h"

#include <cmath>
#include <cstdio>

// For band b the on flag sits at eqFreqValueIndex[b] - 1, which is where globalEqChanged reads it.
// The third band, for example, reads on from 7, frequency from 8, Q from 9 and gain from 10.
const int eqFreqValueIndex[kEqBands] = { 1, 4, 8, 12, 16, 20, 24, 28 };
const int eqQValueIndex[kEqBands] = { 2, 5, 9, 13, 17, 21, 25, 29 };
// -1 marks the first and last bands, which have no gain: applyControlChange sends nothing for them
// and ballMoved sends no gain.
const int eqGainValueIndex[kEqBands] = { -1, 6, 10, 14, 18, 22, 26, -1 };

//                                    low cut         low shelf      band 1 .. band 4 (frequency, gain, Q)                                       high shelf    high cut
const double eqSliderMin[3 * kEqBands]     = { 19, 0, 0,      0, 0, 0,     20, -20, 0.1,  20, -20, 0.1,  20, -20, 0.1,  20, -20, 0.1,  0, 0, 0,     20, 0, 0 };
// The last band's maximum, 20001, is one above the others' 20000; ballMoved turns a clamp to 20001
// back into 20000.
const double eqSliderMax[3 * kEqBands]     = { 20000, 0, 0,   0, 0, 0,     20000, 20, 10, 20000, 20, 10, 20000, 20, 10, 20000, 20, 10, 0, 0, 0,     20001, 0, 0 };
const double eqSliderStep[3 * kEqBands]    = { 1, 0, 0,       0, 0, 0,     1, 1, 0.1,     1, 1, 0.1,     1, 1, 0.1,     1, 1, 0.1,     0, 0, 0,     1, 0, 0 };
// The hidden controls' entries are the page's band table, so that a value the unit reports
// as no number falls back to something the curve can draw.
const double eqSliderDefault[3 * kEqBands] = { 19, 0, 0.7,    20, 0, 0.7,  100, 0, 0.7,   500, 0, 0.7,   1000, 0, 0.7,  5000, 0, 0.7,  20000, 0, 0.7, 20001, 0, 0.7 };

namespace
{
// Index of the Level in the global EQ record, and also what applyControlChange sends for any
// slider that isn't a band control.
constexpr int levelValueIndex = 30;
constexpr float levelDefault = 50.0f;   // the unit's own default record

// Only j = 0 (first band frequency), 6 to 17 (bands two to five, all three parts) and 21 (last
// band frequency) pass. j = 4, for example, is the second band's gain and stays hidden.
bool isShownControl (int j)
{
    return ! ((j >= 1 && j <= 5) || (j >= 18 && j <= 20) || j == 22 || j == 23);
}

/** The page's band table, from which the curve view starts. */
const EqBand* startBands()
{
    // Static, so the returned pointer stays valid after return; the constructor seeds both the
    // curve view and the shown controls from it.
    static const EqBand table[kEqBands] = {
        { LowCut, 0.0f, 20.0f, 0.7f, true },    { LowShelf, 0.0f, 20.0f, 0.7f, true },
        { Band1, 0.0f, 100.0f, 0.7f, true },    { Band2, 0.0f, 500.0f, 0.7f, true },
        { Band3, 0.0f, 1600.0f, 0.7f, true },   { Band4, 0.0f, 5000.0f, 0.7f, true },
        { HighShelf, 0.0f, 20000.0f, 0.7f, true }, { HighCut, 0.0f, 20000.0f, 0.7f, true }
    };
    return table;
}

/** The unit's value, or the control's default when the unit sent no finite number. */
float orDefault (float value, int j)
{
    return std::isfinite (value) ? value : (float) eqSliderDefault[j];
}

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}
} // namespace

void sendGlobalEqParam (int valueIndex, float value)
{
    GlobalEqParamRecord r;
    r.valueIndex = (uint16_t) valueIndex;
    r.unused = 0;
    r.value = value;
    PresetManager::getInstance()->setGlobalEqParam (&r, 1);
}

GlobalEQ::GlobalEQ() : curveView (startBands())
{
    auto* manager = PresetManager::getInstance();

    addAndMakeVisible (eqSwitch);
    eqSwitch.setToggleState (manager->systemSettings.globalEqOn != 0, juce::dontSendNotification);
    eqSwitch.onClick = [this] { sendEqSwitch(); };

    curveView.addBallListener (this);
    addAndMakeVisible (curveView);

    const auto* table = startBands();
    // All 24 controls go into bandControls so that getBandControl(j) works for any j, including
    // the hidden ones that setBand and ballWheel write to. Hidden ones get no look, no listener
    // and no parent.
    for (int j = 0; j < 3 * kEqBands; ++j)
    {
        auto* control = new ZRSliderL();
        bandControls.add (control);
        if (! isShownControl (j))
            continue;

        // onSliderValue sets the value without notification and then applies it, so a reset
        // reaches the unit exactly once.
        control->onReset = [this] (ZRSliderL* s, float v) { onSliderValue (s, v); };
        control->addListener (this);
        auto* look = bandLooks.add (new ZRLinearSliderLookAndFeel());
        configureGlobalEqSlider (*control, *look, j, { eqSliderMin[j], eqSliderMax[j], eqSliderStep[j], eqSliderDefault[j] });
        const auto& band = table[j / 3];
        // Picks the start value by part. j = 7 is table entry 2 (100 Hz), part 1, so it starts at
        // that band's gain of 0.
        const float start = j % 3 == 0 ? band.frequency : (j % 3 == 1 ? band.gain : band.q);
        // No notification, so building the page sends nothing to the unit.
        control->setValue (start, juce::dontSendNotification);
        addAndMakeVisible (control);
        look->backgroundImage = loadFolderPicture ("settings-eq/", "settings_eq_slider_bg_5.png");
        look->sliderImage = loadFolderPicture ("settings-eq/", "settings_eq_slider_5.png");
    }

    levelLabel.setText (juce::translate ("Level"), juce::dontSendNotification);
    levelLabel.setFont (juce::Font (16.0f * uiScale()));
    levelLabel.setJustificationType (juce::Justification::centred);
    levelLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe5e5e5));
    levelLabel.setEditable (false);
    addAndMakeVisible (levelLabel);

    levelSlider.setRange (0.0, 100.0, 1.0);
    levelSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    levelSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 30, 15);
    levelSlider.setLookAndFeel (&levelLook);
    levelSlider.addListener (this);
    addAndMakeVisible (levelSlider);

    manager->addUpdateUIListener (this);
    // Fills the page from the stored record; globalEqChanged returns at once if the page isn't
    // visible yet.
    globalEqChanged (&manager->globalEq);
}

GlobalEQ::~GlobalEQ()
{
    // getInstanceWithoutCreating keeps teardown from creating a manager just to unregister from
    // it.
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    // Detaches the looks from the sliders before the members that own those looks are destroyed.
    levelSlider.setLookAndFeel (nullptr);
    for (auto* control : bandControls)
        control->setLookAndFeel (nullptr);
}

// Refills ----------------------------------------------------------------------------------

void GlobalEQ::globalEqChanged (GlobalEqRecord* r)
{
    // A report that arrives while the page is hidden is dropped, not queued; the page catches up
    // only at a later globalEqChanged call made while it is visible.
    if (! isVisible() || r == nullptr)
        return;

    auto* manager = PresetManager::getInstance();
    eqSwitch.setToggleState (manager->systemSettings.globalEqOn != 0, juce::dontSendNotification);
    const float level = r->values[levelValueIndex];
    levelSlider.setValue (std::isfinite (level) ? level : levelDefault, juce::dontSendNotification);

    for (int b = 0; b < kEqBands; ++b)
    {
        // The cut bands ignore the record's Q and gain and always take Q 0.7 and gain 0.
        const bool cut = b == LowCut || b == HighCut;
        const float q = cut ? 0.7f : r->values[eqQValueIndex[b]];
        const float gain = cut ? 0.0f : r->values[eqGainValueIndex[b]];
        setBand (b, r->values[eqFreqValueIndex[b] - 1], r->values[eqFreqValueIndex[b]], q, gain);
    }

    updateCurve();
    resized();
}

void GlobalEQ::globalEqSettingChanged (GlobalEqRecord* r, int valueIndex)
{
    if (! isVisible() || r == nullptr || valueIndex != levelValueIndex)
        return;
    const float level = r->values[levelValueIndex];
    levelSlider.setValue (std::isfinite (level) ? level : levelDefault, juce::dontSendNotification);
}

void GlobalEQ::setBand (int b, float onValue, float frequency, float q, float gain)
{
    if (b < 0 || b >= kEqBands)
        return;
    auto& band = curveView.getBands()[b];
    // A band is on only when the value is within 3e-5 of 1.0. So 1.0 turns it on, while 0 or a
    // value that is no number turns it off.
    band.on = std::abs (onValue - 1.0f) <= 3e-5f;

    auto& freqControl = getBandControl (3 * b);
    freqControl.setValue (orDefault (frequency, 3 * b), juce::dontSendNotification);
    // The curve takes the control's value, which is the unit's value after the slider's own range
    // limiting.
    band.frequency = (float) freqControl.getValue();

    // A value that is no number shows as the control's default, and the curve takes the
    // control's value; finite values reach the curve as the unit sent them.
    auto& gainControl = getBandControl (3 * b + 1);
    auto& qControl = getBandControl (3 * b + 2);
    qControl.setValue (orDefault (q, 3 * b + 2), juce::dontSendNotification);
    gainControl.setValue (orDefault (gain, 3 * b + 1), juce::dontSendNotification);
    band.q = std::isfinite (q) ? q : (float) qControl.getValue();
    band.gain = std::isfinite (gain) ? gain : (float) gainControl.getValue();
}

void GlobalEQ::updateCurve()
{
    curveView.repaint();
    curveView.resized();
}

// User edits -------------------------------------------------------------------------------

void GlobalEQ::applyControlChange (juce::Slider& control)
{
    const float value = (float) control.getValue();
    // The Level slider is a plain Slider, so the cast below fails for it and the Level index
    // stays.
    int valueIndex = levelValueIndex;
    if (auto* band = dynamic_cast<ZRSliderL*> (&control))
    {
        // Band and part come from the control's own bandIndex and sliderIndex, not from its
        // position in bandControls; a sliderIndex of 13, for example, gives part 1, the gain.
        const int b = band->bandIndex, part = band->sliderIndex % 3;
        auto& curveBand = curveView.getBands()[b];
        if (part == 0)
        {
            curveBand.frequency = value;
            valueIndex = eqFreqValueIndex[b];
        }
        else if (part == 1)
        {
            curveBand.gain = value;
            valueIndex = eqGainValueIndex[b];
        }
        else
        {
            curveBand.q = value;
            valueIndex = eqQValueIndex[b];
        }
    }
    // A gain edit on a band without gain returns here. By then the curve band has been written,
    // but nothing has been sent or repainted.
    if (valueIndex < 0)
        return;
    sendGlobalEqParam (valueIndex, value);
    updateCurve();
}

void GlobalEQ::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    // Prints each value to standard output before applying it.
    std::printf ("value:%f\n", slider->getValue());
    applyControlChange (*slider);
}

void GlobalEQ::sliderDragEnded (juce::Slider*)
{
    // Clears the manager's busy flag at the end of every drag; this page's sliderDragStarted does
    // nothing.
    PresetManager::getInstance()->busy = 0;
}

void GlobalEQ::onSliderValue (ZRSliderL* slider, float value)
{
    if (slider == nullptr)
        return;
    slider->setValue (value, juce::dontSendNotification);
    applyControlChange (*slider);
}

void GlobalEQ::ballMoved (float x, float y, int b)
{
    if (b < 0 || b >= kEqBands)
        return;
    const float s = uiScale();
    // Maps the handle's y over a plot 160 x scale high: gain = 20 - y / (4 x scale). At scale 1, y
    // = 0 gives +20, y = 80 gives 0 and y = 160 gives -20.
    const float gain = 40.0f - 40.0f * y / (200.0f * s - 40.0f * s) - 20.0f;
    // Log mapping of x over 436 x scale: frequency = 20 x 10^(3x / (436 x scale)). At scale 1, x =
    // 0 gives 20 Hz, x = 218 about 632 Hz and x = 436 gives 20000 Hz.
    float frequency = std::pow (10.0f, 3.0f * x / (460.0f * s - 24.0f * s) + std::log10 (2.0f) + 1.0f);
    // Clamps to the band's frequency control range; only the last band can reach 20001, which the
    // next step turns into 20000.
    frequency = juce::jlimit ((float) eqSliderMin[3 * b], (float) eqSliderMax[3 * b], frequency);
    if (frequency == 20001.0f)
        frequency = 20000.0f;
    if (b == HighCut)
        std::printf (" x:%f,f0:::  %f \r\n", x, frequency);

    auto& freqControl = getBandControl (3 * b);
    // The control may clamp or snap the value, so the sent value is read back from the control and
    // the unit and control agree.
    freqControl.setValue (frequency, juce::dontSendNotification);
    sendGlobalEqParam (eqFreqValueIndex[b], (float) freqControl.getValue());

    if (eqGainValueIndex[b] != -1)
    {
        auto& gainControl = getBandControl (3 * b + 1);
        gainControl.setValue (gain, juce::dontSendNotification);
        sendGlobalEqParam (eqGainValueIndex[b], (float) gainControl.getValue());
    }
}

void GlobalEQ::ballWheel (float direction, int b)
{
    if (b < 0 || b >= kEqBands)
        return;
    // Only a direction of exactly 1 or -1 moves Q, by 0.1 either way; any other value leaves Q
    // unchanged but still sends it.
    const double step = direction == 1.0f ? 0.1 : (direction == -1.0f ? -0.1 : 0.0);
    auto& qControl = getBandControl (3 * b + 2);
    qControl.setValue (qControl.getValue() + step, juce::dontSendNotification);
    sendGlobalEqParam (eqQValueIndex[b], (float) qControl.getValue());
}

void GlobalEQ::sendEqSwitch()
{
    SystemParamRecord r;
    r.selector = SYS_GLOBAL_EQ_ON;
    r.value = eqSwitch.getToggleState() ? 1 : 0;
    PresetManager::getInstance()->setSystemParam (&r, 1);
}

// Layout and painting ----------------------------------------------------------------------

void GlobalEQ::resized()
{
    const float s = uiScale();
    // Layout uses design units scaled by the UI scale and truncated. At scale 1.5 the curve lands
    // at (7, 73) with size 690 x 300.
    auto place = [s] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s));
    };
    place (eqSwitch, 75, 10, 55, 20);
    place (curveView, 5, 49, 460, 200);
    for (auto* control : bandControls)
    {
        const int j = control->sliderIndex, b = j / 3;
        if (! isShownControl (j) || control->getParentComponent() != this)
            continue;
        // Columns are 0 for the first band, 5 for the last, and b - 1 for bands two to five; the
        // row is the part. j = 10 (fourth band, gain) goes to column 2, row 1, which is (202, 374)
        // at scale 1.
        const int column = b == LowCut ? 0 : (b == HighCut ? 5 : b - 1);
        place (*control, 58.0f + 72.0f * (float) column, 326.0f + 48.0f * (float) (j % 3), 58, 30);
    }
    place (levelLabel, 200, 10, 40, 24);
    place (levelSlider, 240, 18, 190, 10);
}

void GlobalEQ::paint (juce::Graphics& g)
{
    const float s = uiScale();
    g.setColour (juce::Colour (0xffe5e5e5));
    g.setFont (juce::Font (14.0f * s));
    // Right-aligned so the text ends just left of the switch, which starts at x 75.
    g.drawText (juce::translate ("ON/OFF"), (int) (10 * s), (int) (10 * s), (int) (60 * s), (int) (24 * s),
                juce::Justification::centredRight, true);

    g.setColour (juce::Colour (0xff272829));
    // Dark rounded strip behind the Level label and slider, which span x 200 to 430.
    g.fillRoundedRectangle ((float) (int) (195 * s), (float) (int) (10 * s), (float) (int) (230 * s), (float) (int) (24 * s), 4.0f);

    // The picture name passes through translate, so a translation can select another picture;
    // nothing is drawn if it doesn't load.
    const auto picture = ResLoader::getInstance()->getImage (juce::translate ("settings_bg_global_eq.png"));
    if (picture.isValid())
        g.drawImage (picture, juce::Rectangle<int> ((int) (10 * s), (int) (40 * s), getWidth() - (int) (20 * s),
                                                    getHeight() - (int) (48 * s)).toFloat(),
                     juce::RectanglePlacement::stretchToFit);
}
