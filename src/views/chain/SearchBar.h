#pragma once

#include "controls/NoBordsLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The rounded one-line search field above the patch list and the algorithm list. It filters
    nothing itself: the owner's text editor listener hears the field and reads its text. */
class SearchBar : public juce::Component
{
public:
    /** Builds the field and attaches the owner's listener (not owned) to it. */
    explicit SearchBar (juce::TextEditor::Listener* listener);
    ~SearchBar() override;

    /** Sets the colour of the rounded background and repaints. */
    void setBackgroundColour (juce::Colour colour);

    void resized() override;
    void paint (juce::Graphics&) override;

    NoBordsLookAndFeel editorLook;
    juce::TextEditor editor;
    juce::Colour fillColour { 0x00ffffff };
    juce::TextEditor::Listener* textListener = nullptr;

private:
    static juce::Font editorFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBar)
};
