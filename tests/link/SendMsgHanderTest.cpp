/*
 * Checks which pairs of queued edits the sender merges into one outgoing message. Each case sends
 * a status request first, which holds the queue, then queues two edits and pumps the rig until
 * everything is delivered. The unit's received messages are then counted: two (the request plus
 * one message ending in the second edit) means the pair was merged, three means each edit went out
 * on its own. Edits with location 0 or 1 take the patch-record path with a patch index, those with
 * location -1 the device-wide path. TearDown closes the device and deletes both singletons so no
 * state carries into the next test.
 */
#include "link/LinkTestSupport.h"
#include "link/RecordTestBytes.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

using namespace link_test;
using namespace record_test;

namespace
{
/** One edit as a caller queues it: patch records (location 0 or 1) or device-wide ones (-1). */
struct Edit
{
    const char* record;
    int location, index, callerId;

    // A negative location selects sendRecords and ignores index; both paths get the full byte
    // count, so every record in the string is sent as one call.
    void queue (SendMsgHander& sender) const
    {
        const auto b = hex (record);
        const juce::Array<juce::uint8> bytes (b.data(), (int) b.size());
        if (location < 0)
            sender.sendRecords (bytes, bytes.size(), callerId);
        else
            sender.sendPatchRecordsMerged (bytes, bytes.size(), index, location, callerId);
    }
};

struct MergeIds : ::testing::Test
{
    void TearDown() override
    {
        // The singletons outlive the fixture, so they are torn down here for each test.
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
    }

    virtual_unit::UnitRecords records;
    LinkRig rig;
};
} // namespace

TEST_F (MergeIds, PairsQueuedWhileThePumpIsHeld)
{
    // All edits use callerId 2 except unmerged5 and unmerged5b (0) and eq30 (30); the b variants
    // differ from their partner only in the last bytes of the record.
    const Edit volume5 { "06 00 04 00 00 00 50 00", 0, 5, 2 }, volume5b { "06 00 04 00 00 00 51 00", 0, 5, 2 };
    const Edit stored5 { "06 00 04 00 00 00 52 00", 1, 5, 2 }, stored6 { "06 00 04 00 00 00 53 00", 1, 6, 2 };
    const Edit loopSend5 { "06 00 04 00 03 00 20 00", 0, 5, 2 }, loopReturn5 { "06 00 04 00 04 00 21 00", 0, 5, 2 };
    const Edit input { "08 10 04 00 01 00 EC FF", -1, 0, 2 }, inputB { "08 10 04 00 01 00 F0 FF", -1, 0, 2 };
    const Edit monitor { "08 10 04 00 09 00 10 00", -1, 0, 2 };
    const Edit drum { "01 10 04 00 01 00 32 00", -1, 0, 2 }, drumB { "01 10 04 00 01 00 33 00", -1, 0, 2 };
    const Edit eq2 { "05 10 08 00 02 00 00 00 00 00 80 3F", -1, 0, 2 }, eq2b { "05 10 08 00 02 00 00 00 00 00 00 40", -1, 0, 2 };
    const Edit eq30 { "05 10 08 00 1E 00 00 00 00 00 80 3F", -1, 0, 30 };
    const Edit unmerged5 { "06 00 04 00 00 00 50 00", 0, 5, 0 }, unmerged5b { "06 00 04 00 00 00 51 00", 0, 5, 0 };
    // Carries two records in one message, so this pair tests whether multi-record messages are
    // merged.
    const Edit twoRecords { "06 00 04 00 00 00 50 00 06 00 04 00 03 00 50 00", 0, 5, 2 };
    const Edit twoRecordsB { "06 00 04 00 00 00 51 00 06 00 04 00 03 00 51 00", 0, 5, 2 };

    // merged selects the expected count: 2 messages when true, 3 when false.
    struct Case { const char* name; Edit first, second; bool merged; };
    const Case cases[] = {
        { "volume twice", volume5, volume5b, true },
        { "input level twice", input, inputB, true },
        { "drum level twice", drum, drumB, true },
        { "EQ value 2 twice", eq2, eq2b, true },
        { "volume of the edit buffer and of stored patch 5", volume5, stored5, false },
        { "volume of stored patches 5 and 6", stored5, stored6, false },
        { "volume and loop send", volume5, loopSend5, false },
        { "loop send and loop return", loopSend5, loopReturn5, false },
        { "input and monitor level", input, monitor, false },
        { "EQ values 2 and 30", eq2, eq30, false },
        { "volume twice without a caller id", unmerged5, unmerged5b, false },
        { "two records in a message", twoRecords, twoRecordsB, false },
    };

    // The records are plugged in before connecting; the connection traffic is then pumped and the
    // logs cleared so only each case's messages are counted.
    virtual_unit::plugRecords (rig.unit, records);
    ASSERT_TRUE (rig.connect());
    auto& sender = *SendMsgHander::getInstance();
    rig.pumpAll();
    rig.unit.clearLogs();

    // Compares only the last bytes of a message with the record; a message shorter than the record
    // never matches.
    const auto endsWith = [] (const Bytes& message, const char* record)
    {
        const auto tail = hex (record);
        // The size is cast to a signed type for the iterator arithmetic.
        return message.size() >= tail.size() && std::equal (tail.begin(), tail.end(), message.end() - (long) tail.size());
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The status request goes out at once and holds the queue behind it.
        sender.requestStatus();
        c.first.queue (sender);
        c.second.queue (sender);
        // Sends the request, releases the queue and delivers whatever is left in it.
        rig.pumpAll();
        const auto got = rig.unit.receivedMessages();
        // Cleared per case so the next count starts from zero.
        rig.unit.clearLogs();

        // Not merged gives [status, first, second], so got[1] must carry the first edit; merged
        // gives [status, merged], whose last message must carry the second.
        ASSERT_EQ (got.size(), c.merged ? 2u : 3u);
        if (! c.merged)
        {
            EXPECT_TRUE (endsWith (got[1].bytes, c.first.record));
        }
        EXPECT_TRUE (endsWith (got.back().bytes, c.second.record));
    }
    // Across every case, each packet the unit received parsed.
    EXPECT_EQ (rig.unit.malformedPackets(), 0);
}
