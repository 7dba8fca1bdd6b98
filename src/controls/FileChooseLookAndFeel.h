#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of file-picking rows: a combo box drawn as a separator line and a triangle, a
    grey popup menu with a blue highlight and a picture browse button. */
class FileChooseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getDefaultMenuBarHeight() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Button* createFilenameComponentBrowseButton (const juce::String& text) override;
    void layoutFilenameComponent (juce::FilenameComponent&, juce::ComboBox* filenameBox, juce::Button* browseButton) override;
};
