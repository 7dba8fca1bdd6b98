// The firmware exchange driven reply by reply: what goes out in each state, what a reply
// that does not fit does, and the reply timer moved by hand.

#include "app/FirmwareTestFiles.h"
#include "app/FirmwareUpdate.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

namespace
{
using namespace firmware_test;

// The update posts its progress and outcomes as command messages to this component, which records
// their ids.
struct CommandLog : juce::Component
{
    void handleCommandMessage (int id) override { ids.push_back (id); }
    /** The commands posted since the last call. */
    std::vector<int> take()
    {
        // Posted commands only arrive once the message loop runs, so take pumps it for 20 ms
        // before collecting.
        testing_support::runFor (20);
        auto out = ids;
        ids.clear();
        return out;
    }
    std::vector<int> ids;
};

// Only messages going out (direction 1) are kept; they carry no F0 or F7, so byte 2 is the
// command, while replies built below start with F0 and carry the command at byte 3.
struct SentLog : DataListener
{
    void firmwareMessage (int length, const uint8_t* bytes, int direction) override
    {
        if (direction == 1)
            sent.emplace_back (bytes, bytes + length);
    }
    std::vector<Bytes> sent;
};

// ack and reject differ only in their status byte, 0x7F or 0x7E.
Bytes ack (juce::uint8 command)    { return { 0xF0, 0x7E, 0x48, command, 0x7F, 0xF7 }; }
Bytes reject (juce::uint8 command) { return { 0xF0, 0x7E, 0x48, command, 0x7E, 0xF7 }; }
const Bytes abortMessage { 0xF0, 0x7E, 0x48, 0x06, 0xF7 };

// 36 bytes, then the packet size as two nibbles, high then low, then F7; for 128 that is 0x08,
// 0x00. A length of 38 cuts off the closing F7, and a longer length pads with more F7.
Bytes startReply (int packetSize, size_t length = 39)
{
    Bytes r { 0xF0, 0x7E, 0x48, 0x01 };
    r.resize (36, 0x11);
    r.push_back ((juce::uint8) (packetSize >> 4));
    r.push_back ((juce::uint8) (packetSize & 0x0F));
    r.push_back (0xF7);
    r.resize (length, 0xF7);
    return r;
}

// owner and out are declared before update, so both exist when the update is built from their
// addresses and outlive it.
struct Exchange : ::testing::Test
{
    CommandLog owner;
    SentLog out;
    FirmwareUpdate update { &owner, &out };

    void reply (const Bytes& b) { update.firmwareMessage ((int) b.size(), b.data()); }

    /** Loads the file and answers every request well until the state is reached. */
    void driveTo (const Bytes& file, int packetSize, int state)
    {
        files.push_back (std::make_unique<TempFirmwareFile> (file));
        update.loadFirmwareFile (files.back()->path());
        for (int step = 0; step < 10000 && update.getUpdatingState() != state; ++step)
        {
            // An empty log means the update sent nothing to answer, and the drive stops.
            ASSERT_FALSE (out.sent.empty());
            const auto command = out.sent.back()[2];
            if (command == 0x01)
                reply (startReply (packetSize));
            else if (command == 0x07)
                reply ({ 0xF0, 0x7E, 0x48, 0x07, 0x01, 0x02, 0xF7 });
            else
                reply (ack (command));
        }
        ASSERT_EQ (update.getUpdatingState(), state);
    }

