#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drum-machine values in property-tree form, read by the drum view when it is built. */
class Drum : public juce::Component
{
public:
    Drum();

    /** The key's property as text, read as an integer the way atoi reads it: optional leading
        blanks and sign, then the leading decimal digits; 0 when there are none or the property
        is absent. */
    int getIntProperty (const juce::String& key);

    juce::ValueTree& getTree() { return params; }

private:
    juce::ValueTree params;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drum)
};
