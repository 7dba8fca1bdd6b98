/*
 * A knob read from XML and drawn as a horizontal bar. The slider travels over Dmin..Dmax in steps
 * of step; valueToDisplay and displayToValue map linearly between that travel and the parameter's
 * Min..Max. getTextFromValue formats the value text according to valueType. A press within the
 * bar's height band, and the drag after it, set the value from the pointer's x without
 * notification and then call the slider listeners. paint draws the label, a track, a fill picture
 * chosen by the moduleName property and a thumb at the fill's end.
 */
#include "controls/ZRKnob.h"

#include "controls/ControlPictures.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"

#include <cmath>

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

bool near (double a, double b)
{
    // Tolerance for matching a value against a range end, as the OFF and Mute texts do.
    return std::abs (a - b) < 3e-5;
}

// The eleven note lengths noteValueText picks from, indexed 0..10.
const char* const noteNames[] = { "1/1", "1/2", "1/2D", "1/2T", "1/4", "1/4D", "1/4T",
                                  "1/8", "1/8D", "1/8T", "1/16" };
} // namespace

ZRKnob::ZRKnob (const juce::XmlElement& element)
{
    name = element.getStringAttribute ("Name");
    valueType = element.getIntAttribute ("valueType", 0);
    defaultValue = element.getDoubleAttribute ("default", 0.0);
    const auto dmax = element.getDoubleAttribute ("Dmax", 100.0);
    const auto dmin = element.getDoubleAttribute ("Dmin", 0.0);
    // Min and Max fall back to Dmax and Dmin, so without them the travel-to-value mapping is the
    // identity.
    const auto max = element.getDoubleAttribute ("Max", dmax);
    const auto min = element.getDoubleAttribute ("Min", dmin);
    rangeValue1 = min;
    rangeValue2 = max;
    rangeValue3 = dmax;
    rangeValue4 = dmin;
    step = element.getDoubleAttribute ("step", 1.0);
    bind = element.getIntAttribute ("bind", -1);
    MinPos = element.getDoubleAttribute ("MinPos", 0.0);
    MaxPos = element.getDoubleAttribute ("MaxPos", 1.0);
    // Keeps MinPos no greater than MaxPos.
    if (MinPos > MaxPos)
        MinPos = MaxPos;
    valueType = element.getIntAttribute ("valueType", 0);
    suffix = element.getStringAttribute ("Suffix");
    MinISOff = (int) element.getDoubleAttribute ("MinISOff", 0.0);
    MinISMute = (int) element.getDoubleAttribute ("MinISMute", 0.0);
    idx = element.getIntAttribute ("idx", 0);
    ID = element.getIntAttribute ("ID", 0);

    if (suffix.isNotEmpty())
        setTextValueSuffix (suffix);

    const auto s = uiScale();
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int) (40.0f * s), (int) (15.0f * s));
    setScrollWheelEnabled (true);
    getProperties().set (PARAM_ID, ID);
    // The slider itself runs over Dmin..Dmax; Min..Max only affects the shown and sent values.
    setRange (dmin, dmax, step);
    // An Alt double-click returns the knob to defaultValue.
    setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
}

ZRKnob::~ZRKnob() = default;

int ZRKnob::getBarWidth() const
{
    const auto s = uiScale();
    // The label column (80), value box (45) and a 10 gap are subtracted; at scale 1 and width 300
    // the bar is 165, and a negative result falls back to 45.
    const auto w = (int) ((float) (getWidth() - (int) (80.0f * s)) - 45.0f * s - 10.0f * s);
    return w < 0 ? (int) (45.0f * s) : w;
}

void ZRKnob::setModuleName (const juce::String& module)
{
    getProperties().set (moduleName, module);
    // The property is always set, but the colours change only when the lower-cased name appears in
    // moduleKeys; moduleColours is indexed in parallel.
    const auto index = moduleKeys.indexOf (module.toLowerCase());
    if (index < 0)
        return; // not a module: the colours stay as they are
    const auto colour = moduleColours[index];
    setColour (juce::Slider::textBoxTextColourId, colour);
    setColour (juce::Slider::textBoxHighlightColourId, colour);
}

