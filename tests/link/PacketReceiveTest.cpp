// The receive side: routing, reassembly, the slot fix, foreign and broken messages, and the
// cancel packet, with everything coming from the virtual unit on its own thread.
#include "link/LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace link_test;
namespace wire = vu::wire;

namespace
{
// Byte i is (i * 13 + seed) & 0xFF, so length 3 with seed 11 gives 0B 18 25. Length 0 gives an
// empty message. Callers that pass the length as the seed get a different message for each length.
Bytes patternMessage (int length, int seed = 11)
{
    Bytes message ((size_t) length);
    for (int i = 0; i < length; ++i)
        message[(size_t) i] = (juce::uint8) ((i * 13 + seed) & 0xFF);
    return message;
}

// Copies the bytes into the juce::Array form that queueMessage takes.
juce::Array<juce::uint8> toArray (const Bytes& b)
{
    return juce::Array<juce::uint8> (b.data(), (int) b.size());
}

// Connects on construction and keeps the outcome in connected, so each test asserts it instead of
// the constructor failing.
struct ReceiveRig
{
    // receiver can bind to rig.receiver here because rig is declared before receiver and is
    // therefore constructed first.
    ReceiveRig() : receiver (rig.receiver)
    {
        connected = rig.connectAndSettle();
    }

    /** Waits until the unit has sent everything and the editor has handled it; the messages
        that arrived are then in withoutMarkers. */
    bool settle()
    {
        const bool done = rig.settle();
        withoutMarkers = receiver.getMessages();
        return done;
    }

    // A slot counts as busy while its totalLength is non-zero. A result of 0 after a test means no
    // reassembly was left open.
    int busySlots()
    {
        int busy = 0;
        for (int i = 0; i < CPackTrans::numRecvSlots; ++i)
            if (rig.packets().getSlot (i).totalLength != 0)
                ++busy;
        return busy;
    }

    LinkRig rig;
    RecordingReceiver& receiver;
    bool connected = false;
    std::vector<Bytes> withoutMarkers;
};
} // namespace

TEST (PacketReceive, MessagesArriveOnceAndWhole)
{
    ReceiveRig r;
    ASSERT_TRUE (r.connected);
    // 183 and 184 sit on either side of the one-packet limit seen in the send tests, and 16383 is
    // the longest length queueMessage accepts there. Seeding with the length makes each message
    // distinct.
    const std::vector<int> lengths { 0, 1, 183, 184, 400, 16383 };
    for (int length : lengths)
        r.rig.unit.sendMessage (patternMessage (length, length));
    ASSERT_TRUE (r.settle());

    ASSERT_EQ (lengths.size(), r.withoutMarkers.size());
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_EQ (patternMessage (lengths[i], lengths[i]), r.withoutMarkers[i]) << lengths[i];
    EXPECT_EQ (0, r.busySlots());
}

TEST (PacketReceive, InterruptedMessagesDoNotUseUpTheSlots)
{
    ReceiveRig r;
    ASSERT_TRUE (r.connected);
    for (int i = 0; i < 200; ++i)
        r.rig.unit.sendPartialMessage (patternMessage (400, i), 1 + i % 2);
    const auto good = patternMessage (500);
    r.rig.unit.sendMessage (good);
    ASSERT_TRUE (r.settle());

    ASSERT_EQ (1u, r.withoutMarkers.size());
    EXPECT_EQ (good, r.withoutMarkers[0]);
    EXPECT_EQ (0, r.busySlots());
}

