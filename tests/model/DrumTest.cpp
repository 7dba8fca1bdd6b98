/*
 * Tests Drum's property tree. A new holder is an empty "drumParams" tree, and getIntProperty reads
 * a property's text as its leading integer, gives 0 when no number starts the text, clamps at the
 * int limits and never adds the key it reads.
 */
#include "model/ConstVar.h"
#include "model/Drum.h"

#include <gtest/gtest.h>

#include <limits>

TEST (Drum, NewHolderReadsZeroForEveryKey)
{
    Drum drum;
    EXPECT_EQ (drum.getTree().getType().toString(), "drumParams");
    EXPECT_EQ (drum.getTree().getNumProperties(), 0);
    for (auto* key : { "drumState", "drumPlayStyleEx", "anything" })
        EXPECT_EQ (drum.getIntProperty (key), 0) << key;
    EXPECT_EQ (drum.getTree().getNumProperties(), 0);   // reading creates nothing
}

TEST (Drum, PropertyTextReadAsLeadingInteger)
{
    // A space after the sign ends the number, so "- 5" gives 0; "3.9" stops at the point and gives
    // 3.
    const std::pair<juce::var, int> cases[] = {
        { "42", 42 }, { "42abc", 42 }, { "abc", 0 }, { "", 0 }, { "  -7", -7 }, { "+5x", 5 },
        { "- 5", 0 }, { "3.9", 3 }, { 17, 17 }, { "99999999999", std::numeric_limits<int>::max() },
        { "-99999999999", std::numeric_limits<int>::min() } };

    Drum drum;
    for (auto& [value, expected] : cases)
    {
        drum.getTree().setProperty (kDrumPlayStyleExKey, value, nullptr);
        EXPECT_EQ (drum.getIntProperty (kDrumPlayStyleExKey), expected) << value.toString();
    }
}