    std::vector<std::unique_ptr<TempFirmwareFile>> files;
};

// Each byte splits into its high nibble first, e.g. 0xA5 into 10 and 5; the three nibbles 7, 15,
// 10 join to 0x7F, and the lone 10 is dropped.
TEST (FirmwareNibbles, SplitAndJoin)
{
    const Bytes bytes { 0x00, 0x7F, 0xA5, 0xFF };
    const auto nibbles = FirmwareUpdate::splitToNibbles (bytes.data(), bytes.size());
    EXPECT_EQ (nibbles, (std::vector<uint8_t> { 0, 0, 7, 15, 10, 5, 15, 15 }));
    EXPECT_EQ (FirmwareUpdate::nibblePairsToBytes (nibbles.data(), nibbles.size()), bytes);
    // An odd last nibble has no partner.
    EXPECT_EQ (FirmwareUpdate::nibblePairsToBytes (nibbles.data() + 2, 3), (Bytes { 0x7F }));
}

TEST_F (Exchange, SendsAPartAsFilledChecksummedPackets)
{
    const auto part = pattern (1000, 3);
    // A 1000-byte part in 128-byte packets needs 8 (7 × 128 = 896 falls short); the last request
    // so far selects part 0.
    driveTo (makeImage ({ { 0, part } }), 128, FirmwareUpdate::STATE_PART_SELECT);
    EXPECT_EQ (owner.take(), (std::vector<int> { FirmwareUpdate::CMD_FIRMWARE_UPDATE_STARTED }));
    EXPECT_EQ (out.sent.front(), (Bytes { 0x7E, 0x48, 0x01 }));
    EXPECT_EQ (out.sent.back(), (Bytes { 0x7E, 0x48, 0x7F, 0x00 }));
    EXPECT_EQ (update.getTotalPackets(), 8);

    reply (ack (0x7F));
    // 1000 bytes = 0x3E8, 8 packets, each most significant nibble first.
    EXPECT_EQ (out.sent.back(), (Bytes { 0x7E, 0x48, 0x02, 0, 0, 0, 0, 0, 3, 14, 8, 0, 0, 0, 0, 0, 0, 0, 8 }));

    reply (ack (0x02));
    std::vector<uint8_t> nibbles;
    for (int packet = 0; packet < 8; ++packet)
    {
        const auto& m = out.sent.back();
        // 262 bytes: 7E, 48, 04 and the packet index, 256 data nibbles, and two checksum nibbles
        // holding the 8-bit sum of the data nibbles, high then low.
        ASSERT_EQ (m.size(), 2u * 128 + 6);
        EXPECT_EQ (m[2], 0x04);
        EXPECT_EQ (m[3], packet);
        juce::uint8 sum = 0;
        for (size_t i = 4; i < 4 + 256; ++i)
            sum = (juce::uint8) (sum + m[i]);
        EXPECT_EQ (m[260], sum >> 4);
        EXPECT_EQ (m[261], sum & 0x0F);
        nibbles.insert (nibbles.end(), m.begin() + 4, m.begin() + 260);
        reply (ack (0x04));
        EXPECT_EQ (update.getSentPackets(), packet + 1);
        EXPECT_DOUBLE_EQ (update.getProgress(), (packet + 1) / 8.0);
    }
    // The eighth packet: 208 data nibbles and 48 of 0F.
    EXPECT_EQ (std::count (nibbles.begin() + 2000, nibbles.end(), 0x0F), 48);
    nibbles.resize (2000);
    EXPECT_EQ (FirmwareUpdate::nibblePairsToBytes (nibbles.data(), nibbles.size()), part);

    // After the eighth packet the part is closed and the update moves on to the next part.
    EXPECT_EQ (out.sent.back(), (Bytes { 0x7E, 0x48, 0x05, 0x7B }));
    EXPECT_EQ (update.getCurrentPart(), 1);
    const auto commands = owner.take();
    EXPECT_EQ (std::count (commands.begin(), commands.end(), (int) FirmwareUpdate::CMD_FIRMWARE_UPDATE_PROGRESS), 9);
}

// With 1-byte packets, 131 bytes make 131 packets; after 130 acks the last packet (number 130) is
// out, and 130 mod 128 gives index 2.
TEST_F (Exchange, PacketIndexTravelsModulo128)
{
    driveTo (makeImage ({ { 1, pattern (131, 9) } }), 1, FirmwareUpdate::STATE_DATA);
    for (int i = 0; i < 130; ++i)
        reply (ack (0x04));
    EXPECT_EQ (out.sent.back()[3], 2);
    reply (ack (0x04));
    EXPECT_EQ (out.sent.back(), (Bytes { 0x7E, 0x48, 0x05, 0x7B }));
}

// In each case one reply that does not fit must end the exchange: nothing more is sent, the state
// is idle, the reply timer is stopped and exactly one failure is posted.
TEST_F (Exchange, RepliesThatDoNotFitFailOnce)
{
    struct Case { const char* name; int state; Bytes reply; };
    const Case cases[] = {
        { "start reply of 38 bytes", 0, startReply (128, 38) },
        { "start reply of another command", 0, [] { auto r = startReply (128); r[3] = 2; return r; }() },
        { "packet size 0", 0, startReply (0) },
        { "part select rejected", 1, reject (0x7F) },
        { "part select answered without status", 1, { 0xF0, 0x7E, 0x48, 0xF7 } },
        { "part header rejected", 2, reject (0x02) },
        { "part header answered without status", 2, { 0xF0, 0x7E, 0x48, 0x02 } },
        { "part end rejected", 4, reject (0x05) },
        { "finish answered with another command", 5, ack (0x02) },
        { "finish answered with three bytes", 5, { 0xF0, 0x7E, 0x48 } },
        { "abort while starting", 0, abortMessage },
        { "abort during data", 3, abortMessage },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same update is reused, so each case resets it and clears the log before driving
        // again.
        update.reset();
        out.sent.clear();
        driveTo (makeImage ({ { 0, pattern (40, 1) } }), 16, c.state);
        // The start and progress posts made while driving are dropped, so only the failure
        // remains.
        owner.take();
        const auto sentBefore = out.sent.size();
        reply (c.reply);
        EXPECT_EQ (out.sent.size(), sentBefore);
        EXPECT_EQ (update.getUpdatingState(), FirmwareUpdate::STATE_IDLE);
        EXPECT_FALSE (update.isTimerRunning (FirmwareUpdate::replyTimerId));
        EXPECT_EQ (owner.take(), (std::vector<int> { FirmwareUpdate::CMD_TRANSFER_FAILED }));
    }
}

TEST_F (Exchange, AbortWhileIdleStillFails)
{
    // Even with no exchange running, an abort posts a failure and sends nothing.
    reply (abortMessage);
    EXPECT_EQ (owner.take(), (std::vector<int> { FirmwareUpdate::CMD_TRANSFER_FAILED }));
    EXPECT_TRUE (out.sent.empty());
}

TEST_F (Exchange, FinishWaitsWhileTheUnitWorksAndRepeatsDone)
{
    driveTo (makeImage ({ { 2, pattern (10, 4) } }), 16, FirmwareUpdate::STATE_FINISH);
    owner.take();
    const auto sentBefore = out.sent.size();
    // A 0x03 reply in the finish state sends nothing and keeps the state, so the update keeps
    // waiting.
    reply ({ 0xF0, 0x7E, 0x48, 0x03, 0xF7 });
    EXPECT_EQ (out.sent.size(), sentBefore);
    EXPECT_EQ (update.getUpdatingState(), FirmwareUpdate::STATE_FINISH);

    reply ({ 0xF0, 0x7E, 0x48, 0x07, 0x05, 0xF7 });
    EXPECT_EQ (out.sent.back(), (Bytes { 0x7E, 0x48, 0x09 }));
    EXPECT_EQ (update.getUpdatingState(), FirmwareUpdate::STATE_DONE);
    EXPECT_FALSE (update.isTimerRunning (FirmwareUpdate::replyTimerId));
    EXPECT_EQ (owner.take(), (std::vector<int> { FirmwareUpdate::CMD_TRANSFER_FINISHED }));

    // Each later ack of 0x09 posts the finish again and starts the reply timer again.
    reply (ack (0x09));
    EXPECT_EQ (owner.take(), (std::vector<int> { FirmwareUpdate::CMD_TRANSFER_FINISHED }));
    EXPECT_TRUE (update.isTimerRunning (FirmwareUpdate::replyTimerId));
}

TEST_F (Exchange, ReplyTimerPeriods)
{
    struct Case { int state; int quietTicks; int outcome; int resends; };
    const Case cases[] = {
        { 0, 3, FirmwareUpdate::CMD_TRANSFER_FAILED, 3 },   // the start request goes four times
        { 1, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT, 0 },
        { 2, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT, 0 },
        { 3, 0, FirmwareUpdate::CMD_TRANSFER_FAILED, 0 },   // no reply to a data packet
        { 4, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT, 0 },
        { 5, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        update.reset();
        out.sent.clear();
        driveTo (makeImage ({ { 0, pattern (40, 1) } }), 16, c.state);
        owner.take();
        ASSERT_TRUE (update.isTimerRunning (FirmwareUpdate::replyTimerId));
        const auto sentBefore = out.sent.size();

        // quietTicks ticks leave the state as it is; only the start state resends its request on
        // each tick, three times here.
        for (int i = 0; i < c.quietTicks; ++i)
            update.timerCallback (FirmwareUpdate::replyTimerId);
        EXPECT_EQ (update.getUpdatingState(), c.state);
        EXPECT_TRUE (owner.take().empty());
        EXPECT_EQ (out.sent.size(), sentBefore + (size_t) c.resends);

        // One more tick ends the exchange: the start state and the data state post a failure, the
        // other states a timeout.
        update.timerCallback (FirmwareUpdate::replyTimerId);
        EXPECT_EQ (update.getUpdatingState(), FirmwareUpdate::STATE_IDLE);
        EXPECT_FALSE (update.isTimerRunning (FirmwareUpdate::replyTimerId));
        EXPECT_EQ (owner.take(), (std::vector<int> { c.outcome }));

        // A late reply finds the exchange over: nothing more is sent or posted.
        update.timerCallback (FirmwareUpdate::replyTimerId);
        reply (ack (0x04));
        EXPECT_EQ (out.sent.size(), sentBefore + (size_t) c.resends);
        EXPECT_TRUE (owner.take().empty());
    }
}

TEST_F (Exchange, AReplyRestartsTheQuietCount)
{
    driveTo (makeImage ({ { 0, pattern (40, 1) } }), 16, FirmwareUpdate::STATE_FINISH);
    for (int i = 0; i < 3; ++i)
        update.timerCallback (FirmwareUpdate::replyTimerId);
    // Any reply starts the count again, so three more quiet ticks still leave the state as it is
    // and only the seventh tick in total ends it.
    reply ({ 0xF0, 0x7E, 0x48, 0x03, 0xF7 });
    for (int i = 0; i < 3; ++i)
        update.timerCallback (FirmwareUpdate::replyTimerId);
    EXPECT_EQ (update.getUpdatingState(), FirmwareUpdate::STATE_FINISH);
    update.timerCallback (FirmwareUpdate::replyTimerId);
    EXPECT_EQ (update.getUpdatingState(), FirmwareUpdate::STATE_IDLE);
}

TEST_F (Exchange, FilesNotForThisUnitSendNothing)
{
    auto image = makeImage ({ { 0, pattern (64, 2) }, { 16, pattern (20, 5) } });
    auto beyondEnd = image;
    // The first table entry holds part 0; at 85 bytes it reaches past the 164-byte image, and the
    // checksum over byte 48 to the end is written again at byte 14, so only the length is wrong.
    put32 (beyondEnd, 52, 85);  // part 0 runs one byte past the image; the checksum is fixed up below
    juce::uint8 sum = 0;
    for (size_t i = 48; i < beyondEnd.size(); ++i)
        sum = (juce::uint8) (sum + beyondEnd[i]);
    beyondEnd[14] = sum;
    auto checksumOff = image;
    checksumOff[14] = (juce::uint8) (checksumOff[14] + 1);
    const auto goodContainer = makeContainer ({ { 0, pattern (64, 2) } });
    auto renamed = goodContainer;
    renamed[18] = 'X';  // "KTR-450" becomes "KTR-45X"

    struct Case { const char* name; Bytes file; };
    const Case cases[] = {
        { "image of another model", makeImage ({ { 0, pattern (64, 2) } }, "KTR-451") },
        { "container of another model", renamed },
        { "image part beyond its end", beyondEnd },
        { "image checksum off by one", checksumOff },
        { "container with no body", Bytes (goodContainer.begin(), goodContainer.begin() + 72) },
        { "empty file", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFirmwareFile file (c.file);
        update.loadFirmwareFile (file.path());
        EXPECT_EQ (owner.take(), (std::vector<int> { FirmwareUpdate::CMD_FIRMWARE_FILE_INCOMPATIBLE }));
        EXPECT_TRUE (out.sent.empty());
        EXPECT_EQ (update.getUpdatingState(), FirmwareUpdate::STATE_IDLE);
    }

    // A missing file and a relative path each post the same id, given here as a raw number, and
    // send nothing.
    update.loadFirmwareFile ("/nonexistent/firmware.bin");
    update.loadFirmwareFile ("relative.bin");
    EXPECT_EQ (owner.take(), (std::vector<int> { 248, 248 }));
    EXPECT_TRUE (out.sent.empty());

    // The same parts in a container of this unit are taken.
    TempFirmwareFile good (makeContainer ({ { 0, pattern (64, 2) }, { 17, pattern (20, 5) } }));
    update.loadFirmwareFile (good.path());
    EXPECT_EQ (owner.take(), (std::vector<int> { FirmwareUpdate::CMD_FIRMWARE_UPDATE_STARTED }));
    EXPECT_EQ (out.sent, (std::vector<Bytes> { { 0x7E, 0x48, 0x01 } }));
    EXPECT_EQ (update.getHeader().parts[FirmwareFileHeader::part16].length, 20u);
}
} // namespace
