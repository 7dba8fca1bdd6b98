/*
 * Converts between byte vectors and the readable hex text used in test tables, so records can be
 * written and compared as strings.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace record_test
{
using Bytes = std::vector<uint8_t>;

/** Parses "0A 10 00*3": hex bytes separated by blanks, "XX*N" repeating a byte N times. */
inline Bytes hex (const char* text)
{
    Bytes out;
    for (auto& token : juce::StringArray::fromTokens (text, " ", ""))
    {
        if (token.isEmpty())
            continue;
        // Without "*" the byte is added once. "00*15" adds fifteen zeros.
        const int count = token.contains ("*") ? token.fromFirstOccurrenceOf ("*", false, false).getIntValue() : 1;
        // The part before "*" is read as hex and truncated to a byte.
        const auto value = (uint8_t) token.upToFirstOccurrenceOf ("*", false, false).getHexValue32();
        out.insert (out.end(), (size_t) count, value);
    }
    return out;
}

inline std::string toHex (const void* data, size_t size)
{
    // A group size of 0 puts no spaces between bytes.
    return juce::String::toHexString (data, (int) size, 0).toStdString();
}

inline std::string toHex (const Bytes& b) { return toHex (b.data(), b.size()); }
} // namespace record_test
