/*
 * Feeds byte strings straight into the ReceivedMsgHandle singleton's record parser and checks,
 * through a Recorder, which listener operations it calls. A message is a run of records, each a
 * little-endian 16-bit type (05 00 is listed as 0005), a 16-bit payload length and the payload.
 * The parser walks the records in order and hands each known record to its operation as a copy
 * cleaned by a per-type rule. It then ends with one messageParsed line holding the message size,
 * two numbers from the last address record taken (17 1 for 00 00 04 00 01 00 11 00, otherwise -1
 * -2), the listed types and the extra argument. The last test drives the system-reply, firmware
 * and progress entry points, with the singletons taken down after a hello record.
 */
#include "link/ReceivedMsgHandle.h"
#include "link/ZRMIDIDeviceManager.h"
#include "link/LinkTestSupport.h"
#include "link/RecordTestBytes.h"
#include "link/RecordingDataListener.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

using namespace record_test;

namespace
{
/** The parser with a recorder attached for the test's lifetime. */
struct ParserFixture : ::testing::Test
{
    // The parser is a singleton that outlives the fixture, so the recorder is removed in TearDown
    // before the fixture and its recorder go.
    void SetUp() override    { parser = ReceivedMsgHandle::getInstance(); parser->addListener (&recorder); }
    void TearDown() override { parser->removeListener (&recorder); }

    // extra is passed through to parseMessage and appears as the last number of the messageParsed
    // line.
    void parse (const Bytes& m, int extra = 0)
    {
        // An exact-size heap block, so that any read past the message is caught by the
        // address sanitizer.
        std::unique_ptr<uint8_t[]> block (new uint8_t[m.size()]);
        std::copy (m.begin(), m.end(), block.get());
        parser->parseMessage (block.get(), (int) m.size(), extra);
    }

    std::vector<std::string> log;
    Recorder recorder { log };
    ReceivedMsgHandle* parser = nullptr;
};

// One record of the decode table, written in the notation hex() reads.
struct Row
{
    const char* record;     // the record as received
    const char* op;         // the operation it reaches, or nullptr
    const char* passed;     // the record that operation gets
    const char* listed;     // its type in messageParsed, or nullptr when it is not listed
};
} // namespace

using RecordParser = ParserFixture;

// Expects exactly 41 registered decoders.
TEST_F (RecordParser, RegistersEveryDecoder)
{
    EXPECT_EQ (parser->getNumDecoders(), 41);
}

