/*
 * Paints sliders and labels from compiled-in pictures at the interface scale, and places tooltips
 * beside the mouse. The horizontal slider picks pictures by a module name in the slider's
 * properties. The vertical slider derives its fill from the value. A tooltip's size comes from
 * laying out its text before a side is chosen.
 */
#include "controls/VolumnLookAndFeel.h"

#include "controls/ControlPictures.h"
#include "model/ConstVar.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

void drawPictureInto (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h)
{
    drawPictureStretched (g, image, x, y, w, h);
}
} // namespace

void VolumnLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (14.0f * uiScale()));
    // Draws only the text, centred, with no background or outline, and with an ellipsis when it is
    // too long.
    g.drawText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), juce::Justification::centred, true);
}

juce::Label* VolumnLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label->setFont (juce::Font (14.0f * uiScale()));
    return label;
}

void VolumnLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style == juce::Slider::LinearHorizontal)
    {
        const auto module = slider.getProperties()[moduleName].toString();
        juce::Image background, fill, thumb;
        // With no module name the settings pictures are used. With one, the fill is named after
        // the lower-cased module, so "Drum" loads home_slider_drum_png.
        if (module.isEmpty())
        {
            background = loadCompiledPicture ("settings_slider_bg_1.png");
            fill = loadCompiledPicture ("settings_slider_2.png");
            thumb = loadCompiledPicture ("home_slider_volbpm.png");
        }
        else
        {
            background = loadCompiledPicture ("home_slider_bg_ctrl.png");
            thumb = loadCompiledPicture ("home_slider_ctrl.png");
            fill = loadCompiledResource ("home_slider_" + module.toLowerCase() + "_png");
        }
        // Bar and fill take the middle half of the height, one pixel below the top quarter, and
        // the thumb is a height-sized square centred on sliderPos. With height 40 and sliderPos
        // 100, the bar spans y+11 to y+31 and the thumb spans x 80 to 120.
        const auto quarter = height / 4;
        const auto half = height / 2;
        drawPictureInto (g, background, x, y + quarter + 1, width, half);
        drawPictureInto (g, fill, x, y + quarter + 1, (int) (sliderPos - (float) x), half);
        drawPictureInto (g, thumb, (int) (sliderPos - (float) half), y, height, height);
        return;
    }

    if (style == juce::Slider::LinearVertical)
    {
        const auto range = slider.getMaximum() - slider.getMinimum();
        // p is the value divided by the range, and 0 when the range is zero. For a range of 0 to
        // 10 at value 5, p is 0.5 and the blue fill covers the lower half.
        const auto p = (float) (range != 0.0 ? slider.getValue() / range : 0.0);
        const auto w = (float) width, h = (float) height;
        drawPictureInto (g, loadCompiledPicture ("bg_sliders_vertical.png"), (int) (w * 0.5f - 5.0f), y, 10, height);

        g.setColour (juce::Colour (0xff4b66ed));
        g.fillRoundedRectangle ((float) x + w * 0.5f - 5.0f, ((float) y + h) - h * p, 10.0f, h * p, 5.0f);

        // The pressed thumb shows while the mouse is over the slider, dragging or down, and only
        // on an enabled slider.
        const bool active = slider.isEnabled() && (slider.isMouseOverOrDragging() || slider.isMouseButtonDown());
        const auto thumb = loadCompiledPicture (active ? "volumn_Sliders_click.png" : "volumn_Sliders_nor.png");
        drawPictureInto (g, thumb, (int) (w * 0.5f - 8.0f), (int) (((float) y + h) - h * p - 5.0f), 16, 10);
    }
}

juce::Rectangle<int> TooltipWindowLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                                 juce::Rectangle<int> parentArea)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (tipText, juce::Font (13.0f, juce::Font::bold), juce::Colours::black);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (text, 400.0f);

    // The text is laid out in bold 13 with lines balanced to at most 400 wide, then padded by 14
    // horizontally and 6 vertically.
    const auto tw = (int) (layout.getWidth() + 14.0f);
    const auto th = (int) (layout.getHeight() + 6.0f);
    const auto centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const auto centreY = parentArea.getY() + parentArea.getHeight() / 2;
    // The tip goes to the side of the mouse away from the parent area's centre: 12 left of a point
    // right of centre, otherwise 24 to its right, and likewise above or 6 below. The box is then
    // constrained to lie within parentArea.
    const auto x = screenPos.x > centreX ? screenPos.x - (tw + 12) : screenPos.x + 24;
    const auto y = screenPos.y > centreY ? screenPos.y - (th + 6) : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, tw, th).constrainedWithin (parentArea);
}