TEST (PacketReceive, PacketCarryingMoreThanTheRestIsDropped)
{
    ReceiveRig r;
    ASSERT_TRUE (r.connected);
    const auto message = patternMessage (200);
    const auto packets = wire::packetize (wire::typeWrite, message);
    // The 200 bytes split as 183 + 17.
    ASSERT_EQ (2u, packets.size());

    // A first packet longer than its message, then a second one longer than the rest.
    r.rig.unit.sendRaw (wire::packet (wire::typeWrite, 10, 0, patternMessage (20)));
    // The packet before this one claims a total of 10 bytes yet carries 20. This genuine first
    // packet must still start a reassembly of its own.
    r.rig.unit.sendRaw (packets[0]);
    // Offset 183 plus 30 bytes reaches 213, past the 200-byte total. The genuine second packet,
    // with the remaining 17 bytes, follows and must complete the message.
    r.rig.unit.sendRaw (wire::packet (wire::typeWrite, 200, 183, patternMessage (30)));
    r.rig.unit.sendRaw (packets[1]);
    ASSERT_TRUE (r.settle());

    ASSERT_EQ (1u, r.withoutMarkers.size());
    EXPECT_EQ (message, r.withoutMarkers[0]);
    EXPECT_EQ (0, r.busySlots());
}

TEST (PacketReceive, ForeignAndBrokenMessagesAreDropped)
{
    // Each is slipped in between the packets of a message, while two messages wait to be sent.
    Bytes badNibbleFirst = wire::packet (wire::typeWrite, 2, 0, { 0x12, 0x34 });
    // Byte 13 is the high nibble of the first payload byte, as the send test reads it, and 0x1F
    // does not fit in four bits.
    badNibbleFirst[13] = 0x1F;
    Bytes badNibbleLast = wire::packet (wire::typeWrite, 1, 0, { 0x03 });
    // Byte 14 is the matching low nibble, set here to 0x13.
    badNibbleLast[14] = 0x13;
    // Equal to reply15 in the routing test except that byte 7 is 00 instead of 37. It must reach
    // neither the messages nor the system replies.
    Bytes unsignedReply { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x00, 0x11, 0x12, 0x00, 0x00, 0x00, 0x01, 0xF7 };
    Bytes highHeader = wire::packet (wire::typeWrite, 4, 0, { 1, 2, 3, 4 });
    // Byte 11 is the low byte of the offset field. 0x80 sets bit 7, which a data byte inside SysEx
    // may not have.
    highHeader[11] = 0x80;

    std::vector<Bytes> intruders = vu::VirtualUnit::foreignSysExMessages();
    intruders.push_back (badNibbleFirst);
    intruders.push_back (badNibbleLast);
    intruders.push_back (unsignedReply);
    intruders.push_back (highHeader);
    intruders.push_back ({ 0xF0, 0x21, 0x25, 0x7E, 0xF7 });  // cut-off signature
    intruders.push_back ({ 0x90, 0x40, 0x7F });              // note-on
    intruders.push_back ({ 0xF8 });                          // clock

    ReceiveRig r;
    ASSERT_TRUE (r.connected);
    // These two entries are never pumped. The final count of 2 shows that no intruder acted like
    // the cancel, which empties the queue.
    r.rig.packets().queueMessage (toArray ({ 1 }), 1, PACK_WRITE, 0);
    r.rig.packets().queueMessage (toArray ({ 2 }), 1, PACK_WRITE, 0);

    const auto message = patternMessage (400);
    const auto packets = wire::packetize (wire::typeWrite, message);
    // The 400-byte message is three packets. Each intruder is sent between the first and second
    // packets and again between the second and third.
    for (const auto& intruder : intruders)
    {
        r.rig.unit.sendRaw (packets[0]);
        r.rig.unit.sendRaw (intruder);
        r.rig.unit.sendRaw (packets[1]);
        r.rig.unit.sendRaw (intruder);
        r.rig.unit.sendRaw (packets[2]);
    }
    ASSERT_TRUE (r.settle());

    EXPECT_EQ (intruders.size(), r.withoutMarkers.size());
    // One intact copy of the message per intruder, and nothing else.
    EXPECT_TRUE (std::vector<Bytes> (intruders.size(), message) == r.withoutMarkers);
    EXPECT_TRUE (r.receiver.getSystemReplies().empty());
    EXPECT_EQ (2, r.rig.packets().getQueueSize());
}

