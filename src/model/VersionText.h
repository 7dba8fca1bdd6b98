#pragma once

#include <juce_core/juce_core.h>

/** True for a text of at most kMaxVersionLength characters made of dot-separated parts, each
    one or more digits with a value from 0 to 255 (such as "1.3.1" or "1.4"). */
bool isVersionText (const juce::String& text);

/** The longest text that can be a version. */
constexpr int kMaxVersionLength = 32;

/** A version text a.b.c as (a << 16) | (b << 8) | c; 0 unless the text is a version
    (isVersionText) with exactly three parts. */
int versionToInt (const juce::String& version);

/** The text cut at every occurrence of the separator. Empty parts stay, a trailing
    separator gives an empty last part, an empty text gives no parts. */
juce::StringArray splitAtChar (const juce::String& text, juce::juce_wchar separator);
