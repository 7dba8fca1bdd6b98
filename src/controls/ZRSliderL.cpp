/*
 * A linear slider with an optional inverted reading, OFF text at either end and a Ctrl-click reset
 * callback. Its look-and-feel lays it out and draws it as a flat rounded bar with a centred gold
 * text box. A set-up function configures one slider for a position on the global EQ page, choosing
 * its box width, OFF end and band from that position.
 */
#include "controls/ZRSliderL.h"

#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

#include <cmath>

// ZRSliderL --------------------------------------------------------------------------------

ZRSliderL::ZRSliderL()
{
    // Right-click popup menu off.
    setPopupMenuEnabled (false);
}

ZRSliderL::~ZRSliderL() = default;

void ZRSliderL::mouseUp (const juce::MouseEvent& e)
{
    // The slider's own release handling is left out on purpose: the parent gets the release.
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));

    // Only a Ctrl release with the left button flagged and a callback set asks for a reset; the
    // callback gets resetValue and does the resetting itself.
    if (e.mods.isLeftButtonDown() && e.mods.isCtrlDown() && onReset)
        onReset (this, resetValue);
}

double ZRSliderL::getValueFromText (const juce::String& text)
{
    const double x = text.getDoubleValue();
    // When inverted, with min 0 and max 10, typed 3 becomes 7.
    return inverted ? (double) maxValue - x + (double) minValue : x;
}

juce::String ZRSliderL::getTextFromValue (double v)
{
    // offMode 1 shows OFF at the minimum end and 2 at the maximum end, each within 3e-5; any other
    // value prints as a plain number.
    if ((offMode == 1 && std::abs (v - (double) minValue) < 3e-5)
        || (offMode == 2 && std::abs (v - (double) maxValue) < 3e-5))
        return "OFF";
    return juce::String (v);
}

double ZRSliderL::getRealValue()
{
    const double v = getValue();
    // The reading is reversed only when the range is non-empty.
    if (inverted && maxValue > minValue)
        return (double) maxValue - v + (double) minValue;
    return v;
}

// ZRLinearSliderLookAndFeel ----------------------------------------------------------------

juce::Font ZRLinearSliderLookAndFeel::getLabelFont (juce::Label&)
{
    return makeScaledFont (10);
}

juce::Label* ZRLinearSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // Transparent outlines and background leave only the gold, centred text visible.
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::textColourId, juce::Colour (0xffebbc19));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

juce::Slider::SliderLayout ZRLinearSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int W = slider.getWidth();
    const int H = slider.getHeight();
    const auto p = slider.getTextBoxPosition();
    const bool beside = p == juce::Slider::TextBoxLeft || p == juce::Slider::TextBoxRight;

    // A box beside the track leaves at least 30 pixels for it, and a box above or below leaves 15;
    // the box width gets 5 extra. Example: width 100, box width 40, box on the right gives bw 45
    // at x 50.
    const int reserveX = beside ? 30 : 0;
    const int reserveY = beside ? 0 : 15;
    const int bw = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), W - reserveX) + 5);
    const int bh = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), H - reserveY));

    juce::Slider::SliderLayout layout;

    if (p != juce::Slider::NoTextBox)
    {
        // A bar slider puts its text over the whole component.
        if (slider.isBar())
            layout.textBoxBounds = { 0, 0, W, H };
        else if (p == juce::Slider::TextBoxLeft)
            layout.textBoxBounds = { 0, (H - bh) / 2, bw, bh };
        else if (p == juce::Slider::TextBoxRight)
            layout.textBoxBounds = { W - bw - 5, (H - bh) / 2, bw, bh };
        else if (p == juce::Slider::TextBoxAbove)
            layout.textBoxBounds = { 0, 0, bw, bh };
        else
            layout.textBoxBounds = { 0, H - bh, bw, bh };
    }

    int x = 0, y = 0, w = W, h = H;
    if (slider.isBar())
    {
        x += 1; y += 1; w -= 2; h -= 2;
    }
    else
    {
        // The box's area is cut from the side it sits on, never more than what remains.
        if (p == juce::Slider::TextBoxLeft)        { const int cut = juce::jmin (w, bw); x += cut; w -= cut; }
        else if (p == juce::Slider::TextBoxRight)  { w -= juce::jmin (w, bw); }
        else if (p == juce::Slider::TextBoxAbove)  { const int cut = juce::jmin (h, bh); y += cut; h -= cut; }
        else if (p == juce::Slider::TextBoxBelow)  { h -= juce::jmin (h, bh); }

        if (beside)
        {
            // With the box beside, the track is inset by the thumb radius at both ends, so the
            // thumb stays inside the component.
            const int r = getSliderThumbRadius (slider);
            if (slider.isHorizontal())     { x += r; w -= 2 * r; }
            else if (slider.isVertical())  { y += r; h -= 2 * r; }
        }
        else if (slider.isHorizontal())
        {
            // A horizontal track with its box above or below loses 2 pixels at top and bottom.
            y += 2; h -= 4;
        }
    }

    layout.sliderBounds = { x, y, juce::jmax (0, w), juce::jmax (0, h) };
    return layout;
}

void ZRLinearSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height,
                                                  float sliderPos, float, float,
                                                  juce::Slider::SliderStyle style, juce::Slider&)
{
    // Only the horizontal style is drawn; any other style draws nothing.
    if (style != juce::Slider::LinearHorizontal)
        return;

    // The x and y arguments are unused; the track starts at the origin, 6 high and centred on the
    // height, and sliderPos serves as the fill width, at least 6.
    const int fill = juce::jmax (6, (int) sliderPos);
    const float top = (float) height * 0.5f - 3.0f;

    g.setColour (juce::Colour (0xff444547));
    g.fillRoundedRectangle (0.0f, top, (float) width, 6.0f, 3.0f);
    g.setColour (juce::Colour (0xffebbc19));
    g.fillRoundedRectangle (0.0f, top, (float) fill, 6.0f, 3.0f);
}

// Global EQ page set-up --------------------------------------------------------------------

void configureGlobalEqSlider (ZRSliderL& slider, ZRLinearSliderLookAndFeel& look, int position,
                              const GlobalEqSliderRange& range)
{
    // Box widths by column within a band, before scaling.
    static const float boxWidths[] = { 30.0f, 23.0f, 48.0f };   // frequency, gain, Q
    const float s = ConstVar::getInstance()->getUiScale();

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (range.minimum, range.maximum, range.interval);
    slider.minValue = (float) range.minimum;
    slider.maxValue = (float) range.maximum;
    slider.resetValue = (float) range.defaultValue;
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false,
                            (int) (boxWidths[((position % 3) + 3) % 3] * s), (int) (15.0f * s));
    // Position 0 reads OFF at its minimum and position 21 at its maximum; all others never show
    // OFF.
    slider.offMode = position == 0 ? 1 : (position == 21 ? 2 : 0);
    slider.sliderIndex = position;
    // Three sliders per band: position 7 is in band 2, column 1.
    slider.bandIndex = position / 3;
    slider.setLookAndFeel (&look);
    // Refreshes the box text now that the range and look have changed.
    slider.updateText();
}
