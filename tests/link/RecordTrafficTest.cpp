// Records end to end: the outgoing messages as they reach the virtual unit, the unit's
// answers and reports through the record parser, and the merge of queued edits.
#include "link/LinkTestSupport.h"
#include "link/ReceivedMsgHandle.h"
#include "link/RecordingDataListener.h"
#include "link/SendMsgHander.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

using namespace link_test;
using namespace record_test;

namespace
{
// Copies into the juce::Array form the sender calls take.
juce::Array<juce::uint8> toArray (const Bytes& b)
{
    return juce::Array<juce::uint8> (b.data(), (int) b.size());
}

// A record of type 7E7E with an empty payload, which settle sends as an end marker.
const Bytes marker = hex ("7E 7E 00 00");

struct RecordTraffic : ::testing::Test
{
    void SetUp() override
    {
        // The rig made a fresh packet layer: the parser registers with it anew.
        ReceivedMsgHandle::deleteInstance();
        ReceivedMsgHandle::getInstance()->addListener (&recorder);
        // Connects the unit's handlers to records, so requests are answered from that state and
        // writes change it.
        virtual_unit::plugRecords (rig.unit, records);
        ASSERT_TRUE (rig.connect());
        // Waits until connecting has produced at least three recorder lines, then settles so each
        // test starts with an empty log and cleared unit logs.
        ASSERT_TRUE (LinkRig::waitFor ([this] { return recorder.lines().size() >= 3; }));
        settle();
        rig.unit.clearLogs();
    }

    void TearDown() override
    {
        // Close the input first: no delivery may run into the parser while it goes.
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        // The sender and the parser go too, so the next test builds them against its own rig.
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
    }

    /** Waits until everything the unit sent so far has been parsed, then returns the calls
        since the last settle. */
    std::vector<std::string> settle()
    {
        // Relies on the unit's messages being parsed in order: once the marker's summary is the
        // last line, everything sent before it has been handled. The marker's line is left out of
        // the result, and the log is read and emptied while holding the recorder's mutex.
        rig.unit.sendMessage (marker);
        const std::string end = "messageParsed 4 -1 -2 [7E7E,] 0";
        EXPECT_TRUE (LinkRig::waitFor ([&] { auto l = recorder.lines(); return ! l.empty() && l.back() == end; }));
        const std::lock_guard<std::mutex> l (recorder.mutex);
        std::vector<std::string> calls (log.begin(), log.end() - 1);
        log.clear();
        return calls;
    }

    /** Pumps the queue out and returns what the unit received, with the packet type. */
    std::vector<vu::Message> sent()
    {
        // The unit logs are cleared afterwards, so each call returns only what this pump
        // delivered.
        rig.pumpAll();
        auto m = rig.unit.receivedMessages();
        rig.unit.clearLogs();
        return m;
    }

    // The unit's handlers use the records and the parser the recorder: both outlive the rig.
    virtual_unit::UnitRecords records;
    std::vector<std::string> log;
    Recorder recorder { log };
    // Members are destroyed in reverse order, so the rig goes first while records and the recorder
    // are still alive.
    LinkRig rig;
};

// One outgoing call, the packet type the unit must see it with (0x11 for the requests and 0x12 for
// the writes in the table below), and the record bytes it must carry.
struct SendCase
{
    const char* name;
    std::function<void (SendMsgHander&)> op;
    uint8_t packType;
    const char* bytes;
    bool merges = false;   // a second copy queued behind it replaces it
};
} // namespace

