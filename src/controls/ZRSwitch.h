#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An on/off picture switch with a label. */
class ZRSwitch : public juce::ToggleButton
{
public:
    /** A catalogue switch from a "Switch" element; it starts on. */
    explicit ZRSwitch (const juce::XmlElement& element);
    /** A plain switch drawn from two compiled-in pictures; it starts off. */
    ZRSwitch (const juce::String& onPicture, const juce::String& offPicture);
    ~ZRSwitch() override;

    void paint (juce::Graphics&) override;

    /** Where the picture is drawn. */
    juce::Rectangle<int> getImageBounds() const;

    /** The picture for the current state (a file name, or a resource name for the module's
        own "on" picture). */
    juce::String getPictureName() const;

    juce::String name;
    juce::String subType;
    int ID = 0;
    int idx = 0;
    double defaultValue = 0.0;
    juce::String onPicture;
    juce::String offPicture;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRSwitch)
};

/** A numeric field from a "TextEditor" element; it carries a parameter's range and default. */
class ZRTextEditor : public juce::TextEditor
{
public:
    explicit ZRTextEditor (const juce::XmlElement& element);
    ~ZRTextEditor() override;

    void paint (juce::Graphics&) override {}

    double Dmax = 0.0, Dmin = 0.0, Max = 0.0, Min = 0.0;
    double step = 1.0;
    double defaultValue = 0.0;
    int ID = 0;
    int idx = 0;
    juce::String name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTextEditor)
};
