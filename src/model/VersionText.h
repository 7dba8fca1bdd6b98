#pragma once

#include <juce_core/juce_core.h>

/** A version text a.b.c as (a << 16) | (b << 8) | c, each part cut to 8 bits;
    0 unless the text has exactly three dot-separated parts. */
int versionToInt (const juce::String& version);

/** The text cut at every occurrence of the separator. Empty parts stay, a trailing
    separator gives an empty last part, an empty text gives no parts. */
juce::StringArray splitAtChar (const juce::String& text, juce::juce_wchar separator);