TEST_F (RecordTraffic, EveryOutgoingMessageReachesTheUnitByteForByte)
{
    const auto setting = toArray (hex ("06 00 04 00 00 00 50 00"));
    // requestFootswitch (2) sends a 46-byte payload (2E 00): 02 00, eighteen zeros and 26 FF.
    // sendRecords past the array reads 8 bytes from a 6-byte array, and the missing two go out as
    // zeros. savePatch pads "Hello" to a 16-byte name, so the length is 4 + 16 = 20 (14 00). In
    // the patch sends, the leading address record carries the patch number in byte 6 (0C for 12)
    // and the fourth argument in byte 4.
    const SendCase cases[] = {
        { "requestStatus", [] (auto& s) { s.requestStatus(); }, 0x11, "02 20 00 00" },
        { "requestGlobalData", [] (auto& s) { s.requestGlobalData(); }, 0x11, "06 10 00 00" },
        { "requestTempo", [] (auto& s) { s.requestTempo(); }, 0x11, "16 10 00 00" },
        { "requestDrumPlay", [] (auto& s) { s.requestDrumPlay(); }, 0x11, "00 10 06 00 00*6" },
        { "requestFootswitch", [] (auto& s) { s.requestFootswitch (2); }, 0x11, "0E 10 2E 00 02 00 00*18 FF*26" },
        { "requestUserIrInfo", [] (auto& s) { s.requestUserIrInfo (14); }, 0x11, "09 10 18 00 0E 00 01 00 00*20" },
        { "requestCloneInfo", [] (auto& s) { s.requestCloneInfo (9); }, 0x11, "12 10 18 00 09 00 01 00 00*20" },
        { "requestEditBuffer", [] (auto& s) { s.requestEditBuffer (5); }, 0x11, "00 00 04 00 00 00 05 00 01 00 04 00 FF FF 05 00" },
        { "requestPatch", [] (auto& s) { s.requestPatch (5); }, 0x11, "00 00 04 00 01 00 05 00 01 00 04 00 05 00 05 00" },
        { "requestStyleName", [] (auto& s) { s.requestStyleName (19); }, 0x11, "0A 00 14 00 13 00 00*18" },
        { "sendPatchRecords", [&] (auto& s) { s.sendPatchRecords (setting, 8, 12, 1); }, 0x12,
          "00 00 04 00 01 00 0C 00 06 00 04 00 00 00 50 00" },
        { "sendPatchRecordsMerged", [&] (auto& s) { s.sendPatchRecordsMerged (setting, 8, 12, 0, 2); }, 0x12,
          "00 00 04 00 00 00 0C 00 06 00 04 00 00 00 50 00", true },
        { "sendRecords", [] (auto& s) { s.sendRecords (toArray (hex ("08 10 04 00 01 00 EC FF")), 8, 2); }, 0x12,
          "08 10 04 00 01 00 EC FF", true },
        { "sendRecords past the array", [] (auto& s) { s.sendRecords (toArray (hex ("08 10 04 00 01 00")), 8, 0); }, 0x12,
          "08 10 04 00 01 00 00 00" },
        { "uploadPatch", [] (auto& s) { s.uploadPatch (toArray (hex ("02 00 58 00 03 00 00*86")), 92, 3); }, 0x12,
          "00 00 04 00 01 00 03 00 01 00 04 00 03 00 03 00 02 00 58 00 03 00 00*86" },
        { "savePatch", [] (auto& s) { s.savePatch (7, "Hello"); }, 0x12, "03 20 14 00 07 00 00 00 48 65 6C 6C 6F 00*11" },
    };

    auto& sender = *SendMsgHander::getInstance();
    for (auto& c : cases)
    {
        c.op (sender);
        const auto got = sent();
        // Exactly one message per call.
        ASSERT_EQ (got.size(), 1u) << c.name;
        EXPECT_EQ ((int) got[0].packetType, (int) c.packType) << c.name;
        EXPECT_EQ (toHex (got[0].bytes), toHex (hex (c.bytes))) << c.name;

        // The merge id, by its effect: behind an older entry, a second copy replaces the
        // first only when the message carries a non-zero id.
        sender.requestStatus();
        c.op (sender);
        c.op (sender);
        // Two entries, the status request plus one copy, when the second copy replaced the first;
        // otherwise all three remain.
        EXPECT_EQ (rig.packets().getQueueSize(), c.merges ? 2 : 3) << c.name;
        // Drains the queue before the next case.
        sent();
    }
    // No case produced a packet the unit could not parse.
    EXPECT_EQ (rig.unit.malformedPackets(), 0);
}

