/*
 * Provides three small widgets: a label whose editor limits the input length, a tab button and an
 * image button with a selection flag. The tab paints from public fields picked by its selected
 * flag. It reads the interface scale at every paint, so its sizes follow the current scale.
 */
#include "controls/SmallWidgets.h"

#include "model/ConstVar.h"

// ZREditStyleViewLabel ---------------------------------------------------------------------

ZREditStyleViewLabel::ZREditStyleViewLabel() : juce::Label (juce::String(), juce::String()) {}

juce::TextEditor* ZREditStyleViewLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setInputRestrictions (16, juce::String());
    return editor;
}

// ZRTabButton ------------------------------------------------------------------------------

ZRTabButton::ZRTabButton (juce::Colour selectedBackgroundColour, juce::Colour normalBackgroundColour)
    : juce::TextButton (juce::String()),
      selectedBackground (selectedBackgroundColour),
      normalBackground (normalBackgroundColour)
{
}

void ZRTabButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float s = ConstVar::getInstance()->getUiScale();
    const int h = getHeight();
    const int b = (int) (5.0f * s);

    // b is five scaled pixels. The first b is the marker column, and two more are padding before
    // the icon or text, so on a 100-wide tab at scale 1 the text starts at x 15.
    auto textArea = getLocalBounds();
    const auto marker = textArea.removeFromLeft (juce::jmin (getWidth(), b));
    textArea.removeFromLeft (b);
    textArea.removeFromLeft (b);

    const juce::Image* icon;
    const juce::String* text;
    juce::Colour textColour;
    if (selected)
    {
        g.fillAll (selectedBackground);
        g.setColour (markerColour);
        g.fillRect (0, 0, marker.getWidth(), h);
        icon = &selectedIcon;
        text = &selectedText;
        textColour = selectedTextColour;
    }
    else
    {
        g.fillAll (normalBackground);
        icon = &normalIcon;
        text = &normalText;
        textColour = normalTextColour;
    }

    // An empty image has zero size and is skipped, so the text then starts right after the
    // padding.
    if (icon->getWidth() != 0 && icon->getHeight() != 0)
    {
        // The slot is at most 30 scaled pixels wide, and the icon is drawn 6 scaled pixels
        // narrower with its aspect kept and centred vertically. At scale 1 a 40x20 icon becomes
        // 24x12.
        const auto slot = textArea.removeFromLeft (juce::jmin (textArea.getWidth(), (int) (30.0f * s)));
        const float dw = (float) (int) ((float) slot.getWidth() - 6.0f * s);
        const float dh = (float) (int) ((float) icon->getHeight() * dw / (float) icon->getWidth());
        g.drawImage (*icon, (int) (3.0f * s + (float) slot.getX()), (int) (((float) h - dh) * 0.5f), (int) dw, (int) dh,
                     0, 0, icon->getWidth(), icon->getHeight());
    }

    g.setColour (textColour);
    g.setFont (juce::Font ((float) (fontSize + 3) * s));
    g.drawText (*text, textArea, juce::Justification::centredLeft, true);
}

// ZRImageButton ----------------------------------------------------------------------------

ZRImageButton::ZRImageButton (const juce::String& name) : juce::ImageButton (name) {}
