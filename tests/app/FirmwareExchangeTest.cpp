// The firmware exchange end to end over the link: the editor's FirmwareUpdate against the
// virtual unit's update software, through the direct system-exclusive send and the parser's
// firmware report.

#include "app/FirmwareTestFiles.h"
#include "app/FirmwareUpdate.h"
#include "harness/Harness.h"
#include "link/LinkTestSupport.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "virtual_unit/UnitUpdateSoftware.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace firmware_test;
using virtual_unit::UnitUpdateSoftware;
using Action = UnitUpdateSoftware::Action;

// Records every command id that FirmwareUpdate posts to its owner component, so tests can check
// the order and count of the outcomes.
struct CommandLog : juce::Component
{
    void handleCommandMessage (int id) override { ids.push_back (id); }
    int count (int id) const { return (int) std::count (ids.begin(), ids.end(), id); }
    // True once any of the three terminal commands (finished, failed, timeout) has been posted;
    // runUntil polls this to learn that the exchange is over.
    bool ended() const
    {
        return count (FirmwareUpdate::CMD_TRANSFER_FINISHED) + count (FirmwareUpdate::CMD_TRANSFER_FAILED)
               + count (FirmwareUpdate::CMD_TRANSFER_TIMEOUT) > 0;
    }
    std::vector<int> ids;
};

/** The data model's firmware path: messages out through the direct send, replies in to the
    exchange. */
struct FirmwareRelay : DataListener
{
    void firmwareMessage (int length, const uint8_t* bytes, int direction) override
    {
        // Direction 1 is editor-to-unit traffic, sent as raw system exclusive; direction 0 is a
        // reply from the unit, handed to the exchange only while one is attached.
        if (direction == 1)
            SendMsgHander::getInstance()->sendRawSysEx (juce::Array<juce::uint8> (bytes, length), length);
        else if (direction == 0 && target != nullptr)
            target->firmwareMessage (length, bytes);
    }
    FirmwareUpdate* target = nullptr;
};

struct UnitExchange : ::testing::Test
{
    link_test::LinkRig rig;
    // One update software for the whole fixture, so its received counts add up across the cases of
    // a test.
    UnitUpdateSoftware unitSoftware { rig.unit, 16 };
    FirmwareRelay relay;
    CommandLog owner;
    std::unique_ptr<FirmwareUpdate> update;
    std::unique_ptr<TempFirmwareFile> file;

    // The receiver singleton is recreated before the relay registers, so each test starts with a
    // listener list holding only this relay; the target is set before connecting so that no reply
    // arriving during the connection is dropped.
    void SetUp() override
    {
        ReceivedMsgHandle::deleteInstance();
        ReceivedMsgHandle::getInstance()->addListener (&relay);
        update = std::make_unique<FirmwareUpdate> (&owner, &relay);
        relay.target = update.get();
        ASSERT_TRUE (rig.connect());
    }

    // The receiver goes first so no reply can reach the relay after the exchange it forwards to is
    // destroyed; the send singleton is deleted last so the next test gets a fresh one.
    void TearDown() override
    {
        ReceivedMsgHandle::deleteInstance();
        relay.target = nullptr;
        update.reset();
        SendMsgHander::deleteInstance();
    }

    /** Starts the update with the file and runs until the exchange ends or stands still in
        the given state. */
    void run (const Bytes& bytes, const Bytes& image, int waitState = -1)
    {
        // Kept as a member so the temporary file outlives loadFirmwareFile and the whole exchange
        // that reads it.
        file = std::make_unique<TempFirmwareFile> (bytes);
        unitSoftware.setExpectedImage (image);
        update->loadFirmwareFile (file->path());
        // With the default of -1 the wait ends on any terminal command; otherwise it ends when the
        // exchange reaches the given state, which lets a test stop it mid-way.
        if (waitState < 0)
            EXPECT_TRUE (testing_support::runUntil ([&] { return owner.ended(); }, 10000));
        else
            EXPECT_TRUE (testing_support::runUntil ([&] { return update->getUpdatingState() == waitState; }, 10000));
    }

    // Drives the reply timer by hand, one call per period, instead of waiting for real timer
    // periods; the short run afterwards lets any messages the callbacks sent be delivered.
    void tick (int count)
    {
        for (int i = 0; i < count; ++i)
            update->timerCallback (FirmwareUpdate::replyTimerId);
        testing_support::runFor (20);
    }
};