TEST_F (RecordTraffic, DirectSendsBypassTheQueue)
{
    auto& sender = *SendMsgHander::getInstance();
    // The raw SysEx goes out with only F0 and F7 added and never enters the queue, and so do the
    // two packets from softwareJump.
    sender.sendRawSysEx (toArray (hex ("7E 48 01 02")), 4);
    sender.softwareJump();
    EXPECT_EQ (rig.packets().getQueueSize(), 0);
    ASSERT_TRUE (LinkRig::waitFor ([&] { return rig.unit.editorTraffic().size() >= 3; }));
    const auto traffic = rig.unit.editorTraffic();
    EXPECT_EQ (toHex (traffic[0]), toHex (hex ("F0 7E 48 01 02 F7")));
    EXPECT_EQ (toHex (traffic[1]), toHex (hex ("F0 21 25 7E 54 4B 2D 37 12 04 00 00 00 00 00 02 00 00 00 00 00 F7")));
    EXPECT_EQ (toHex (traffic[2]), toHex (hex ("F0 21 25 7E 54 4B 2D 37 12 12 00 20 00 F7")));

    // Closed link: nothing reaches the unit.
    sender.closeDevice();
    EXPECT_EQ (rig.state(), FSM_CLOSED);
    rig.unit.clearLogs();
    sender.softwareJump();
    sender.sendRawSysEx (toArray (hex ("7E 48 01 02")), 4);
    // Gives any stray delivery time to reach the unit before the check.
    juce::Thread::sleep (50);
    EXPECT_TRUE (rig.unit.editorTraffic().empty());
}

TEST_F (RecordTraffic, QueuedEditsMergeOnlyWithTheSameTarget)
{
    auto& sender = *SendMsgHander::getInstance();
    const auto volume = [] (int v) { return toArray ({ 0x06, 0, 4, 0, 0, 0, (uint8_t) v, 0 }); };
    const auto loopSend = [] (int v) { return toArray ({ 0x06, 0, 4, 0, 3, 0, (uint8_t) v, 0 }); };

    // The pump is held: nothing runs the message loop while the edits are queued.
    sender.requestStatus();   // the oldest entry, never merged
    // volume and loopSend differ only in payload byte 4 (parameter 0 against 3), and that keeps
    // them apart.
    sender.sendPatchRecordsMerged (volume (70), 8, 5, 0, 2);
    sender.sendPatchRecordsMerged (loopSend (30), 8, 5, 0, 2);
    sender.sendRecords (toArray (hex ("08 10 04 00 01 00 FB FF")), 8, 2);               // input level
    sender.sendRecords (toArray (hex ("01 10 04 00 01 00 28 00")), 8, 2);               // drum level
    sender.sendRecords (toArray (hex ("05 10 08 00 02 00 00 00 00 00 80 3F")), 12, 2);  // EQ value 2
    sender.sendPatchRecordsMerged (volume (71), 8, 6, 1, 2);                            // another patch
    // Six edits behind requestStatus, all with merge id 2, and none replaced another: seven
    // entries.
    EXPECT_EQ (rig.packets().getQueueSize(), 7);

    auto got = sent();
    ASSERT_EQ (got.size(), 7u);
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        // Parameter n lands at header offset 4 + 2n, so volume (0) is at 4 and loop send (3) at
        // 10.
        EXPECT_EQ (virtual_unit::get16 (records.editBuffer.payload (virtual_unit::UnitPatch::header) + 4), 70);
        EXPECT_EQ (virtual_unit::get16 (records.editBuffer.payload (virtual_unit::UnitPatch::header) + 10), 30);
        // The fourth argument 1 aimed the last edit at stored patch 6 instead of the edit buffer.
        EXPECT_EQ (virtual_unit::get16 (records.stored[6].payload (virtual_unit::UnitPatch::header) + 4), 71);
        // FB FF read as a signed 16-bit value is -5.
        EXPECT_EQ ((int16_t) virtual_unit::get16 (records.systemSettings.data() + 6), -5);
    }

    // The same target twice: only the newer one goes out.
    sender.requestStatus();
    sender.sendPatchRecordsMerged (volume (60), 8, 5, 0, 2);
    sender.sendPatchRecordsMerged (volume (61), 8, 5, 0, 2);
    got = sent();
    ASSERT_EQ (got.size(), 2u);
    // 3D is 61: the edit with 60 was replaced, and the status request stayed first.
    EXPECT_EQ (toHex (got[1].bytes), toHex (hex ("00 00 04 00 00 00 05 00 06 00 04 00 00 00 3D 00")));
}

