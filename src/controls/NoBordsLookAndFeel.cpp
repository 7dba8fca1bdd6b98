/*
 * Paints the borderless look used across the editor and supplies menu_painting, the row drawing
 * shared with FileChooseLookAndFeel. drawItem lays out a menu row from left to right as an icon or
 * tick column, then text and shortcut, then a submenu arrow. listItemWidth adds up the same
 * columns, so getIdealPopupMenuItemSize gives rows wide enough for what drawItem paints. The rest
 * supplies scaled fonts, a flat grey combo box with a drop-down picture, a square browse button
 * beside the filename box, and a group outline whose rounded frame is broken for its title.
 */
#include "controls/NoBordsLookAndFeel.h"

#include "controls/ControlPictures.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

#include <cmath>

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

juce::Font scaledFont (float height)
{
    return juce::Font (height * uiScale());
}
} // namespace

namespace menu_painting
{
namespace
{
// Columns of a row beside its text: drawItem cuts them off, listItemWidth counts them.
int iconColumnWidth (int rowHeight)
{
    // E.g. a 24-pixel row gives an icon column of round(22 / 1.3) = 17 pixels.
    return juce::roundToInt ((float) (rowHeight - 2) / 1.3f);
}

int arrowWidth (const juce::Font& font)
{
    // 0.6 of the ascent is also the arrow's drawn height, and its horizontal run of 0.36 of the
    // ascent fits inside this width.
    return (int) (0.6f * font.getAscent());
}
} // namespace

void drawItem (juce::LookAndFeel& look, juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, juce::Colour highlight,
               juce::Font font, MenuForm form)
{
    if (isSeparator)
    {
        // A separator is a 1-pixel line across the middle of the row, 5 pixels in from each side,
        // in the menu text colour at 30% alpha.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (look.findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);
    juce::Colour colour;
    // Only an active highlighted row is filled with the highlight colour and uses the look's
    // highlighted text colour. Other rows use white, at half alpha when inactive.
    if (isHighlighted && isActive)
    {
        g.setColour (highlight);
        g.fillRect (area);
        colour = look.findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        colour = juce::Colour (0xffffffff).withMultipliedAlpha (isActive ? 1.0f : 0.5f);
    }

    // Side margins are 5 pixels, or a twentieth of the width for rows under 100 pixels wide.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);
    // arrowFont keeps the font as given, so the submenu arrow keeps its size when the text font is
    // reduced below.
    const auto arrowFont = font;

    // The icon column: the item's icon, or the look's tick for a ticked item.
    const auto maxH = (float) r.getHeight() / 1.3f;
    // In the file-chooser form the text font is capped at the inner row height divided by 1.3.
    // E.g. a 20-pixel row is 18 high inside, which caps the font at about 13.8.
    if (form == MenuForm::fileChooser && font.getHeight() > maxH)
        font.setHeight (maxH);
    auto iconArea = r.removeFromLeft (iconColumnWidth (area.getHeight()));
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea.toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // In the file-chooser form, an icon is followed by a gap of half the capped height before
        // the text.
        if (form == MenuForm::fileChooser)
            r.removeFromLeft (juce::roundToInt (maxH * 0.5f));
    }
    else if (isTicked)
    {
        g.setColour (colour);
        const auto tick = look.getTickShape (1.0f);
        // The tick shape is scaled to fit the icon column with a fifth of its width cut from each
        // side, keeping its proportions.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0).toFloat(), true));
    }

    g.setColour (colour);
    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * arrowFont.getAscent();
        const auto x = (float) r.removeFromRight (arrowWidth (arrowFont)).getX();
        const auto cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path path;
        path.startNewSubPath (x, cy - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, cy);
        path.lineTo (x, cy + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    // Up to 3 pixels are kept between the text and the right edge or arrow; jmin stops a very
    // narrow row from going negative.
    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.setFont (font);
    // Text is fitted on one line, so a long label is squeezed or shortened within the row instead
    // of wrapping.
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut is drawn right-aligned over the same area as the text, at 75% height and
        // 95% width.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

int listItemWidth (const juce::String& text, const juce::Font& font, int itemHeight)
{
    // The 1-pixel inset and the side margins, the icon column, the arrow, the 3 pixels before
    // it and room for the eye: a quarter of the font's height.
    const int columns = 2 + 2 * 5 + iconColumnWidth (itemHeight) + arrowWidth (font) + 3
                      + juce::roundToInt (font.getHeight() * 0.25f);
    // The text width is rounded up, and the part beside it is at least two row heights. E.g. a
    // 21-pixel row always leaves at least 42 pixels beside the text.
    return (int) std::ceil (font.getStringWidthFloat (text)) + juce::jmax (columns, 2 * itemHeight);
}

juce::Button* makeBrowseButton (const juce::String& pictureName)
{
    // Returned as a raw pointer for the caller to own.
    auto* button = new juce::ImageButton (juce::String());
    const auto normal = loadButtonImageNormal (pictureName);
    const auto clicked = loadButtonImageClicked (pictureName);
    // The first true resizes the button to the normal picture now, and later bounds rescale the
    // pictures with proportions kept. The normal state is drawn at 80% opacity and hover and press
    // at full, and the final 0 sets no alpha threshold for hit testing.
    button->setImages (true, true, true,
                       normal, 0.8f, juce::Colours::transparentBlack,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       clicked, 1.0f, juce::Colours::transparentBlack,
                       0.0f);
    return button;
}
} // namespace menu_painting

juce::Font NoBordsLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return scaledFont (14.0f);
}

// Empty overrides leave text editors with neither background nor outline.
void NoBordsLookAndFeel::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) {}
void NoBordsLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void NoBordsLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (0xff181818));
}

void NoBordsLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour*)
{
    menu_painting::drawItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                             shortcutKeyText, icon, juce::Colour (0xff444547), getPopupMenuFont(),
                             menu_painting::MenuForm::list);
}

juce::Font NoBordsLookAndFeel::getPopupMenuFont()
{
    return scaledFont (16.0f);
}

int NoBordsLookAndFeel::getDefaultMenuBarHeight()
{
    return 200;
}

void NoBordsLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        LookAndFeel_V4::getIdealPopupMenuItemSize (text, true, standardMenuItemHeight, idealWidth, idealHeight);
        return;
    }
    // Measured with the font the item is drawn with, which keeps its height in any row.
    const auto font = getPopupMenuFont();
    // A given standard height is used as is; otherwise the row is 1.3 times the font height, the
    // ratio drawItem also uses. E.g. a 16-pixel font at scale 1 gives a 21-pixel row.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = menu_painting::listItemWidth (text, font, idealHeight);
}

void NoBordsLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    const juce::Colour face (0xff444547);
    g.setColour (face);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
    // The outline is inset half a pixel so the 1-pixel stroke covers whole pixels; jmax keeps a
    // zero-sized box from giving a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 3.0f, 1.0f);
    // The 11 by 6 drop-down picture sits 20 pixels from the right edge, vertically centred, and is
    // drawn only while the box is enabled.
    if (box.isEnabled())
        drawPictureStretched (g, loadCompiledResource ("btn_drop_down_png"), width - 20, (height - 6) / 2, 11, 6);
}

juce::Font NoBordsLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return scaledFont (15.0f);
}

void NoBordsLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text takes 70% of the width and leaves the right part for the drop-down picture.
    label.setBounds (1, 1, (int) (box.getWidth() * 0.7), box.getHeight() - 2);
    label.setFont (scaledFont (15.0f));
}

juce::Font NoBordsLookAndFeel::getLabelFont (juce::Label&)
{
    return scaledFont (15.0f);
}

juce::Label* NoBordsLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00ffffff));
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
    return label;
}

juce::Button* NoBordsLookAndFeel::createFilenameComponentBrowseButton (const juce::String&)
{
    return menu_painting::makeBrowseButton ("File");
}

void NoBordsLookAndFeel::layoutFilenameComponent (juce::FilenameComponent& component, juce::ComboBox* filenameBox,
                                                  juce::Button* browseButton)
{
    // The browse button is a square with the component's height at the right edge, and the box
    // takes the remaining width.
    const auto w = component.getWidth(), h = component.getHeight();
    if (filenameBox != nullptr)
        filenameBox->setBounds (0, 0, w - h, h);
    if (browseButton != nullptr)
        browseButton->setBounds (w - h, 0, h, h);
}

void NoBordsLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                    const juce::Justification& position, juce::GroupComponent& group)
{
    const auto font = scaledFont (16.0f);
    const auto x = 3.0f;
    // The frame starts at the font's ascent less 3 pixels, so its top line passes through the
    // title row. It is inset 3 pixels on the sides and bottom.
    const auto y = font.getAscent() - 3.0f;
    const auto w = juce::jmax (0.0f, (float) width - 6.0f);
    const auto h = juce::jmax (0.0f, (float) height - y - 3.0f);
    // The corner radius is 5 pixels, or less for a frame too small to hold two such corners.
    const auto cs = juce::jmin (5.0f, w * 0.5f, h * 0.5f);
    const auto cs2 = 2.0f * cs;

    // The title gap is the text width plus 8 pixels of padding, limited to what fits between the
    // corners; an empty title leaves no gap.
    const auto textW = text.isEmpty() ? 0.0f
                                      : juce::jlimit (0.0f, juce::jmax (0.0f, w - cs2 - 8.0f),
                                                      (float) font.getStringWidth (text) + 8.0f);
    auto textX = cs + 4.0f;
    // A title sits 4 pixels past the left corner by default; centred or right justification moves
    // the gap.
    if (position.testFlags (juce::Justification::horizontallyCentred))
        textX = cs + (w - cs2 - textW) * 0.5f;
    else if (position.testFlags (juce::Justification::right))
        textX = w - cs - textW - 4.0f;

    const auto halfPi = juce::MathConstants<float>::halfPi;
    const auto pi = juce::MathConstants<float>::pi;
    juce::Path p;
    // The path starts at the right end of the title gap and runs round all four corners back to
    // its left end, leaving the gap open for the text.
    p.startNewSubPath (x + textX + textW, y);
    p.lineTo (x + w - cs, y);
    p.addArc (x + w - cs2, y, cs2, cs2, 0.0f, halfPi);
    p.lineTo (x + w, y + h - cs);
    p.addArc (x + w - cs2, y + h - cs2, cs2, cs2, halfPi, pi);
    p.lineTo (x + cs, y + h);
    p.addArc (x, y + h - cs2, cs2, cs2, pi, pi * 1.5f);
    p.lineTo (x, y + cs);
    p.addArc (x, y, cs2, cs2, pi * 1.5f, pi * 2.0f);
    p.lineTo (x + textX, y);

    // A disabled group draws both outline and title at half alpha.
    const auto alpha = group.isEnabled() ? 1.0f : 0.5f;
    g.setColour (group.findColour (juce::GroupComponent::outlineColourId).withMultipliedAlpha (alpha));
    g.strokePath (p, juce::PathStrokeType (2.0f));

    g.setColour (group.findColour (juce::GroupComponent::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    // The title is drawn in a fixed 15-pixel band at the top, centred within the gap.
    g.drawText (text, juce::roundToInt (x + textX), 0, juce::roundToInt (textW), 15, juce::Justification::centred, true);
}
