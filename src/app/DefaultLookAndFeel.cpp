/*
 * Gives the application its look: embedded fonts, a dark rounded button background with a fixed
 * text colour, alert boxes with icons from resource files, and a title bar with picture buttons.
 * Sizes follow the shared interface scale, so they track the value the disconnected view sets. The
 * constructor applies the language choice under the message-thread lock before it loads the two
 * typefaces, and getTypefaceForFont falls back to the standard look when a typeface could not be
 * made.
 */
#include "app/DefaultLookAndFeel.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"

#include <cmath>
#include <cstdio>

namespace
{
juce::Typeface::Ptr typefaceFromResource (const char* resourceName)
{
    int size = 0;
    const char* data = getNamedResource (resourceName, size);
    // A missing or empty resource gives a null typeface, which makes getTypefaceForFont fall back.
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

juce::Image resourcePicture (const juce::String& relativePath)
{
    const juce::File file (getResourcePath() + relativePath);
    // A missing file gives an invalid image rather than an error; existing files are loaded
    // through the image cache, so repeated lookups reuse the picture.
    if (! file.existsAsFile())
        return {};
    return juce::ImageCache::getFromFile (file);
}

void setButtonPictures (juce::ImageButton& button, const juce::Image& normal,
                        const juce::Image& over, const juce::Image& down)
{
    button.setImages (true, true, true,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      over, 1.0f, juce::Colours::transparentBlack,
                      down, 1.0f, juce::Colours::transparentBlack);
}
} // namespace

DefaultLookAndFeel::DefaultLookAndFeel()
{
    {
        // The lock holds the message thread while the language choice is applied, so the
        // constructor may run on another thread.
        const juce::MessageManagerLock lock;
        const auto choice = applyLanguageChoice (LicenseRule::recordWhenMissing);
        languageIndex = choice.languageIndex;
    }
    std::printf ("init DefaultLookAndFeel()\n");

    regularTypeface = typefaceFromResource ("SourceHanSansCNRegular_otf");
    boldTypeface = typefaceFromResource ("SourceHanSansBold_OTF");
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    regularTypeface = nullptr;
    boldTypeface = nullptr;
}

juce::Typeface::Ptr DefaultLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Any style name containing "Bold" picks the bold face; every other style gets the regular
    // one.
    auto face = font.getTypefaceStyle().contains ("Bold") ? boldTypeface : regularTypeface;
    if (face != nullptr)
        return face;
    return LookAndFeel_V4::getTypefaceForFont (font);
}

void DefaultLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    // The given colour and states are ignored, and a button 1 pixel wide or high, or smaller, gets
    // no background.
    const int w = button.getWidth() - 1, h = button.getHeight() - 1;
    if (w > 0 && h > 0)
    {
        g.setColour (juce::Colour (0xff3c3c3c));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 5.0f);
    }
}

juce::Font DefaultLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The size is half the button height, capped at 11 and rounded down, plus 2: a 30-pixel button
    // gets 13 and a 16-pixel one gets 10.
    return makeScaledFont ((int) std::floor (juce::jmin ((float) buttonHeight * 0.5f, 11.0f)) + 2);
}

void DefaultLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (juce::Colour (0xffebbc19));
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                juce::Justification::centred, true);
}

juce::Font DefaultLookAndFeel::getAlertWindowTitleFont()   { return makeScaledFont (14); }
juce::Font DefaultLookAndFeel::getAlertWindowFont()        { return makeScaledFont (14); }
juce::Font DefaultLookAndFeel::getAlertWindowMessageFont() { return makeScaledFont (12); }

int DefaultLookAndFeel::getAlertWindowButtonHeight()
{
    // Example: at scale 1.5 the buttons are 37 pixels high.
    return (int) std::floor (25.0f * uiScale());
}

juce::Array<int> DefaultLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    const float s = uiScale();
    // The minimum and the padding never drop below 80 and 24, even at a scale below 1. Example at
    // scale 1: a label 40.2 wide needs 41 + 28 = 69 and is widened to the 80 minimum.
    const int minimum = juce::jmax (80, (int) std::floor (80.0f * s));
    const int padding = juce::jmax (24, (int) std::floor (28.0f * s));
    const auto font = makeScaledFont (14);

    juce::Array<int> widths;
    for (auto* button : buttons)
    {
        auto label = button->getButtonText();
        // An empty label falls back to the button's name, and an empty name falls back to the
        // minimum width.
        if (label.isEmpty())
            label = button->getName();
        if (label.isEmpty())
            widths.add (minimum);
        else
            widths.add (juce::jmax (minimum, (int) std::ceil (font.getStringWidthFloat (label)) + padding));
    }
    return widths;
}

void DefaultLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const float s = uiScale();
    const int w = window.getWidth(), h = window.getHeight();

    g.fillAll (window.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (window.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, w, h, 2);

    // The icon is a fifth of the box height, or smaller when extra components or more than two
    // buttons leave less text height. The icon and the text start at most 20 pixels down.
    int iconSize = h / 5;
    if (window.containsAnyExtraComponents() || window.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);
    const int y = juce::jmin (iconSize, 20);

    juce::Image icon;
    switch (window.getAlertType())
    {
        // Only warning and info alerts get an icon; any other type draws its text across the full
        // width.
        case juce::MessageBoxIconType::WarningIcon: icon = resourcePicture ("Background/icon_warning.png"); break;
        case juce::MessageBoxIconType::InfoIcon:    icon = resourcePicture ("Background/icon_complete.png"); break;
        default: break;
    }

    // The text keeps clear of the bottom 25 scaled pixels and of a bottom margin equal to its top
    // offset. Example: a 200-high box at scale 1 has a 40-pixel icon, y of 20, and 200 - 40 - 25 =
    // 135 pixels of text height.
    const int bottom = (int) std::floor (25.0f * s);
    g.setColour (window.findColour (juce::AlertWindow::textColourId));
    if (icon.isValid())
    {
        g.drawImage (icon, 15, y, iconSize, iconSize, 0, 0, icon.getWidth(), icon.getHeight());
        layout.draw (g, juce::Rectangle<int> (iconSize + 30, y, w - iconSize - 40, h - 2 * y - bottom).toFloat());
    }
    else
    {
        layout.draw (g, juce::Rectangle<int> (0, y, w, h - 2 * y - bottom).toFloat());
    }
}

void DefaultLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int, int, const juce::Image*, bool)
{
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (makeScaledFont (16));
    // The name is centred in the span from 10 pixels in to 30 pixels short of the right edge.
    g.drawText (window.getName(), 10, 0, w - 40, h, juce::Justification::centred, true);
}

juce::Button* DefaultLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Only the close and minimise buttons are made here; any other type gives nullptr.
    juce::String name;
    if (buttonType == juce::DocumentWindow::closeButton)
        name = "close";
    else if (buttonType == juce::DocumentWindow::minimiseButton)
        name = "btn_minimize";
    else
        return nullptr;

    auto* button = new juce::ImageButton (name);
    // The hover picture comes from a file named after the button under ButtonImage, and the normal
    // and pressed pictures come from the shared helpers. A missing hover file gives an empty
    // image.
    setButtonPictures (*button, loadButtonImageNormal (name),
                       resourcePicture ("ButtonImage/" + name + "_hover.png"),
                       loadButtonImageClicked (name));
    return button;
}
