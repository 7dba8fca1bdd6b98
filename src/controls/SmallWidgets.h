#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label whose in-place editor takes at most 16 characters of any kind. */
class ZREditStyleViewLabel : public juce::Label
{
public:
    ZREditStyleViewLabel();

protected:
    juce::TextEditor* createEditorComponent() override;
};

/** A tab that draws itself: flat background, a marker bar at the left edge when selected,
    an optional icon and a left-aligned text, each in a normal and a selected variant. */
class ZRTabButton : public juce::TextButton
{
public:
    ZRTabButton (juce::Colour selectedBackgroundColour, juce::Colour normalBackgroundColour);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Image normalIcon;
    juce::Image selectedIcon;
    juce::Colour markerColour { 0x00ffffff };
    juce::Colour selectedBackground;
    juce::Colour normalBackground;
    juce::Colour normalTextColour { 0x00ffffff };
    juce::Colour selectedTextColour { 0x00ffffff };
    juce::String normalText { "Buttom" };
    juce::String selectedText { "Buttom" };
    bool selected = false;
    int fontSize = 12;                 // the font is (fontSize + 3) times the interface scale high
};

/** An image button with a selection flag for its owner; the flag does not change the drawing. */
class ZRImageButton : public juce::ImageButton
{
public:
    explicit ZRImageButton (const juce::String& name = {});

    bool selected = false;
};