// All rows are joined into one message, so each record can be found only by walking the length
// fields, and the summary lists every type in order. The passed column shows the copy rule, such
// as bytes 6 and 7 zeroed in setParamValue, or FF FF FF FF becoming FF 0F 00 00 in setCtrlTarget.
TEST_F (RecordParser, DecodesEachRecordWithItsCopyRule)
{
    const Row rows[] = {
        { "00 00 04 00 01 00 11 00", "setPresetAddress", "00 00 04 00 01 00 11 00", "0000" },
        // Unused bytes are not carried.
        { "05 00 0C 00 02 03 AA BB 04 03 02 01 00 00 C0 3F", "setParamValue",
          "05 00 0C 00 02 03 00 00 04 03 02 01 00 00 C0 3F", "0005" },
        { "0F 00 08 00 02 55 77 77 FF FF FF FF", "setCtrlTarget", "0F 00 08 00 02 55 00 00 FF 0F 00 00", "000F" },
        { "02 00 58 00 FF FF 78 00 50 00 01 02 03 00 04 00 05 00 06 09 41 00*15 42 00*15 43 00*39",
          "setPatchHeader", "02 00 58 00 00 00 78 00 50 00 01 02 03 00 04 00 05 00 06 00 41 00*15 42 00*15 43 00*39", "0002" },
        { "01 00 04 00 05 00 05 00", nullptr, nullptr, "0001" },
        { "02 20 00 00", nullptr, nullptr, "2002" },
        { "16 10 04 00 00 00 01 09", "setTempo", "16 10 04 00 78 00 01 09", "1016" },
        // Longer than its type: the fixed length is read, the length field is passed on.
        { "0B 10 0A 00 01 00 01 00 02 00 00 00 EE EE", "setUserIrState", "0B 10 0A 00 01 00 01 00 02 00 00 00", "100B" },
        { "14 10 08 00 01 00 02 00 00 00 00 00", "setCloneState", "14 10 08 00 01 00 02 00 00 00 00 00", "1014" },
        { "12 10 18 00 03 00 01 00 04 00 00 00 43 00*15", "setCloneInfo", "12 10 18 00 03 00 01 00 04 00 00 00 43 00*15", "1012" },
        { "09 10 18 00 0E 00 01 00 04 00 00 00 49 00*15", "setUserIrInfo", "09 10 18 00 0E 00 01 00 04 00 00 00 49 00*15", "1009" },
        { "0C 10 14 00 02 00 99 99 58 00*15", "setUserIrName", "0C 10 14 00 02 00 00 00 58 00*15", "100C" },
        { "15 10 14 00 02 00 99 99 59 00*15", "setCloneName", "15 10 14 00 02 00 00 00 59 00*15", "1015" },
        { "07 10 4C 00 AB*76", "setSystemSettings", "07 10 4C 00 AB*56 00 AB 00 00 AB*12 00 00 AB AB", "1007" },
        { "0E 10 2E 00 01 00 01 01 46 00*15 07*26", "setFootswitch", "0E 10 2E 00 01 00 01 01 46 00*15 07*26", "100E" },
        { "04 10 7C 00 00*120 00 00 48 42", "setGlobalEq", "04 10 7C 00 00*120 00 00 48 42", "1004" },
        { "11 10 04 00 02 00 05 01", "setDrumControl", "11 10 04 00 02 00 05 01", "1011" },
        { "00 10 06 00 01 00 01 00 03 02", "setDrumPlay", "00 10 06 00 01 00 01 00 03 02", "1000" },
        { "01 10 04 00 01 00 37 00", "setDrumParam", "01 10 04 00 01 00 37 00", "1001" },
        { "02 10 08 00 63 00 FA 00 64 00 01 EE", "setDrumSettings", "02 10 08 00 63 00 FA 00 64 00 01 00", "1002" },
        { "05 10 08 00 1E 00 EE EE 00 00 48 42", "setGlobalEqParam", "05 10 08 00 1E 00 00 00 00 00 48 42", "1005" },
        { "08 10 04 00 25 00 01 00", "setSystemParam", "08 10 04 00 25 00 01 00", "1008" },
        { "0D 10 14 00 01 00 EE EE 53 00*15", "setFootswitchName", "0D 10 14 00 01 00 00 00 53 00*15", "100D" },
        { "0F 10 04 00 02 00 15 09", "setFootswitchParam", "0F 10 04 00 02 00 15 09", "100F" },
        { "06 00 04 00 03 00 64 00", "setPatchSetting", "06 00 04 00 03 00 64 00", "0006" },
        { "07 00 14 00 C5 00 EE EE 43 00*15", "setPatchName", "07 00 14 00 C5 00 00 00 43 00*15", "0007" },
        { "08 00 10 00 02 00 03 09 0B 0A 09 08 07 06 05 04 03 02 01 00", "setChainOrder",
          "08 00 10 00 02 00 03 09 0B 0A 09 08 07 06 05 04 03 02 01 00", "0008" },
        { "09 00 14 00 01 00 EE EE 4C 00*15", "setPatchLabel", "09 00 14 00 01 00 00 00 4C 00*15", "0009" },
        { "0A 00 14 00 13 00 EE EE 4D 00*15", "setStyleName", "0A 00 14 00 13 00 00 00 4D 00*15", "000A" },
        { "0B 00 2C 00 07 00 EE EE 6E 00*39", "setPatchNote", "0B 00 2C 00 07 00 00 00 6E 00*39", "000B" },
        { "0C 00 0C 00 12 08 02 01 00 00 C8 42 00 00 80 BF", "setExpAssign", "0C 00 0C 00 12 08 02 01 00 00 C8 42 00 00 80 BF", "000C" },
        { "0D 00 04 00 21 FF 07 EE", "setExpTarget", "0D 00 04 00 21 FF 07 00", "000D" },
        { "0E 00 08 00 01 02 EE EE 00 00 00 3F", "setExpRange", "0E 00 08 00 01 02 00 00 00 00 00 3F", "000E" },
        { "10 00 04 00 02 0C FF 00", "setQuickKnob", "10 00 04 00 02 0C FF 00", "0010" },
        { "13 00 04 00 09 EE EE EE", "setSelectedModule", "13 00 04 00 09 00 00 00", "0013" },
        { "14 00 44 00 02 01 05 00 04 03 02 01 00 00 80 3F 00*52 00 00 00 40", "setModule",
          "14 00 44 00 02 01 05 00 04 03 02 01 00 00 80 3F 00*52 00 00 00 40", "0014" },
        { "15 00 04 00 0A 01 EE EE", "setModuleSwitch", "15 00 04 00 0A 01 00 00", "0015" },
        { "16 00 08 00 07 EE EE EE 09 00 00 0F", "setModuleAlgorithm", "16 00 08 00 07 00 00 00 09 00 00 0F", "0016" },
        { "03 00 02 00 01 02", nullptr, nullptr, "0003" },
        { "03 20 14 00 07 00 FF FF 4E 00*15", "patchSaved", "03 20 14 00 07 00 00 00 4E 00*15", "2003" },
        { "06 20 04 00 E7 03 01 FF", "setPatchSelected", "06 20 04 00 E7 03 01 00", "2006" },
        { "05 20 04 00 64 00 11 11", "factoryResetProgress", "05 20 04 00 64 00 00 00", "2005" },
        { "00 00 04 00 00 00 03 00", "setPresetAddress", "00 00 04 00 00 00 03 00", "0000" },
    };

    Bytes message;
    std::vector<std::string> expected;
    std::string types;
    for (auto& r : rows)
    {
        const auto b = hex (r.record);
        message.insert (message.end(), b.begin(), b.end());
        // A row with no operation (0001, 2002, 0003) adds only its type to the summary.
        if (r.op != nullptr)
            expected.push_back (call (r.op, r.passed));
        types += std::string (r.listed) + ",";
    }
    // 3 and 0 come from the address record in the last row, and 5 is the extra value given to
    // parse.
    expected.push_back ("messageParsed " + std::to_string (message.size()) + " 3 0 [" + types + "] 5");

    parse (message, 5);
    EXPECT_EQ (log, expected);
}

