#include "link/SendMsgHander.h"
#include "link/RecordTestBytes.h"

#include <gtest/gtest.h>

#include <set>

using namespace record_test;

TEST (MergeIds, OnePerTargetAndNoneForUnmergeableMessages)
{
    struct Case { const char* name; const char* record; int location, index, caller; juce::uint32 id; };
    const Case cases[] = {
        { "volume, edit buffer 5", "06 00 04 00 00 00 50 00", 0, 5, 2, (0x0006u << 18) | (1u << 16) | (5u << 8) | 0 },
        { "volume, stored 5", "06 00 04 00 00 00 50 00", 1, 5, 2, (0x0006u << 18) | (2u << 16) | (5u << 8) | 0 },
        { "volume, stored 6", "06 00 04 00 00 00 50 00", 1, 6, 2, (0x0006u << 18) | (2u << 16) | (6u << 8) | 0 },
        { "loop send, edit buffer 5", "06 00 04 00 03 00 50 00", 0, 5, 2, (0x0006u << 18) | (1u << 16) | (5u << 8) | 3 },
        { "loop return, edit buffer 5", "06 00 04 00 04 00 50 00", 0, 5, 2, (0x0006u << 18) | (1u << 16) | (5u << 8) | 4 },
        { "input level", "08 10 04 00 01 00 EC FF", -1, 0, 2, (0x1008u << 18) | 1 },
        { "monitor level", "08 10 04 00 09 00 00 00", -1, 0, 2, (0x1008u << 18) | 9 },
        { "drum level", "01 10 04 00 01 00 32 00", -1, 0, 2, (0x1001u << 18) | 1 },
        { "eq value 2", "05 10 08 00 02 00 00 00 00 00 80 3F", -1, 0, 2, (0x1005u << 18) | 2 },
        { "eq value 30", "05 10 08 00 1E 00 00 00 00 00 80 3F", -1, 0, 30, (0x1005u << 18) | 30 },
        // Not merged.
        { "caller id 0", "06 00 04 00 00 00 50 00", 0, 5, 0, 0 },
        { "two records", "06 00 04 00 00 00 50 00 06 00 04 00 03 00 50 00", 0, 5, 2, 0 },
        { "length field disagrees", "06 00 06 00 00 00 50 00", 0, 5, 2, 0 },
        { "selector above 255", "08 10 04 00 00 01 00 00", -1, 0, 2, 0 },
        { "patch 198", "06 00 04 00 00 00 50 00", 1, 198, 2, 0 },
        { "too short", "06 00", -1, 0, 2, 0 },
    };

    std::set<juce::uint32> seen;
    for (auto& c : cases)
    {
        const auto b = hex (c.record);
        const auto id = SendMsgHander::targetMergeId (b.data(), (int) b.size(), c.location, c.index, c.caller);
        EXPECT_EQ (id, c.id) << c.name;
        if (id != 0)
        {
            EXPECT_TRUE (seen.insert (id).second) << c.name << " shares its id";
        }
    }
}