float ZRKnob::snapToStep (float x) const
{
    // With step 0.5, 1.3 gives round(2.6) = 3, times 0.5 = 1.5; a step of 0 or less leaves x as it
    // is.
    if (step > 0.0)
        return (float) (std::round ((double) x / step) * step);
    return x;
}

float ZRKnob::valueToDisplay (float x) const
{
    const auto min = getMin(), max = getMax(), dmin = getDmin(), dmax = getDmax();
    if (std::abs (dmax - dmin) < 1e-20)
        return (float) min;
    // With Dmin 0, Dmax 100, Min -12 and Max 12, travel 50 maps to 24 * 50 / 100 - 12 = 0; a
    // zero-width travel range returns Min.
    return (float) ((max - min) * ((double) x - dmin) / (dmax - dmin) + min);
}

float ZRKnob::displayToValue (float x)
{
    const auto min = getMin(), max = getMax(), dmin = getDmin(), dmax = getDmax();
    if (std::abs (max - min) < 1e-20 || std::abs (dmax - dmin) < 1e-20)
        return snapToStep ((float) dmin);
    // Inverse of valueToDisplay: with the same ranges, value 0 gives (0 + 12) * 100 / 24 + 0 = 50,
    // which is then snapped to step.
    const auto v = (float) (((double) x - min) * (dmax - dmin) / (max - min) + dmin);
    return snapToStep (v);
}

float ZRKnob::toDisplayValue (float x) const
{
    return valueToDisplay (snapToStep (x));
}

int ZRKnob::getDecimalPlaces (double e)
{
    if (e <= 0.0)
        return 4;
    if (e >= 0.999999999999)
        return 0;
    // A parameter step of 0.01 gives 2 places and 0.25 gives ceil(0.60) = 1; the result is clamped
    // to 0..8.
    const auto places = (int) std::ceil (-std::log10 (e + 1e-15));
    return juce::jlimit (0, 8, places);
}

double ZRKnob::getValueFromText (const juce::String& text)
{
    // Typed text is a parameter value, so it is mapped back to slider travel.
    return displayToValue ((float) text.getDoubleValue());
}

juce::String ZRKnob::getTextFromValue (double x)
{
    const auto dmin = getDmin(), dmax = getDmax();
    // valueType 2 skips this OFF and has its own OFF at Dmax below, when MinISOff is exactly 1.
    if (MinISOff != 0 && near (x, dmin) && valueType != 2)
        return TRANS ("OFF");
    if (MinISMute != 0 && near (x, dmin))
        return TRANS ("Mute");

    switch (valueType)
    {
        case 0:
        {
            const auto d = valueToDisplay (snapToStep ((float) x));
            const auto width = std::abs (dmax - dmin);
            // e is the parameter-value step, the travel step scaled by the width of Min..Max per
            // travel unit. With travel 0..100, step 1 and values 0..10, e is 0.1, which gives one
            // decimal.
            const auto e = width > 1e-20 ? std::abs ((getMax() - getMin()) / (dmax - dmin)) * step : step;
            return formatNumber (d, getDecimalPlaces (e)) + getTextValueSuffix();
        }
        case 2:
            if (MinISOff == 1 && near (x, dmax))
                return TRANS ("OFF");
            // Type 2 shows the raw slider value as an integer with the plain suffix, unmapped.
            return formatNumber (x, 0) + suffix;
        case 3:
        {
            // Type 3 rounds the snapped travel value to tenths, without mapping it to Min..Max.
            const auto v = (float) (std::round (snapToStep ((float) x) / 0.1) * 0.1);
            return formatNumber (v, 1) + getTextValueSuffix();
        }
        default:
            // Any other valueType shows a note length.
            return noteValueText (x);
    }
}

juce::String ZRKnob::noteValueText (double x) const
{
    const auto lo = getMinimum(), hi = getMaximum();
    // The range is cut into ten intervals. With a range of 0..10, e is 1: x up to 0.5 gives "1/1",
    // 0.5 < x <= 1.5 gives index 1, and anything above 9.5 gives "1/16".
    const auto e = (float) ((float) hi - (float) lo) / 10.0f;
    if (x <= lo + 0.5 * e)
        return noteNames[0];
    for (int k = 1; k <= 9; ++k)
        if (lo + (k - 0.5) * e < x && x <= lo + (k + 0.5) * e)
            return noteNames[k];
    return noteNames[10];
}