// The cases show the repair. Zero becomes 120 (78 00). A value with only its high byte set has its
// bytes swapped, so 00 FA, read as 0xFA00, becomes FA 00 = 250. Other values, including 39, 251
// and 300, pass unchanged.
TEST_F (RecordParser, RepairsTheTempo)
{
    const std::pair<const char*, const char*> cases[] = {
        { "00 00", "78 00" }, { "00 78", "78 00" }, { "2C 01", "2C 01" }, { "28 00", "28 00" },
        { "FA 00", "FA 00" }, { "00 FA", "FA 00" }, { "27 00", "27 00" }, { "00 28", "28 00" },
        { "FB 00", "FB 00" } };
    for (auto& [tempo, repaired] : cases)
    {
        log.clear();
        // A 1016 tempo record with a four-byte payload: the tempo, then 01 00.
        parse (hex ((std::string ("16 10 04 00 ") + tempo + " 01 00").c_str()));
        // The setTempo call, then the summary line.
        ASSERT_EQ (log.size(), 2u) << tempo;
        EXPECT_EQ (log[0], call ("setTempo", (std::string ("16 10 04 00 ") + repaired + " 01 00").c_str())) << tempo;
    }
}

// The walk stops at the first record whose length runs past the end and keeps what came before. A
// record shorter than its type needs is skipped without being listed, and the walk goes on after
// it.
TEST_F (RecordParser, HandlesMalformedMessages)
{
    struct Case { const char* name; const char* message; std::vector<std::string> calls; const char* summary; };
    // In payload past the end, the second record claims 12 bytes with only 2 left. In address 198
    // (C6 00), the 0006 record that follows is neither called nor listed while the 0007 name
    // record is. Then the address 5 record lets the next 0006 through, and the summary takes 5 1
    // from that last address.
    const Case cases[] = {
        { "empty", "", {}, "-1 -2 []" },
        { "short header", "05 00 0C", {}, "-1 -2 []" },
        { "payload past the end", "00 00 04 00 01 00 11 00 05 00 0C 00 01 02",
          { call ("setPresetAddress", "00 00 04 00 01 00 11 00") }, "17 1 [0000,]" },
        { "length field far past the end", "06 00 FF FF 00 00 10 00", {}, "-1 -2 []" },
        { "short record skipped, walk goes on", "05 00 08 00 01 02 00 00 00 00 00 00 06 00 04 00 00 00 10 00",
          { call ("setPatchSetting", "06 00 04 00 00 00 10 00") }, "-1 -2 [0006,]" },
        { "short state record", "0B 10 04 00 01 00 01 00", {}, "-1 -2 []" },
        { "short address", "00 00 02 00 01 00 06 00 04 00 00 00 10 00",
          { call ("setPatchSetting", "06 00 04 00 00 00 10 00") }, "-1 -2 [0006,]" },
        { "unknown types", "77 77 00 00 02 20 00 00", {}, "-1 -2 [7777,2002,]" },
        { "address 198 holds patch records back until a valid address",
          "00 00 04 00 01 00 C6 00 06 00 04 00 00 00 10 00 07 00 14 00 05 00 00 00 41 00*15 "
          "00 00 04 00 01 00 05 00 06 00 04 00 00 00 11 00",
          { call ("setPresetAddress", "00 00 04 00 01 00 C6 00"),
            call ("setPatchName", "07 00 14 00 05 00 00 00 41 00*15"),
            call ("setPresetAddress", "00 00 04 00 01 00 05 00"),
            call ("setPatchSetting", "06 00 04 00 00 00 11 00") },
          "5 1 [0000,0007,0000,0006,]" },
    };
    for (auto& c : cases)
    {
        log.clear();
        const auto m = hex (c.message);
        parse (m, 0);
        auto expected = c.calls;
        // Every case is parsed with extra 0.
        expected.push_back ("messageParsed " + std::to_string (m.size()) + " " + c.summary + " 0");
        EXPECT_EQ (log, expected) << c.name;
    }
}

