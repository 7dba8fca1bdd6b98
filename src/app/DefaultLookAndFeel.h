#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's look: chooses and installs the interface language when it is made,
    draws every text in the two compiled-in faces, and draws text buttons, message boxes and
    the document window's title bar. */
class DefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    /** The language index chosen at construction (0 Chinese, 1 English, 2 Japanese). */
    int getLanguageIndex() const { return languageIndex; }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    juce::Typeface::Ptr getRegularTypeface() const { return regularTypeface; }
    juce::Typeface::Ptr getBoldTypeface() const { return boldTypeface; }

private:
    int languageIndex = 1;
    juce::Typeface::Ptr regularTypeface, boldTypeface;
};