// Each step settles separately, so calls holds only the reaction to that step, starting with the
// sendProgress line for what was sent.
TEST_F (RecordTraffic, UnitAnswersAndReportsReachTheListener)
{
    auto& sender = *SendMsgHander::getInstance();

    // A patch read: address, header, chain, modules, assignments, then one summary.
    sender.requestPatch (5);
    rig.pumpAll();
    auto calls = settle();
    // Progress, 31 records (3 + 12 + 9 + 3 + 4 by the type list below) and the summary make 33
    // calls.
    ASSERT_EQ (calls.size(), 33u);
    // The patch request is 16 bytes.
    EXPECT_EQ (calls[0], "sendProgress 16 16");
    EXPECT_EQ (calls[1], call ("setPresetAddress", "00 00 04 00 01 00 05 00"));
    EXPECT_EQ (calls[2].substr (0, 31), "setPatchHeader 0200580005007800");
    std::string types = "0000,0002,0008,";
    for (int i = 0; i < 12; ++i) types += "0014,";
    for (int i = 0; i < 9; ++i) types += "000C,";
    for (int i = 0; i < 3; ++i) types += "0010,";
    for (int i = 0; i < 4; ++i) types += "000F,";
    // 1200 bytes for patch 5, with 1 from its address record.
    EXPECT_EQ (calls.back(), "messageParsed 1200 5 1 [" + types + "] 0");

    // A save is confirmed with the save record.
    sender.savePatch (12, "New");
    rig.pumpAll();
    calls = settle();
    ASSERT_EQ (calls.size(), 3u);
    // The save record is 4 header bytes plus a 20-byte payload: 24.
    EXPECT_EQ (calls[0], "sendProgress 24 24");
    EXPECT_EQ (calls[1], call ("patchSaved", "03 20 14 00 0C 00 00 00 4E 65 77 00*13"));

    // An upload is confirmed with the slot's state record.
    UserIrDataRecord ir;
    ir.slot = 4;
    ir.data[0] = 7;
    ir.checksum = 7;
    sender.sendRecords (recordBytes (ir), (int) sizeof (ir), 0);
    rig.pumpAll();
    calls = settle();
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0], "sendProgress 4124 4124");
    // The answer names slot 4, with 01 00 after it.
    EXPECT_EQ (calls[1], call ("setUserIrState", "0B 10 08 00 04 00 01 00 00 00 00 00"));

    // Changes made on the unit.
    virtual_unit::report (rig.unit, records.selectPatch (9));
    // The knob turn arrives as the address of patch 9 and a parameter value for module 8,
    // parameter 4, with 0.25 as the little-endian float 00 00 80 3E. Its summary carries 9 0.
    virtual_unit::report (rig.unit, records.turnKnob (8, 4, 0.25f));
    // The factory reset reports progress twice, 0 and then 64 (100).
    virtual_unit::report (rig.unit, records.factoryReset());
    calls = settle();
    EXPECT_EQ (calls, (std::vector<std::string> {
        call ("setSystemParam", "08 10 04 00 00 00 09 00"),
        "messageParsed 8 -1 -2 [1008,] 0",
        call ("setPresetAddress", "00 00 04 00 00 00 09 00"),
        call ("setParamValue", "05 00 0C 00 08 04 00 00 00 00 00 00 00 00 80 3E"),
        "messageParsed 24 9 0 [0000,0005,] 0",
        call ("factoryResetProgress", "05 20 04 00 00 00 00 00"),
        "messageParsed 8 -1 -2 [2005,] 0",
        call ("factoryResetProgress", "05 20 04 00 64 00 00 00"),
        "messageParsed 8 -1 -2 [2005,] 0" }));
}

