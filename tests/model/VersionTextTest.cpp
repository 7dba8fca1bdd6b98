/*
 * Checks the version-text helpers. versionToInt packs exactly three dot-separated decimal parts,
 * each 0 to 255, one byte apiece, so "1.3.1" gives 0x010301 and any other shape gives 0.
 * splitAtChar cuts at every separator and keeps empty parts. A timed case checks that very long
 * inputs stay fast.
 */
#include "model/VersionText.h"

#include <gtest/gtest.h>

TEST (VersionText, VersionToInt)
{
    // Leading zeros are allowed ("001.002.003" gives 0x010203). Signs, spaces, trailing letters,
    // empty parts, a part above 255, or a two- or four-part text all give 0.
    const std::pair<const char*, int> cases[] = {
        { "1.3.1", 0x010301 }, { "1.2.0", 0x010200 }, { "0.0.0", 0 }, { "1.4.00", 0x010400 },
        { "1.2.255", 0x0102ff }, { "1.2.300", 0 }, { "1.256.0", 0 }, { "-1.-1.-1", 0 }, { "1.4", 0 },
        { "1.2.3.4", 0 }, { "", 0 }, { "-1", 0 }, { "1..3", 0 }, { "1.2.3.", 0 }, { ".1.2", 0 },
        { "1.2.3a", 0 }, { " 1.2.3", 0 }, { "1.2.99999999999", 0 }, { "001.002.003", 0x010203 },
    };
    for (auto& [text, value] : cases)
        EXPECT_EQ (versionToInt (text), value) << text;
}

TEST (VersionText, IsVersionText)
{
    // isVersionText takes any count of parts from 0 to 255, so "7" and a 16-part text pass where
    // versionToInt gives 0; the limit is 32 characters in all.
    const std::pair<juce::String, bool> cases[] = {
        { "1.3.1", true }, { "1.4", true }, { "0.0", true }, { "7", true },
        { juce::String::repeatedString ("1.", 15) + "12", true },   // 32 characters
        { juce::String::repeatedString ("1.", 16) + "1", false },   // 33
        { "", false }, { "1.2.256", false }, { "-1.-1.-1", false }, { "1.x", false }, { "1.", false },
    };
    for (auto& [text, valid] : cases)
        EXPECT_EQ (isVersionText (text), valid) << text;
}

// Long texts are read in one pass (an update answer can hold any length).
TEST (VersionText, LongTextsTakeLinearTime)
{
    const auto digits = juce::String::repeatedString ("9", 400000);
    const auto list = juce::String::repeatedString ("1.2.0,", 100000);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (versionToInt (digits), 0);
    EXPECT_EQ (versionToInt (juce::String::repeatedString ("1.", 200000)), 0);
    // n separators give n + 1 parts: 100,000 commas here, and 200,000 dots give 200,001 empty
    // parts.
    EXPECT_EQ (splitAtChar (list, ',').size(), 100001);
    EXPECT_EQ (splitAtChar (juce::String::repeatedString (".", 200000), '.').size(), 200001);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
}

TEST (VersionText, SplitAtChar)
{
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "", {} }, { "a", { "a" } }, { "a,b", { "a", "b" } }, { "a,,b", { "a", "", "b" } },
        { "a,", { "a", "" } }, { ",", { "", "" } }, { ",a", { "", "a" } },
    };
    for (auto& [text, parts] : cases)
        EXPECT_EQ (splitAtChar (text, ','), parts) << text;
}
