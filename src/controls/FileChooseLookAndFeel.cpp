/*
 * Draws the file-picking rows, with sizes scaled by the UI scale read from ConstVar on each call.
 * Popup menu items go to the shared menu_painting::drawItem in its fileChooser form with a blue
 * highlight. The combo box is only a separator line and a down triangle in its right-hand square.
 * The filename component gets a picture browse button, laid out as a scaled square at the right.
 */
#include "controls/FileChooseLookAndFeel.h"

#include "controls/NoBordsLookAndFeel.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}
} // namespace

void FileChooseLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (0xff33373c));
}

void FileChooseLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                               const juce::String& text, const juce::String& shortcutKeyText,
                                               const juce::Drawable* icon, const juce::Colour*)
{
    // The fileChooser form caps the text font to the row height and adds a gap after an icon.
    menu_painting::drawItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                             shortcutKeyText, icon, juce::Colour (0xff4b66ed), getPopupMenuFont(),
                             menu_painting::MenuForm::fileChooser);
}

juce::Font FileChooseLookAndFeel::getPopupMenuFont()
{
    return makeScaledFont (12);
}

int FileChooseLookAndFeel::getDefaultMenuBarHeight()
{
    return 200;
}

void FileChooseLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                          juce::ComboBox&)
{
    const auto s = uiScale();
    const auto w = (float) width, h = (float) height;
    // The triangle sits in the h-wide square right of the separator line at x = w - h. E.g. with
    // width 100, height 20 and scale 1, the line is at x 80 and the triangle points are (85,5),
    // (90,15) and (95,5).
    const auto h2 = (float) (height / 2);
    g.setColour (juce::Colour (0xfff2f2f2));
    g.drawLine (w - h, 6.0f * s, w - h, h - 6.0f * s, s);
    juce::Path triangle;
    triangle.addTriangle (w - h + 5.0f * s, h2 - 5.0f * s, w - h + h2, h2 + 5.0f * s, w - 5.0f * s, h2 - 5.0f * s);
    g.fillPath (triangle);
}

juce::Font FileChooseLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeScaledFont (12);
}

void FileChooseLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto s = uiScale();
    const auto w = box.getWidth(), h = box.getHeight();
    // The text stops about 10*s before the separator line at w - h, so it stays clear of the
    // triangle.
    label.setBounds ((int) s, (int) s, (int) ((float) (w - h) - 10.0f * s), h);
    label.setFont (juce::Font (15.0f * s));
}

juce::Font FileChooseLookAndFeel::getLabelFont (juce::Label&)
{
    return makeScaledFont (12);
}

juce::Button* FileChooseLookAndFeel::createFilenameComponentBrowseButton (const juce::String&)
{
    return menu_painting::makeBrowseButton ("load_ir_btn");
}

void FileChooseLookAndFeel::layoutFilenameComponent (juce::FilenameComponent& component, juce::ComboBox* filenameBox,
                                                     juce::Button* browseButton)
{
    const auto w = (float) component.getWidth(), h = (float) component.getHeight();
    // The browse button is a square of side 0.8*h times the UI scale at the right edge, and the
    // box takes the rest minus a 10-pixel gap. E.g. width 200, height 30 and scale 1 give side 24,
    // a box 166 wide and the button at x 176.
    const auto side = uiScale() * (h * 0.8f);
    if (filenameBox != nullptr)
        filenameBox->setBounds (0, 0, (int) (w - side - 10.0f), (int) side);
    if (browseButton != nullptr)
        browseButton->setBounds ((int) (w - side), 0, (int) side, (int) side);
}
