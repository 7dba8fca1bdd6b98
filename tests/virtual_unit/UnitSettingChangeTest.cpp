// The unit's global state under the settings pages' writes, and a setting changed on the unit.
#include "virtual_unit/UnitSettingChange.h"

#include <gtest/gtest.h>

namespace
{
using namespace virtual_unit;

TEST (VirtualUnitSettings, PageWritesLandInTheGlobalStateWithoutAWholeRecordInReply)
{
    UnitRecords records;
    // Each case writes a 0x1008 record of selector and value, and names the byte offset in
    // systemSettings where the value must land as a 16-bit word. Negative values such as 0xfffd
    // are kept as their raw word.
    struct Case { uint16_t selector, value; size_t offset; };
    const Case cases[] = { { 1, 0xfffd, 6 }, { 2, 2, 8 },    { 3, 1, 10 },  { 4, 1, 12 },  { 5, 0xffec, 14 },
                           { 6, 1, 16 },     { 7, 1, 18 },   { 8, 1, 20 },  { 9, 20, 22 }, { 14, 2, 28 },
                           { 15, 16, 30 },   { 16, 0, 32 },  { 17, 0xffff, 34 }, { 18, 5, 36 }, { 19, 4, 38 },
                           { 20, 1, 40 },    { 21, 1, 42 },  { 37, 1, 74 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.selector);
        uint8_t payload[4];
        put16 (payload, c.selector);
        put16 (payload + 2, c.value);
        // Settings writes are applied in place and get no answer.
        EXPECT_TRUE (records.handleRecord (0x12, 0x1008, payload, 4).empty());
        EXPECT_EQ (get16 (records.systemSettings.data() + c.offset), c.value);
    }

    // A tempo record stores its first word, 90, at the start of tempo, and its third byte, 1, at
    // tempo[2].
    const uint8_t tempo[4] = { 90, 0, 1, 0 };
    EXPECT_TRUE (records.handleRecord (0x12, 0x1016, tempo, 4).empty());
    EXPECT_EQ (get16 (records.tempo.data()), 90);
    EXPECT_EQ (records.tempo[2], 1);
}
} // namespace
