#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws a text on one line in the area: squeezed horizontally down to 70 % when it is too
    wide, and only then cut with an ellipsis. */
void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification);

/** Dark rounded text buttons with gold text and a drop-down chevron at the right edge. */
class TextButtonLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** Flat tab buttons in their own colour; the text colour follows the toggle state. */
class SettingTabLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    float textHeight = 14.0f;                            // pixels, not scaled
    juce::Colour textColour { 0xfff2f2f2 };
    juce::Colour toggledTextColour { 0xfff2f2f2 };
};

/** Plain dark rounded buttons with light text sized by the button height. */
class NormalButtonLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The design size of the text for a button of the given height: min(0.7 h, 12) + 2. */
    static int fontSizeFor (int buttonHeight);
};

/** Title bar of the editor's dialog windows, with a single picture close button. */
class DocumentWindowLook : public juce::LookAndFeel_V4
{
public:
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                        int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;
};
