/*
 * Builds a one-line text editor inside a rounded fill and attaches the listener passed in, which
 * the destructor detaches again. The font follows the current UI scale and is reapplied to the
 * existing text on every resize. The editor's look and feel is cleared before editorLook goes
 * away.
 */
#include "views/chain/SearchBar.h"

#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

SearchBar::SearchBar (juce::TextEditor::Listener* listener)
    : textListener (listener)
{
    editor.setMultiLine (false);
    addAndMakeVisible (editor);
    editor.setTextToShowWhenEmpty (juce::translate ("Search"), juce::Colour (0xff808080));
    if (textListener != nullptr)
        editor.addListener (textListener);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    editor.setLookAndFeel (&editorLook);
    editor.setFont (editorFont());
    editor.setSelectAllWhenFocused (true);
}

SearchBar::~SearchBar()
{
    if (textListener != nullptr)
        editor.removeListener (textListener);
    editor.setLookAndFeel (nullptr);
}

juce::Font SearchBar::editorFont()
{
    return makeScaledFont ((int) (16 * ConstVar::getInstance()->getUiScale()));
}

void SearchBar::setBackgroundColour (juce::Colour colour)
{
    fillColour = colour;
    repaint();
}

void SearchBar::resized()
{
    const auto font = editorFont();
    editor.setFont (font);
    editor.applyFontToAllText (font);
    const int w = getWidth(), h = getHeight();
    // The editor keeps a 2-pixel margin and leaves 30 pixels free on the right. For example, a
    // width of 200 gives 166, and a width of 20 clamps to 0.
    editor.setBounds (2, 2, juce::jmax (0, w - juce::jmin (w, 30) - 4), juce::jmax (0, h - 4));
}

void SearchBar::paint (juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty())
        return;
    g.setColour (fillColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}
