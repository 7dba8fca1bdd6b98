/*
 * Styles a knob's value box. The text box made by LookAndFeel_V4 gets transparent outlines and
 * background and a light text colour, and drawLabel paints it as a dark rounded field. The
 * 13-point font, scaled by the UI scale, is shared by the text box, drawLabel and getLabelFont.
 */
#include "controls/KnobLookAndFeel.h"

#include "model/ConstVar.h"

namespace
{
juce::Font valueFont()
{
    return juce::Font (13.0f * ConstVar::getInstance()->getUiScale());
}
} // namespace

juce::Label* KnobLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::textColourId, juce::Colour (0xfff2f2f2));
    label->setFont (valueFont());
    return label;
}

void KnobLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto w = label.getWidth(), h = label.getHeight();
    g.setColour (juce::Colour (0xff2d3138));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 2.0f);

    g.setColour (juce::Colour (0xfff2f2f2));
    g.setFont (valueFont());
    // The text is drawn directly, centred and cut to the label's bounds, so the label's own
    // justification setting is not used here.
    g.drawText (label.getText(), 0, 0, w, h, juce::Justification::centred, true);
}

juce::Font KnobLookAndFeel::getLabelFont (juce::Label&)
{
    return valueFont();
}
