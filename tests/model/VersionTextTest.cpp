#include "model/VersionText.h"

#include <gtest/gtest.h>

TEST (VersionText, VersionToInt)
{
    const std::pair<const char*, int> cases[] = {
        { "1.3.1", 0x010301 }, { "1.2.0", 0x010200 }, { "0.0.0", 0 }, { "1.4.00", 0x010400 },
        { "1.2.300", 0x01022c }, { "1.4", 0 }, { "1.2.3.4", 0 }, { "", 0 }, { "-1", 0 },
        { "1..3", 0x010003 }, { "1.2.3.", 0 },
    };
    for (auto& [text, value] : cases)
        EXPECT_EQ (versionToInt (text), value) << text;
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