void ZRKnob::setFromBarPosition (int mouseX)
{
    const auto s = uiScale();
    const auto left = (int) (80.0f * s);
    const auto width = getBarWidth();
    const auto lo = getMinimum();
    auto hi = getMaximum();
    // An empty or reversed range collapses hi onto lo, so the value stays at lo.
    if (! (hi > lo))
        hi = lo;
    // The pointer is clamped to the bar. At scale 1 with width 165, x = 162.5 gives fraction 0.5
    // and so the middle of the range.
    const auto cx = juce::jlimit ((float) left, (float) (left + width), (float) mouseX);
    const auto fraction = width > 0 ? (cx - (float) left) / (float) width : 0.0f;
    const auto v = (float) (lo + (double) fraction * (hi - lo));
    // The value is set silently and the slider listeners are called directly instead.
    setValue (v, juce::dontSendNotification);
    callSliderListeners();
}

void ZRKnob::mouseDown (const juce::MouseEvent& e)
{
    const auto barHeight = (int) (20.0f * uiScale());
    const auto h = getHeight();
    // Only presses within the bar's vertical band start a drag; any other press just repaints.
    if (e.y >= (h - barHeight) / 2 && e.y <= (h + barHeight) / 2)
    {
        dragging = true;
        setFromBarPosition (e.x);
    }
    repaint();
}

void ZRKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setFromBarPosition (e.x);
    repaint();
}

void ZRKnob::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void ZRKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base slider applies the wheel step first, and the result is clamped to the range
    // afterwards.
    juce::Slider::mouseWheelMove (e, wheel);
    const auto lo = getMinimum();
    auto hi = getMaximum();
    if (! (hi > lo))
        hi = lo;
    setValue (juce::jlimit (lo, hi, getValue()), juce::dontSendNotification);
    repaint();
}

void ZRKnob::paint (juce::Graphics& g)
{
    const auto s = uiScale();
    const auto left = (int) (80.0f * s);
    const auto barWidth = getBarWidth();
    const auto barHeight = (int) (20.0f * s);
    const auto h = getHeight();

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (15.0f * s);
    // These three names are translated and drawn in a wider 100-unit column, in a smaller font
    // when Japanese is in use.
    if (name == "Return Level" || name == "Send Level" || name == "Mix_special")
    {
        if (DataManager::isJapaneseInUse())
            g.setFont (12.0f * s);
        g.drawText (TRANS (name), 0, 0, (int) (100.0f * s), h, juce::Justification::centredLeft, true);
        g.setFont (15.0f * s);
    }
    else
    {
        g.drawText (name, 0, 0, left, h, juce::Justification::centredLeft, true);
    }

    const auto y = (h - barHeight) / 2;
    drawPictureStretched (g, loadCompiledPicture ("home_slider_bg_ctrl.png"), left, y, barWidth, barHeight);

    const auto module = getProperties()[moduleName].toString();
    // With a module set, the fill picture is the resource named after that module.
    const auto fill = module.isNotEmpty() ? loadCompiledResource ("home_slider_" + module.toLowerCase() + "_png")
                                          : loadCompiledPicture ("home_slider_cab.png");
    const auto lo = getMinimum(), hi = getMaximum();
    // The filled fraction of the bar; it is 0 when the range is empty or the result is not finite.
    auto p = hi > lo ? (float) (getValue() - lo) / (float) (hi - lo) : 0.0f;
    if (! std::isfinite (p))
        p = 0.0f;
    const auto f = (float) barWidth * p;
    drawPictureStretched (g, fill, left, y, (int) f, barHeight);

    const auto thumbWidth = (int) ((float) barHeight * 0.72f);
    // The thumb is 0.72 of the bar height wide and is centred on the fill's end.
    drawPictureStretched (g, loadCompiledPicture ("home_slider_ctrl.png"),
                          (int) ((float) left + f - (float) barHeight * 0.72f * 0.5f), y, thumbWidth, barHeight);
}

void ZRKnob::resized()
{
    juce::Slider::resized();
    const auto s = uiScale();
    // The value box goes to the right at 45 by 20 on each layout pass, matching the 45 that
    // getBarWidth reserves.
    setTextBoxStyle (juce::Slider::TextBoxRight, false, (int) (45.0f * s), (int) (20.0f * s));
}
