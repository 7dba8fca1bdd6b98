#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of most panels: frameless text editors, dark rounded combo boxes with a white
    chevron, dark popup menus, fixed scaled fonts and a picture browse button. */
class NoBordsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getDefaultMenuBarHeight() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Button* createFilenameComponentBrowseButton (const juce::String& text) override;
    void layoutFilenameComponent (juce::FilenameComponent&, juce::ComboBox* filenameBox, juce::Button* browseButton) override;

    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;
};

namespace menu_painting
{
/** The two menu forms: the list menus keep their font at full height and put the text right
    after the icon column; the file chooser's menu fits its font to the item and leaves a gap
    after an icon. */
enum class MenuForm
{
    list,
    fileChooser
};

/** Paints one popup menu item in the own menu form, with the item's icon or the look's tick in
    a column at the left; highlight and font differ per look. */
void drawItem (juce::LookAndFeel& look, juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, juce::Colour highlight,
               juce::Font font, MenuForm form);

/** The width a list-form item of the given height needs to draw the text whole with the font:
    the text and every column drawItem takes beside it, a submenu arrow included, but never
    less than the framework's text width plus twice the height. */
int listItemWidth (const juce::String& text, const juce::Font& font, int itemHeight);

/** A browse button drawn from the "<name>_nor.png" and "<name>_click.png" pictures. */
juce::Button* makeBrowseButton (const juce::String& pictureName);
} // namespace menu_painting