// Keys are part numbers. At 16 bytes a packet these sizes give 63, 19, 5 and 132 packets.
const std::map<int, Bytes> fullParts { { 0, pattern (1000, 1) }, { 1, pattern (300, 2) }, { 2, pattern (77, 3) },
                                       { 16, pattern (2100, 4) } };

TEST_F (UnitExchange, GreetingNamesTheUpdateSoftware)
{
    // Right after connecting, before any update, the unit reports software state 0 and the rig is
    // idle.
    EXPECT_EQ (rig.unit.getState ("softwareState"), (Bytes { 0 }));
    EXPECT_EQ (rig.state(), FSM_IDLE);
}

TEST_F (UnitExchange, UpdatesEveryPart)
{
    struct Case { const char* name; std::map<int, Bytes> parts; bool container; int stillWorking; };
    const Case cases[] = {
        { "image", fullParts, false, 0 },
        { "container", fullParts, true, 2 },
        { "empty parts between", { { 1, pattern (90, 5) }, { 16, pattern (33, 6) } }, false, 0 },
        { "only part 2", { { 2, pattern (17, 7) } }, true, 0 },
        { "no data at all", {}, false, 1 },
    };
    // Each case resets the exchange and sets the unit back to software state 0, but the fixture's
    // update software is reused, so its data count at the end covers all five cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        owner.ids.clear();
        update->reset();
        rig.unit.setSoftwareState (0);
        // The number of still-working replies the unit sends before its final answer; 0, 1 or 2
        // depending on the case.
        unitSoftware.setStillWorkingReplies (c.stillWorking);

        const auto image = makeImage (c.parts);
        // The container case sends a container file while the unit still expects the rebuilt
        // image, so both inputs must lead to identical parts.
        run (c.container ? makeContainer (c.parts) : image, image);

        EXPECT_EQ (owner.ids.back(), FirmwareUpdate::CMD_TRANSFER_FINISHED);
        EXPECT_EQ (owner.count (FirmwareUpdate::CMD_TRANSFER_FAILED), 0);
        EXPECT_TRUE (unitSoftware.finished());
        // A successful update leaves the unit reporting software state 1.
        EXPECT_EQ (rig.unit.getState ("softwareState"), (Bytes { 1 }));
        EXPECT_EQ (unitSoftware.parts().size(), c.parts.size());
        EXPECT_TRUE (unitSoftware.partsMatchImage());
        EXPECT_EQ (unitSoftware.faults(), std::vector<std::string>());
        // An empty file sends no packets at all, yet still ends with the finished command.
        EXPECT_EQ (update->getSentPackets(), c.parts.empty() ? 0 : update->getTotalPackets());
    }
    // 63 + 19 + 5 + 132 packets of 16 bytes; indices wrap after 127.
    EXPECT_EQ (unitSoftware.received (UnitUpdateSoftware::data), 63 + 19 + 5 + 132 + 63 + 19 + 5 + 132 + 6 + 3 + 2);
}

