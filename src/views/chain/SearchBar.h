#pragma once

#include "controls/NoBordsLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A rounded one-line search field; its owner listens to the field and reads its text. */
class SearchBar : public juce::Component
{
public:
    explicit SearchBar (juce::TextEditor::Listener* listener);
    ~SearchBar() override;

    /** The colour of the rounded background (transparent by default). */
    void setBackgroundColour (juce::Colour colour);

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::TextEditor editor;
    NoBordsLookAndFeel editorLook;
    juce::Colour fillColour { 0x00ffffff };
    juce::TextEditor::Listener* textListener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBar)
};