// The last listener added is called first, both for each operation and for the summary. A repeated
// add of the same listener is ignored, and adding nullptr leads to no call.
TEST_F (RecordParser, CallsListenersLastRegisteredFirstEachWithItsOwnTypes)
{
    std::vector<std::string> shared;
    Recorder first (shared, "A:"), second (shared, "B:");
    // The fixture's recorder is taken out so only A and B log. It is put back at the end so that
    // TearDown can remove it.
    parser->removeListener (&recorder);
    parser->addListener (&first);
    parser->addListener (&second);
    parser->addListener (&second);   // added once
    parser->addListener (nullptr);
    parse (hex ("15 00 04 00 0A 01 00 00"));
    parser->removeListener (&first);
    parser->removeListener (&second);
    parser->addListener (&recorder);

    const auto sw = toHex (hex ("15 00 04 00 0A 01 00 00"));
    EXPECT_EQ (shared, (std::vector<std::string> {
        "B:setModuleSwitch " + sw + " 0", "A:setModuleSwitch " + sw + " 0",
        "B:messageParsed 8 -1 -2 [0015,] 0", "A:messageParsed 8 -1 -2 [0015,] 0" }));
}

TEST_F (RecordParser, HelloAndSoftwareStateReplies)
{
    // A 2001 hello record. It brings up the device manager with variant 7 from the payload's 07 00
    // and reports helloReceived 1 from its 01 00.
    parse (hex ("01 20 04 00 01 00 07 00"));
    ASSERT_NE (ZRMIDIDeviceManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (ZRMIDIDeviceManager::getInstanceWithoutCreating()->getDeviceVariant(), 7);
    EXPECT_EQ (log.front(), "helloReceived 1");
    // The link manager the hello created would keep searching for ports: take it down.
    ReceivedMsgHandle::deleteInstance();
    link_test::resetLinkSingletons();
    // The new parser instance needs the recorder added again.
    parser = ReceivedMsgHandle::getInstance();
    parser->addListener (&recorder);

    auto* cv = ConstVar::getInstance();
    // In these replies, byte 9 set to 12 marks the state reply, byte 13 gives the hello value and
    // byte 14, when present, the device type. The 15-byte reply leaves the type at 5, and the
    // reply with 13 in byte 9 reports nothing and changes nothing.
    struct Case { const char* reply; int hello; int deviceType; };
    const Case cases[] = {
        { "F0 21 25 7E 54 4B 2D 37 11 12 00 00 00 01 05 F7", 1, 5 },
        { "F0 21 25 7E 54 4B 2D 37 11 12 00 00 00 00 F7", 0, 5 },         // device type kept
        { "F0 21 25 7E 54 4B 2D 37 11 13 00 00 00 01 09 F7", -1, 5 },     // not the state reply
        { "F0 21 25 7E 54 4B 2D 37 11 12 00 00 00 01 09 F7", 1, 9 },
    };
    for (auto& c : cases)
    {
        log.clear();
        const auto b = hex (c.reply);
        parser->onSystemReply (b.data(), (int) b.size());
        EXPECT_EQ (log, c.hello < 0 ? std::vector<std::string>() : std::vector<std::string> { "helloReceived " + std::to_string (c.hello) }) << c.reply;
        EXPECT_EQ (cv->deviceType.load(), c.deviceType) << c.reply;
    }

    log.clear();
    const auto fw = hex ("F0 7E 48 01 F7");
    // The firmware message is passed on whole with 0 after it, and the sent report becomes
    // sendProgress. The program change leads to no listener call.
    parser->onFirmwareMessage (fw.data(), (int) fw.size());
    parser->onMessageSent (24, 24);
    parser->onProgramChange (fw.data(), 2);
    EXPECT_EQ (log, (std::vector<std::string> { "firmwareMessage " + toHex (fw) + " 0", "sendProgress 24 24" }));
}
