// The send side: packet layout, pacing of the pump, merging and refusals, as the virtual unit
// sees them.
#include "link/LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace link_test;

namespace
{
// Byte i is (i * 7 + seed) & 0xFF. With the default seed, byte 0 is 0x03, which the header test
// relies on.
Bytes patternMessage (int length, int seed = 3)
{
    Bytes message ((size_t) length);
    for (int i = 0; i < length; ++i)
        message[(size_t) i] = (juce::uint8) ((i * 7 + seed) & 0xFF);
    return message;
}

juce::Array<juce::uint8> toArray (const Bytes& b)
{
    return juce::Array<juce::uint8> (b.data(), (int) b.size());
}

// One row of the packet table. gapsAfter has one entry per packet.
struct SendCase
{
    int length;
    std::vector<size_t> packetSizes;       // with F0 and F7
    std::vector<juce::int64> gapsAfter;    // clock time from each packet to the next one sent
};
} // namespace

// A packet is 14 framing bytes plus two per payload byte, and it carries at most 183 bytes. So 183
// gives 14 + 366 = 380, and 400 splits as 183 + 183 + 34, making the last packet 14 + 68 = 82. In
// the table, a one-packet message is followed by 5 ms and the last packet of a longer one by 1005
// ms. Its other packets are followed by 0 ms, except the second of three, which is followed by 5
// ms.
TEST (PacketSend, MessageLengthsGiveExactPacketsAndPauses)
{
    // The last gap runs to the first packet of a following one-byte message.
    const std::vector<SendCase> cases {
        { 0,   { 14 },            { 5 } },
        { 1,   { 16 },            { 5 } },
        { 183, { 380 },           { 5 } },
        { 184, { 380, 16 },       { 0, 1005 } },
        { 366, { 380, 380 },      { 0, 1005 } },
        { 400, { 380, 380, 82 },  { 0, 5, 1005 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        LinkRig rig;
        ASSERT_TRUE (rig.connectAndSettle());
        rig.unit.clearLogs();

        const auto message = patternMessage (c.length);
        ASSERT_EQ (0, rig.packets().queueMessage (toArray (message), c.length, PACK_WRITE, 0));
        // The one-byte read message queued behind each case supplies the packet the last gap is
        // measured to, and it is the extra entry in traffic.
        ASSERT_EQ (0, rig.packets().queueMessage (toArray ({ 0x5A }), 1, PACK_READ, 0));
        // The returned times hold the clock time of each packet sent, so times[i + 1] - times[i]
        // is the pause after packet i.
        const auto times = rig.pumpAll();

        const auto traffic = rig.unit.editorTraffic();
        ASSERT_EQ (c.packetSizes.size() + 1, traffic.size());
        const auto expected = vu::wire::packetize (vu::wire::typeWrite, message);
        for (size_t i = 0; i < c.packetSizes.size(); ++i)
        {
            EXPECT_EQ (c.packetSizes[i], traffic[i].size());
            EXPECT_EQ (expected[i], traffic[i]) << "packet " << i;
            EXPECT_EQ (c.gapsAfter[i], times[i + 1] - times[i]) << "pause after packet " << i;
        }
        EXPECT_EQ (vu::wire::packetize (vu::wire::typeRead, { 0x5A }).front(), traffic.back());

        const auto received = rig.unit.receivedMessages();
        ASSERT_EQ (2u, received.size());
        EXPECT_EQ (message, received[0].bytes);
        EXPECT_EQ (vu::wire::typeWrite, received[0].packetType);
        EXPECT_EQ (0, rig.unit.malformedPackets());

        // One report per message in queue order, with both numbers equal to its length.
        const std::vector<std::pair<int, int>> reports { { c.length, c.length }, { 1, 1 } };
        EXPECT_EQ (reports, rig.receiver.getSentReports());
    }
}

TEST (PacketSend, HeaderBytesOfOffsetsAndLengths)
{
    LinkRig rig;
    ASSERT_TRUE (rig.connect());
    rig.unit.clearLogs();
    rig.packets().queueMessage (toArray (patternMessage (300)), 300, PACK_WRITE, 0);
    rig.pumpAll();

    // Written out: F0, "!%~TK-7", type, length 300 = 2C 02, offsets 0 and 183 = 37 01.
    const Bytes head0 { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x37, 0x12, 0x2C, 0x02, 0x00, 0x00 };
    // Each field is two 7-bit bytes, low byte first: 0x2C + 0x02 * 128 = 44 + 256 = 300, and 0x37
    // + 0x01 * 128 = 55 + 128 = 183.
    const Bytes head1 { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x37, 0x12, 0x2C, 0x02, 0x37, 0x01 };
    const auto traffic = rig.unit.editorTraffic();
    ASSERT_EQ (2u, traffic.size());
    EXPECT_EQ (head0, Bytes (traffic[0].begin(), traffic[0].begin() + 13));
    EXPECT_EQ (head1, Bytes (traffic[1].begin(), traffic[1].begin() + 13));
    // Byte 0 of the message is 0x03: high nibble first.
    EXPECT_EQ (0x00, traffic[0][13]);
    EXPECT_EQ (0x03, traffic[0][14]);
    EXPECT_EQ (0xF7, traffic[1].back());
    // The second packet carries the remaining 300 - 183 = 117 bytes, two nibbles each, plus the 14
    // framing bytes: 248 in all.
    EXPECT_EQ (14u + 2u * 117u, traffic[1].size());
}

// Pauses are counted on rig.clock, not in real time, and a pump during a pause returns at once.
TEST (PacketSend, PumpHoldsBackWithoutBlocking)
{
    LinkRig rig;
    ASSERT_TRUE (rig.connect());
    rig.unit.clearLogs();
    auto& layer = rig.packets();
    layer.queueMessage (toArray (patternMessage (184)), 184, PACK_WRITE, 0);
    layer.queueMessage (toArray ({ 1 }), 1, PACK_WRITE, 0);

    layer.pump();  // takes the message
    layer.pump();  // first packet
    layer.pump();  // last packet, then 1000 + 5 ms
    ASSERT_EQ (2u, rig.unit.editorTraffic().size());

    const auto start = juce::Time::getMillisecondCounter();
    // Fifty pumps during the pause must take under 200 ms of real time, so none of them waits.
    for (int i = 0; i < 50; ++i)
        layer.pump();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 200u);
    // 1004 ms is one short of the 1005 ms pause. Nothing more is sent, and the one-byte message
    // stays queued.
    rig.clock.advanceMs (1004);
    layer.pump();
    layer.pump();
    EXPECT_EQ (2u, rig.unit.editorTraffic().size());
    EXPECT_EQ (1, layer.getQueueSize());

    // The last millisecond completes the pause.
    rig.clock.advanceMs (1);
    layer.pump();  // takes the next message
    layer.pump();
    EXPECT_EQ (3u, rig.unit.editorTraffic().size());
}

// The cases show the merge rule. A message with a non-zero id replaces the newest queued entry
// only when that entry has the same id and is not the oldest, and id 0 never merges. For { 5, 0, 5
// } plus 5, message 2 lands behind message 1 (id 0) and is then replaced by message 3, giving 0,
// 1, 3.
TEST (PacketSend, MergeReplacesNewestSameIdButNeverTheOldest)
{
    struct MergeCase
    {
        std::vector<juce::uint32> queued;
        juce::uint32 added;
        std::vector<int> expectedOrder;  // indices of the queued messages, the added one last
    };
    const std::vector<MergeCase> cases {
        { { 5, 5 },    5, { 0, 2 } },
        { { 5 },       5, { 0, 1 } },
        { { 5, 7 },    5, { 0, 1, 2 } },
        { { 7, 5, 5 }, 5, { 0, 3 } },     // the third already replaced the second
        { { 5, 0, 5 }, 5, { 0, 1, 3 } },
        { { 0, 0 },    0, { 0, 1, 2 } },
        { { 9, 0, 0 }, 0, { 0, 1, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        LinkRig rig;
        ASSERT_TRUE (rig.connect());
        rig.unit.clearLogs();
        int index = 0;
        for (auto id : c.queued)
        {
            // Each message's only byte is its index, so the order the unit received reads as
            // indices.
            rig.packets().queueMessage (toArray ({ (juce::uint8) index }), 1, PACK_WRITE, id);
            ++index;
        }
        rig.packets().queueMessage (toArray ({ (juce::uint8) index }), 1, PACK_WRITE, c.added);
        rig.pumpAll();

        std::vector<int> order;
        for (const auto& m : rig.unit.receivedMessages())
            order.push_back (m.bytes.at (0));
        EXPECT_EQ (c.expectedOrder, order) << "case with " << c.queued.size() << " queued";
    }
}

// Two 7-bit length bytes hold at most 127 + 127 * 128 = 16383.
TEST (PacketSend, RefusesWhatWouldNotFitTheLengthField)
{
    LinkRig rig;
    ASSERT_TRUE (rig.connect());
    rig.unit.clearLogs();
    auto& layer = rig.packets();
    const auto big = toArray (patternMessage (16384));

    EXPECT_EQ (-1, layer.queueMessage (big, 16384, PACK_WRITE, 0));
    // A length beyond the two-byte array is refused, as is a negative length. None of the refused
    // calls adds to the queue.
    EXPECT_EQ (-1, layer.queueMessage (toArray ({ 1, 2 }), 3, PACK_WRITE, 0));
    EXPECT_EQ (-1, layer.queueMessage (big, -1, PACK_WRITE, 0));
    EXPECT_EQ (0, layer.getQueueSize());

    EXPECT_EQ (0, layer.queueMessage (big, 16383, PACK_WRITE, 0));
    rig.pumpAll();
    const auto received = rig.unit.receivedMessages();
    ASSERT_EQ (1u, received.size());
    EXPECT_EQ (patternMessage (16383), received[0].bytes);
    // 16383 bytes need ceil (16383 / 183) = 90 packets: 89 full ones and 96 bytes in the last.
    EXPECT_EQ (90u, rig.unit.editorTraffic().size());
}

// Without connect the link stays closed. The queued message is still consumed and reported as
// fully sent, but nothing reaches the unit.
TEST (PacketSend, QueueDrainsWhileTheLinkIsClosed)
{
    LinkRig rig;
    rig.packets().queueMessage (toArray (patternMessage (400)), 400, PACK_WRITE, 0);
    rig.pumpAll();
    EXPECT_TRUE (rig.unit.editorTraffic().empty());
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 400, 400 } }), rig.receiver.getSentReports());
}