TEST (PacketReceive, InterleavedForeignMessagesLeaveTheUnitsMessagesWhole)
{
    ReceiveRig r;
    ASSERT_TRUE (r.connected);
    r.rig.packets().queueMessage (toArray ({ 1 }), 1, PACK_WRITE, 0);
    // Interleaving is on only while this one message goes out.
    r.rig.unit.setInterleaveForeign (true);
    const auto message = patternMessage (1000);
    r.rig.unit.sendMessage (message);
    r.rig.unit.setInterleaveForeign (false);
    ASSERT_TRUE (r.settle());
    EXPECT_EQ (std::vector<Bytes> { message }, r.withoutMarkers);
    // The unpumped entry is still there, so no interleaved message emptied the queue.
    EXPECT_EQ (1, r.rig.packets().getQueueSize());
}

TEST (PacketReceive, CancelEmptiesTheQueueAndTheMessageInFlightFinishes)
{
    ReceiveRig r;
    ASSERT_TRUE (r.connected);
    r.rig.unit.clearLogs();
    auto& layer = r.rig.packets();
    const auto inFlight = patternMessage (400);
    layer.queueMessage (toArray (inFlight), 400, PACK_WRITE, 0);
    layer.queueMessage (toArray ({ 0xB1 }), 1, PACK_WRITE, 0);
    layer.queueMessage (toArray ({ 0xB2 }), 1, PACK_WRITE, 5);
    // The first pump takes the 400-byte message off the queue and the second sends its first
    // packet, which the traffic count of 1 confirms.
    layer.pump();
    layer.pump();
    ASSERT_EQ (1u, r.rig.unit.editorTraffic().size());

    r.rig.unit.sendCancel();
    // The cancel removes the B1 and B2 entries but leaves alone the message already taken.
    ASSERT_TRUE (LinkRig::waitFor ([&] { return layer.getQueueSize() == 0; }));
    // Pumping afterwards sends the remaining two packets, so the unit ends with the in-flight
    // message and neither queued one.
    r.rig.pumpAll();

    const auto received = r.rig.unit.receivedMessages();
    ASSERT_EQ (1u, received.size());
    EXPECT_EQ (inFlight, received[0].bytes);
    EXPECT_EQ (0, r.busySlots());
}

TEST (PacketReceive, RoutesByKind)
{
    const Bytes reply15 { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x37, 0x11, 0x12, 0x00, 0x00, 0x00, 0x01, 0xF7 };
    const Bytes reply16 { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x37, 0x12, 0x12, 0x00, 0x00, 0x00, 0x00, 0x09, 0xF7 };
    // Lacks the closing F7, yet is still expected in the firmware list.
    const Bytes firmwareShort { 0xF0, 0x7E, 0x48 };
    const Bytes firmware { 0xF0, 0x7E, 0x48, 0x01, 0x02, 0xF7 };
    const Bytes program { 0xC5, 0x03 };
    const Bytes control { 0xB2, 0x07, 0x64 };

    ReceiveRig r;
    ASSERT_TRUE (r.connected);
    // The note-on, pitch-bend and clock messages belong in no list and are expected to be dropped.
    for (const auto& m : { reply15, reply16, firmwareShort, firmware, program, control,
                           Bytes { 0x90, 0x3C, 0x40 }, Bytes { 0xE0, 0x00, 0x40 }, Bytes { 0xF8 } })
        r.rig.unit.sendRaw (m);
    ASSERT_TRUE (r.settle());

    EXPECT_EQ ((std::vector<Bytes> { reply15, reply16 }), r.receiver.getSystemReplies());
    EXPECT_EQ ((std::vector<Bytes> { firmwareShort, firmware }), r.receiver.getFirmware());
    EXPECT_EQ (std::vector<Bytes> { program }, r.receiver.getProgramChanges());
    EXPECT_EQ (std::vector<Bytes> { control }, r.receiver.getControlChanges());
    // None of the routed messages may count as a packet message.
    EXPECT_TRUE (r.withoutMarkers.empty());
}
