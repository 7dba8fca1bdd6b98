/*
 * Draws the editor's button and title-bar styles, with most sizes multiplied by the UI scale from
 * ConstVar. No look here reacts to the highlight or down flags, so a button looks the same under
 * the mouse. TextButtonLook and NormalButtonLook share one face colour and ignore the button's
 * background colour, while SettingTabLookAndFeel fills with it. DocumentWindowLook gives dialog
 * windows a dark title bar with the name at the left and a picture close button as the only
 * title-bar button.
 */
#include "controls/ButtonLooks.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

namespace
{
// The face colour shared by the two dark button looks.
const juce::Colour buttonFace { 0xff444547 };

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}
} // namespace

void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification)
{
    g.drawFittedText (text, area, justification, 1, 0.7f);
}

// TextButtonLook ---------------------------------------------------------------------------

void TextButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const float s = uiScale();
    const bool enabled = button.isEnabled();   // false as well inside a disabled parent
    const auto colour = buttonFace.withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    // One pixel short of the button and clamped at zero; the face is inset half a pixel and the
    // outline, in the same colour, a whole pixel, so the edge stays inside the bounds.
    const float w = (float) juce::jmax (button.getWidth() - 1, 0);
    const float h = (float) juce::jmax (button.getHeight() - 1, 0);
    g.setColour (colour);
    g.fillRoundedRectangle (0.5f, 0.5f, w, h, 3.0f * s);
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 3.0f * s, 1.0f);

    // A disabled button gets a half-transparent face and no chevron.
    if (! enabled)
        return;

    const auto arrow = ResLoader::getInstance()->getImage ("btn_drop down.png");
    // A missing chevron image leaves just the plain face.
    if (! arrow.isValid())
        return;
    // The chevron is 11×6 design pixels, centred vertically with its right end 5 pixels inside the
    // face; e.g. at scale 1 on a 101×25 button, w=100 and h=24 place it at x=84, y=9.
    g.drawImage (arrow, (int) (w - 16.0f * s), (int) ((h - 6.0f * s) * 0.5f), (int) (11.0f * s), (int) (6.0f * s),
                 0, 0, arrow.getWidth(), arrow.getHeight());
}

void TextButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float s = uiScale();
    g.setColour (juce::Colour (0xffeabb1a));
    g.setFont (juce::Font (16.0f * s));
    // The text starts 3 design pixels in and stops 20 before the right edge, clear of the chevron;
    // e.g. a 120-pixel button at scale 1 gives x=3 and width 97.
    drawFittedLine (g, button.getButtonText(),
                    juce::Rectangle<int> ((int) (3.0f * s), 0, (int) ((float) button.getWidth() - 23.0f * s),
                                          button.getHeight()),
                    juce::Justification::centred);
}

// SettingTabLookAndFeel --------------------------------------------------------------------

void SettingTabLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button&, const juce::Colour& backgroundColour,
                                                  bool, bool)
{
    // Tab buttons are painted in whatever background colour they are given.
    g.fillAll (backgroundColour);
}

juce::Font SettingTabLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // Given to callers that ask for the font; drawButtonText sets its own font from textHeight.
    return makeScaledFont (12);
}

void SettingTabLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.getToggleState() ? toggledTextColour : textColour);
    g.setFont (juce::Font (textHeight));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

// NormalButtonLook -------------------------------------------------------------------------

int NormalButtonLook::fontSizeFor (int buttonHeight)
{
    // The int cast truncates: a 15-pixel button gives 10.5, so 10 + 2 = 12; any button 18 pixels
    // or taller gets 14.
    return (int) juce::jmin ((float) buttonHeight * 0.7f, 12.0f) + 2;
}

juce::Font NormalButtonLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return makeScaledFont (fontSizeFor (buttonHeight));
}

void NormalButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    g.setColour (buttonFace);
    // The corner radius is a fixed 2 pixels, not scaled.
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 2.0f);
}

void NormalButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float s = uiScale();
    g.setColour (juce::Colour (0xfff2f2f2));
    g.setFont (makeScaledFont (fontSizeFor (button.getHeight())));
    // Keeps a 2 design-pixel margin at each side; a text too wide is cut with an ellipsis, not
    // squeezed.
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> ((int) (2.0f * s), 0, (int) ((float) button.getWidth() - 4.0f * s), button.getHeight()),
                juce::Justification::centred, true);
}

// DocumentWindowLook -----------------------------------------------------------------------

void DocumentWindowLook::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int, int, const juce::Image*, bool)
{
    g.fillAll (juce::Colour (0xff1e1e21));
    g.setColour (juce::Colours::white);
    // The title font is 20 design pixels whatever the bar height h.
    g.setFont (juce::Font (20.0f * uiScale()));
    g.drawText (window.getName(), juce::Rectangle<int> (10, 0, w - 40, h), juce::Justification::left, true);
}

juce::Button* DocumentWindowLook::createDocumentWindowButton (int buttonType)
{
    // Only the close button is made; null for minimise and maximise leaves those buttons out.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    auto* button = new juce::ImageButton (juce::String());
    // The hover picture is read straight from the resource folder through ImageCache; normal and
    // clicked come from the button-image helpers.
    const auto hover = juce::ImageCache::getFromFile (juce::File (getResourcePath() + "ButtonImage/close_hover.png"));
    button->setImages (true, true, true,
                       loadButtonImageNormal ("close"), 1.0f, juce::Colours::transparentBlack,
                       hover, 1.0f, juce::Colours::transparentBlack,
                       loadButtonImageClicked ("close"), 1.0f, juce::Colours::transparentBlack,
                       0.0f);
    return button;
}

void DocumentWindowLook::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int, int titleBarW,
                                                        int titleBarH, juce::Button*, juce::Button*,
                                                        juce::Button* closeButton, bool)
{
    if (closeButton == nullptr)
        return;
    // A square of at most 30 pixels, 10 pixels in from the bar's right end and centred vertically;
    // e.g. a 24-pixel bar at x=0, 800 wide gives a 24-pixel button at (766, 0).
    const int size = juce::jmin (titleBarH, 30);
    closeButton->setBounds (titleBarX + titleBarW - size - 10, (titleBarH - size) / 2, size, size);
}
