/*
 * Reads and converts dotted version texts and splits texts at a separator, each in one pass over
 * the characters.
 */
#include "model/VersionText.h"

namespace
{
/** The parts of a version text, read in one pass; false when the text is not a version. */
bool readVersionParts (const juce::String& text, juce::Array<int>& parts)
{
    parts.clearQuick();
    int value = 0, digits = 0, length = 0;
    for (auto p = text.getCharPointer();; ++length)
    {
        const auto c = p.getAndAdvance();
        // The terminator counts too, so at most kMaxVersionLength characters pass: a 32-character
        // text reads its terminator at 32.
        if (length > kMaxVersionLength)
            return false;
        if (c >= '0' && c <= '9')
        {
            value = value * 10 + (int) (c - '0');
            // Rejecting values above 255 at each digit also keeps long digit runs from
            // overflowing. Leading zeros pass, so "007" is 7.
            if (value > 255)
                return false;
            ++digits;
            continue;
        }
        // A part needs at least one digit, so "", ".1", "1." and "1..2" all fail.
        if ((c != '.' && c != 0) || digits == 0)
            return false;
        parts.add (value);
        value = digits = 0;
        if (c == 0)
            return true;
    }
}
} // namespace

bool isVersionText (const juce::String& text)
{
    juce::Array<int> parts;
    return readVersionParts (text, parts);
}

int versionToInt (const juce::String& version)
{
    juce::Array<int> parts;
    if (! readVersionParts (version, parts) || parts.size() != 3)
        return 0;
    // "1.3.1" gives 65536 + 768 + 1 = 66305. Each part stays under 256, so the fields never
    // overlap.
    return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}

juce::StringArray splitAtChar (const juce::String& text, juce::juce_wchar separator)
{
    // One pass over the characters: String::substring and indexOfChar count from the start.
    juce::StringArray parts;
    if (text.isEmpty())
        return parts;
    auto start = text.getCharPointer();
    for (auto p = start;; )
    {
        const auto here = p;
        const auto c = p.getAndAdvance();
        if (c == separator || c == 0)
        {
            parts.add (juce::String (start, here));
            if (c == 0)
                return parts;
            start = p;
        }
    }
}