// Malformed records are sent by the unit through the packet layer and checked against the listener
// calls they give. In address 198, the 0015 switch record that follows is neither called nor
// listed, and the summary carries 198 1.
TEST_F (RecordTraffic, MalformedAnswersFromTheUnit)
{
    struct Case { const char* name; const char* message; std::vector<std::string> calls; };
    const Case cases[] = {
        { "cut short", "00 00 04 00 01 00 11 00 05 00 0C 00 01 02",
          { call ("setPresetAddress", "00 00 04 00 01 00 11 00"), "messageParsed 14 17 1 [0000,] 0" } },
        { "short record", "05 00 04 00 01 02 00 00", { "messageParsed 8 -1 -2 [] 0" } },
        { "unknown type", "44 44 02 00 01 02", { "messageParsed 6 -1 -2 [4444,] 0" } },
        { "address 198", "00 00 04 00 01 00 C6 00 15 00 04 00 01 01 00 00",
          { call ("setPresetAddress", "00 00 04 00 01 00 C6 00"), "messageParsed 16 198 1 [0000,] 0" } },
    };
    for (auto& c : cases)
    {
        rig.unit.sendMessage (hex (c.message));
        EXPECT_EQ (settle(), c.calls) << c.name;
    }

    // A state answer cut short by the unit.
    records.setReplyFilter ([] (Bytes& m) { if (m.size() > 6) m.resize (6); });
    // The filter cuts replies longer than 6 bytes down to 6, so the tempo answer keeps its 4-byte
    // head and 2 payload bytes, and nothing is called or listed for it.
    SendMsgHander::getInstance()->requestTempo();
    rig.pumpAll();
    EXPECT_EQ (settle(), (std::vector<std::string> { "sendProgress 4 4", "messageParsed 6 -1 -2 [] 0" }));
}

// Each round reconnects, waits for one more complete patch message to be parsed, then closes while
// the unit keeps streaming. The close must return within a second and leave the link closed.
TEST_F (RecordTraffic, ClosingWhileTheUnitStreamsRecordsNeitherHangsNorCrashes)
{
    std::vector<Bytes> patch;
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        // The patch message is built while holding the records lock.
        patch.push_back (records.patchMessage (1, 5));
    }
    rig.unit.startStreaming (patch[0]);

    const std::string parsed = "messageParsed 1200 5 1";
    const auto countParsed = [&]
    {
        int n = 0;
        // rfind at position 0 tests for the prefix, so the type list and extra value of each
        // summary are ignored.
        for (auto& line : recorder.lines())
            n += line.rfind (parsed, 0) == 0 ? 1 : 0;
        return n;
    };

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        if (round > 0)
            rig.tick (26);
        ASSERT_TRUE (rig.connect());
        const int before = countParsed();
        ASSERT_TRUE (LinkRig::waitFor ([&] { return countParsed() > before; }));

        const auto start = juce::Time::getMillisecondCounter();
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
        EXPECT_EQ (rig.state(), FSM_CLOSED);
    }
    // Ends the stream once all rounds are done.
    rig.unit.stopStreaming();
}