TEST_F (UnitExchange, EmptyPartInTheMiddleGetsASelectButNoHeader)
{
    const auto image = makeImage ({ { 0, pattern (40, 1) }, { 2, pattern (20, 2) }, { 16, pattern (10, 3) } });
    run (image, image);

    // Builds the expected part header: command 0x02, then the length and the packet count as eight
    // 4-bit nibbles each, most significant first; 40 bytes gives 0,0,0,0,0,0,2,8.
    const auto header = [] (juce::uint32 length, juce::uint32 packets) {
        Bytes m { 0x7E, 0x48, 0x02 };
        for (auto value : { length, packets })
            for (int shift = 28; shift >= 0; shift -= 4)
                m.push_back ((juce::uint8) ((value >> shift) & 0x0F));
        return m;
    };
    const Bytes partEnd { 0x7E, 0x48, 0x05, 0x7B };
    // 40, 20 and 10 bytes at 16 bytes a packet give 3, 2 and 1 packets.
    const std::vector<Bytes> expected {
        { 0x7E, 0x48, 0x01 },
        { 0x7E, 0x48, 0x7F, 0x00 }, header (40, 3), partEnd,
        { 0x7E, 0x48, 0x7F, 0x01 }, header (20, 2), partEnd,   // part 1 is empty: part 2's header
        { 0x7E, 0x48, 0x7F, 0x10 }, header (10, 1), partEnd,
        { 0x7E, 0x48, 0x07 },
        { 0x7E, 0x48, 0x09 },
    };
    EXPECT_EQ (unitSoftware.controlMessages(), expected);
    // Command bytes in arrival order: 0x01 start, 0x7F part select, 0x02 header, 0x04 one per data
    // packet, 0x05 part end, then 0x07 and the final 0x09.
    EXPECT_EQ (unitSoftware.commandLog(), (std::vector<std::uint8_t> { 0x01, 0x7F, 0x02, 0x04, 0x04, 0x04, 0x05, 0x7F, 0x02, 0x04,
                                                                       0x04, 0x05, 0x7F, 0x02, 0x04, 0x05, 0x07, 0x09 }));
    // A progress report per acknowledged header and per data reply: 1 + 3, 1 + 2, 1 + 1.
    std::vector<int> posted { FirmwareUpdate::CMD_FIRMWARE_UPDATE_STARTED };
    posted.insert (posted.end(), 9, FirmwareUpdate::CMD_FIRMWARE_UPDATE_PROGRESS);
    posted.push_back (FirmwareUpdate::CMD_TRANSFER_FINISHED);
    EXPECT_EQ (owner.ids, posted);
    EXPECT_TRUE (unitSoftware.partsMatchImage());
    EXPECT_EQ (unitSoftware.faults(), std::vector<std::string>());
}

TEST_F (UnitExchange, RejectedPacketGoesAgain)
{
    // The fourth data message is rejected twice before being accepted.
    unitSoftware.script (UnitUpdateSoftware::data, 4, Action::reject, 2);
    const auto image = makeImage ({ { 0, pattern (200, 8) } });
    run (image, image);

    EXPECT_EQ (owner.ids.back(), FirmwareUpdate::CMD_TRANSFER_FINISHED);
    EXPECT_TRUE (unitSoftware.partsMatchImage());
    const auto indices = unitSoftware.dataIndices();
    // 200 bytes gives 13 packets, plus the two resends.
    ASSERT_EQ (indices.size(), 13u + 2);
    // Indices start at 0, so the fourth packet has index 3; it appears three times, once for each
    // rejection and once for the accepted send, before index 4 follows.
    EXPECT_EQ (std::vector<int> (indices.begin() + 2, indices.begin() + 7), (std::vector<int> { 2, 3, 3, 3, 4 }));
    // The resent packet is byte for byte the one first rejected.
    EXPECT_EQ (unitSoftware.dataMessages()[3], unitSoftware.dataMessages()[5]);
}

