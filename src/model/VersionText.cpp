#include "model/VersionText.h"

int versionToInt (const juce::String& version)
{
    const auto parts = splitAtChar (version, '.');
    if (parts.size() != 3)
        return 0;
    int value = 0;
    for (auto& part : parts)
        value = (value << 8) | (part.getIntValue() & 0xff);
    return value;
}

juce::StringArray splitAtChar (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray parts;
    if (text.isEmpty())
        return parts;
    int start = 0;
    for (;;)
    {
        const int next = text.indexOfChar (start, separator);
        if (next < 0)
        {
            parts.add (text.substring (start));
            return parts;
        }
        parts.add (text.substring (start, next));
        start = next + 1;
    }
}
