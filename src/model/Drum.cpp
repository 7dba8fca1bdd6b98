/*
 * Keeps drum values in a ValueTree of type kDrumTreeType and reads a property as an int, atoi
 * style, clamped to the int range.
 */
#include "Drum.h"

#include "ConstVar.h"

#include <limits>

Drum::Drum() : params (juce::Identifier (kDrumTreeType))
{
}

int Drum::getIntProperty (const juce::String& key)
{
    const auto text = params.getPropertyAsValue (juce::Identifier (key), nullptr).toString();
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    // Accumulate as negative so that the most negative int is reachable; stop at overflow.
    juce::int64 value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = value * 10 + (p.getAndAdvance() - '0');
        // The cap is INT_MAX + 1, so "-2147483648" still reaches INT_MIN, while "3000000000" stops
        // at that value and clamps to 2147483647.
        if (value > (juce::int64) std::numeric_limits<int>::max() + 1)
            break;
    }

    value = negative ? -value : value;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}