TEST_F (UnitExchange, Failures)
{
    struct Case
    {
        const char* name;
        std::function<void (UnitUpdateSoftware&)> script;
        int partSelects;   // part selects the unit received before the end
        int dataPackets;   // data packets the unit received
    };
    // A part-select abort at the second select, or a rejected part end, still lets all 63 packets
    // of part 0 reach the unit first; a rejected header stops before any data is sent.
    const Case cases[] = {
        { "three rejections in a row", [] (auto& u) { u.script (UnitUpdateSoftware::data, 2, Action::reject, 3); }, 1, 5 },
        { "abort during data", [] (auto& u) { u.script (UnitUpdateSoftware::data, 3, Action::abort); }, 1, 3 },
        { "abort at a part select", [] (auto& u) { u.script (UnitUpdateSoftware::partSelect, 2, Action::abort); }, 2, 63 },
        { "part header rejected", [] (auto& u) { u.script (UnitUpdateSoftware::partHeader, 1, Action::reject); }, 1, 0 },
        { "part end rejected", [] (auto& u) { u.script (UnitUpdateSoftware::partEnd, 1, Action::reject); }, 1, 63 },
        { "short start reply", [] (auto& u) { u.setStartReplyLength (38); }, 0, 0 },
        { "packet size 0", [] (auto& u) { u.setPacketSize (0); }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh update software per case, so its counts and script start at zero.
        UnitUpdateSoftware software (rig.unit, 16);
        c.script (software);
        owner.ids.clear();
        update->reset();
        const auto image = makeImage (fullParts);
        file = std::make_unique<TempFirmwareFile> (image);
        update->loadFirmwareFile (file->path());
        ASSERT_TRUE (testing_support::runUntil ([&] { return owner.ended(); }, 10000));
        // Extra time after the end lets any late traffic arrive, so the counts below cover
        // everything the exchange still sent and a second failure would show.
        testing_support::runFor (50);

        EXPECT_EQ (owner.ids.back(), FirmwareUpdate::CMD_TRANSFER_FAILED);
        EXPECT_EQ (owner.count (FirmwareUpdate::CMD_TRANSFER_FAILED), 1);
        EXPECT_EQ (update->getUpdatingState(), FirmwareUpdate::STATE_IDLE);
        EXPECT_EQ (software.received (UnitUpdateSoftware::partSelect), c.partSelects);
        EXPECT_EQ (software.received (UnitUpdateSoftware::data), c.dataPackets);
        EXPECT_EQ (software.received (UnitUpdateSoftware::finalMessage), 0);
        EXPECT_FALSE (software.finished());
    }
}

TEST_F (UnitExchange, SilenceInEachState)
{
    struct Case
    {
        const char* name;
        UnitUpdateSoftware::Command command;
        Action action;
        int state;        // where the exchange stands still
        int quietTicks;   // timer periods that pass without an outcome
        int outcome;
    };
    // A stalled start, data packet or dropped unit fails; a stall in the other states times out.
    // Data and drop-off end on the first timer tick, the others after three quiet ticks plus one.
    const Case cases[] = {
        { "start", UnitUpdateSoftware::start, Action::stall, 0, 3, FirmwareUpdate::CMD_TRANSFER_FAILED },
        { "part select", UnitUpdateSoftware::partSelect, Action::stall, 1, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT },
        { "part header", UnitUpdateSoftware::partHeader, Action::stall, 2, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT },
        { "data", UnitUpdateSoftware::data, Action::stall, 3, 0, FirmwareUpdate::CMD_TRANSFER_FAILED },
        { "part end", UnitUpdateSoftware::partEnd, Action::stall, 4, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT },
        { "finish", UnitUpdateSoftware::finish, Action::stall, 5, 3, FirmwareUpdate::CMD_TRANSFER_TIMEOUT },
        { "unit drops off mid-way", UnitUpdateSoftware::data, Action::dropOff, 3, 0, FirmwareUpdate::CMD_TRANSFER_FAILED },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts connected again, since the drop-off case and the late reply below
        // change the connection.
        rig.unit.setConnected (true);
        UnitUpdateSoftware software (rig.unit, 64);
        // For data the unit stops answering only at the seventh packet, so the exchange is well
        // inside the data state; in the other states it stops at the first message. The count of
        // 100 keeps it silent from then on.
        const int first = c.command == UnitUpdateSoftware::data ? 7 : 1;
        software.script (c.command, first, c.action, 100);
        owner.ids.clear();
        update->reset();
        const auto image = makeImage (fullParts);
        run (image, image, c.state);
        // The exchange stands still once the unit has the message it does not answer.
        ASSERT_TRUE (testing_support::runUntil ([&] { return software.received (c.command) >= first; }, 10000));
        const auto sentBefore = rig.unit.editorTraffic().size();

        tick (c.quietTicks);
        EXPECT_EQ (update->getUpdatingState(), c.state);
        // No terminal command may be posted during the quiet ticks.
        EXPECT_TRUE (owner.ids.size() == 0 || ! owner.ended());

        tick (1);
        EXPECT_EQ (update->getUpdatingState(), FirmwareUpdate::STATE_IDLE);
        EXPECT_EQ (owner.ids.back(), c.outcome);
        // Once the exchange gives up, the reply timer must be stopped so nothing fires later.
        EXPECT_FALSE (update->isTimerRunning (FirmwareUpdate::replyTimerId));

        // A reply that comes late sends nothing more.
        rig.unit.setConnected (true);
        // A positive reply to the command that went unanswered, arriving after the exchange ended.
        rig.unit.sendRaw (UnitUpdateSoftware::reply (c.command, 0x7F));
        ASSERT_TRUE (testing_support::runUntil ([&] { return rig.unit.isIdle(); }, 10000));
        tick (1);
        const auto traffic = rig.unit.editorTraffic();
        // Only the stalled start case counts three more editor messages after the late reply;
        // every other state must send none.
        const auto resent = c.state == 0 ? 3u : 0u;
        EXPECT_EQ (traffic.size(), sentBefore + resent);
        EXPECT_EQ (owner.count (c.outcome), 1);
    }
}
} // namespace
