/*
 * Tests UnitRecords by feeding it whole messages through handleMessage, using packet type 0x11 for
 * reads and 0x12 for writes. Each message is a chain of records: a little-endian 16-bit type, a
 * 16-bit payload length and the payload. walk splits an answer back into (type, length) pairs so a
 * test can compare the record sequence, and single fields are then read at known offsets. Further
 * tests cover IR and clone uploads with their byte sums, reports of changes made on the unit, and
 * hooks that make the unit answer badly.
 */
#include "virtual_unit/UnitRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace virtual_unit;

namespace
{
Bytes msg (std::initializer_list<uint8_t> bytes) { return Bytes (bytes); }

std::vector<Bytes> send (UnitRecords& unit, uint8_t packType, const Bytes& m)
{
    return unit.handleMessage (packType, m.data(), m.size());
}

/** The types and lengths of the records of a message, in order. */
std::vector<std::pair<int, int>> walk (const Bytes& m)
{
    std::vector<std::pair<int, int>> out;
    // Each step skips the 4-byte header plus the stated length, and the loop stops once fewer than
    // 4 bytes remain. Example: 16 10 04 00 followed by 4 payload bytes yields (0x1016, 4), with
    // the next offset at 8.
    for (size_t o = 0; o + 4 <= m.size(); o += 4 + get16 (m.data() + o + 2))
        out.emplace_back (get16 (m.data() + o), get16 (m.data() + o + 2));
    return out;
}
} // namespace

TEST (VirtualUnitRecords, AnswersEveryReadWithTheFullRecord)
{
    UnitRecords unit;
    // Each case pairs a request with the (type, length) records expected in its single answer; an
    // empty list means no answer at all.
    struct Case { const char* name; Bytes request; std::vector<std::pair<int, int>> answer; };
    // Indexed reads carry their index in the first payload word and are padded to the full record
    // length. For example, footswitch 2 states length 46 and is resized to 4 + 46 = 50 bytes. The
    // short record keeps that header but has only 6 bytes, so it must go unanswered. The cases at
    // indices 1, 4, 7 and 9 are read again below by index.
    const Case cases[] = {
        { "status", msg ({ 0x02, 0x20, 0, 0 }), { { 0x2002, 0 } } },
        { "global", msg ({ 0x06, 0x10, 0, 0 }),
          { { 0x1007, 76 }, { 0x1004, 124 }, { 0x100E, 46 }, { 0x100E, 46 }, { 0x100E, 46 }, { 0x1002, 8 } } },
        { "tempo", msg ({ 0x16, 0x10, 0, 0 }), { { 0x1016, 4 } } },
        { "drum play", msg ({ 0x00, 0x10, 6, 0, 0, 0, 0, 0, 0, 0 }), { { 0x1000, 6 } } },
        { "footswitch 2", [] { Bytes m { 0x0E, 0x10, 46, 0, 2, 0 }; m.resize (50, 0); return m; }(), { { 0x100E, 46 } } },
        { "user ir 14", [] { Bytes m { 0x09, 0x10, 24, 0, 14, 0, 1, 0 }; m.resize (28, 0); return m; }(), { { 0x1009, 24 } } },
        { "clone 9", [] { Bytes m { 0x12, 0x10, 24, 0, 9, 0, 1, 0 }; m.resize (28, 0); return m; }(), { { 0x1012, 24 } } },
        { "style 19", [] { Bytes m { 0x0A, 0x00, 20, 0, 19, 0 }; m.resize (24, 0); return m; }(), { { 0x000A, 20 } } },
        { "hello", msg ({ 0x01, 0x20, 0, 0 }), { { 0x2001, 4 } } },
        { "patch 5", msg ({ 0, 0, 4, 0, 1, 0, 5, 0, 1, 0, 4, 0, 5, 0, 5, 0 }),
          { { 0, 4 }, { 2, 88 }, { 8, 16 }, { 0x14, 68 }, { 0x14, 68 }, { 0x14, 68 }, { 0x14, 68 },
            { 0x14, 68 }, { 0x14, 68 }, { 0x14, 68 }, { 0x14, 68 }, { 0x14, 68 }, { 0x14, 68 },
            { 0x14, 68 }, { 0x14, 68 }, { 0x0C, 12 }, { 0x0C, 12 }, { 0x0C, 12 }, { 0x0C, 12 },
            { 0x0C, 12 }, { 0x0C, 12 }, { 0x0C, 12 }, { 0x0C, 12 }, { 0x0C, 12 }, { 0x10, 4 },
            { 0x10, 4 }, { 0x10, 4 }, { 0x0F, 8 }, { 0x0F, 8 }, { 0x0F, 8 }, { 0x0F, 8 } } },
        // Out of range: no answer.
        { "patch 198", msg ({ 0, 0, 4, 0, 1, 0, 198, 0, 1, 0, 4, 0, 198, 0, 198, 0 }), {} },
        { "style 20", [] { Bytes m { 0x0A, 0x00, 20, 0, 20, 0 }; m.resize (24, 0); return m; }(), {} },
        { "user ir 15", [] { Bytes m { 0x09, 0x10, 24, 0, 15, 0, 1, 0 }; m.resize (28, 0); return m; }(), {} },
        { "short record", msg ({ 0x0E, 0x10, 46, 0, 2, 0 }), {} },
    };
    for (auto& c : cases)
    {
        // One UnitRecords serves the cases in turn, and the key-field checks below resend four of
        // these requests to the same unit.
        const auto out = send (unit, 0x11, c.request);
        if (c.answer.empty())
        {
            EXPECT_TRUE (out.empty()) << c.name;
            continue;
        }
        // An answered read is one message holding all its records back to back, such as the six
        // records of the global read.
        ASSERT_EQ (out.size(), 1u) << c.name;
        EXPECT_EQ (walk (out[0]), c.answer) << c.name;
    }

    // Key fields of the answers.
    auto patch = send (unit, 0x11, cases[9].request)[0];
    // cases[9] is patch 5. Its first record (type 0, length 4) holds the location at offset 4 and
    // the index at 6. The next header sits at 8, so the second record's payload starts at 12 and
    // its name field at 12 + 16 = 28.
    EXPECT_EQ (get16 (patch.data() + 4), 1);      // location
    EXPECT_EQ (get16 (patch.data() + 6), 5);      // index
    EXPECT_EQ (get16 (patch.data() + 12), 5);     // header patch index
    EXPECT_EQ (std::string ((const char*) patch.data() + 8 + 4 + 16, 8), "Unit 005");
    const auto fs = send (unit, 0x11, cases[4].request)[0];
    // The footswitch answer's payload starts at 4 and opens with the index 2 that was asked for.
    EXPECT_EQ (get16 (fs.data() + 4), 2);
    const auto style = send (unit, 0x11, cases[7].request)[0];
    EXPECT_EQ (get16 (style.data() + 4), 19);
    const auto global = send (unit, 0x11, cases[1].request)[0];
    // The global answer's first record is 0x1007 with 76 bytes, ending at 80. The 0x1004 payload
    // therefore begins at 84, and the float 4 * 30 bytes into it must be 50.
    EXPECT_EQ (get32 (global.data() + 4), 0x010200u);
    EXPECT_FLOAT_EQ (getF32 (global.data() + 80 + 4 + 4 * 30), 50.0f);
}

TEST (VirtualUnitRecords, AppliesWritesToTheAddressedPatch)
{
    // Message m addresses location 1, patch 7. It then writes a type 5 record with payload bytes
    // 2, 3 and the float 1.5 (00 00 C0 3F), a type 6 record with value 99, and a type 0x15 record
    // for module 6. The records after the address are expected to land in that patch.
    UnitRecords unit;
    // Address stored patch 7, then a parameter value, a volume and a module switch.
    Bytes m { 0, 0, 4, 0, 1, 0, 7, 0,
              0x05, 0, 12, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x3F,
              0x06, 0, 4, 0, 0, 0, 99, 0,
              0x15, 0, 4, 0, 6, 1, 0, 0 };
    // These record writes produce no answer.
    EXPECT_TRUE (send (unit, 0x12, m).empty());
    const auto& p7 = unit.stored[7];
    EXPECT_FLOAT_EQ (getF32 (p7.payload (UnitPatch::module (2)) + 8 + 12), 1.5f);
    EXPECT_EQ (get16 (p7.payload (UnitPatch::header) + 4), 99);
    EXPECT_EQ (p7.payload (UnitPatch::module (6))[1], 1);
    // The edit buffer keeps its default of 80 at header offset 4, which shows the writes did not
    // reach it.
    EXPECT_EQ (get16 (unit.editBuffer.payload (UnitPatch::header) + 4), 80);   // untouched

    // An address past the last patch leaves the previous one in force.
    send (unit, 0x12, { 0, 0, 4, 0, 1, 0, 200, 0, 0x06, 0, 4, 0, 1, 0, 77, 0 });
    // Patch 200 is not taken as an address, so the type 6 write that follows still lands in patch
    // 7.
    EXPECT_EQ (get16 (p7.payload (UnitPatch::header) + 2), 77);

    // The edit buffer, then global records.
    send (unit, 0x12, { 0, 0, 4, 0, 0, 0, 0, 0, 0x06, 0, 4, 0, 3, 0, 11, 0,
                        0x08, 0x10, 4, 0, 1, 0, 0xEC, 0xFF,
                        0x05, 0x10, 8, 0, 30, 0, 0, 0, 0, 0, 0x48, 0x42,
                        0x0F, 0x10, 4, 0, 1, 0, 21, 9,
                        0x16, 0x10, 4, 0, 200, 0, 1, 0 });
    // Location 0 with index 0 addresses the edit buffer. The global records after it change the
    // system settings (selector 1 at offset 6 to -20), the global EQ (float 50 at 4 * 30 = 120), a
    // footswitch and the tempo; the tempo value 200 also shows up at system settings offset 24.
    EXPECT_EQ (get16 (unit.editBuffer.payload (UnitPatch::header) + 10), 11);
    EXPECT_EQ ((int16_t) get16 (unit.systemSettings.data() + 6), -20);
    EXPECT_FLOAT_EQ (getF32 (unit.globalEq.data() + 120), 50.0f);
    EXPECT_EQ (unit.footswitches[1][41], 9);
    EXPECT_EQ (get16 (unit.tempo.data()), 200);
    EXPECT_EQ (get16 (unit.systemSettings.data() + 24), 200);

    // Selecting a patch loads it into the edit buffer.
    send (unit, 0x12, { 0x08, 0x10, 4, 0, 0, 0, 7, 0 });
    // A 0x1008 record with selector 0 and value 7 selects patch 7 and copies it into the edit
    // buffer, so the 99 written earlier now shows there.
    EXPECT_EQ (unit.currentPatch(), 7);
    EXPECT_EQ (get16 (unit.editBuffer.payload (UnitPatch::header) + 4), 99);
}

TEST (VirtualUnitRecords, ConfirmsSavesAndUploads)
{
    UnitRecords unit;
    // A save record (type 0x2003) carries slot 12 and the name at payload offset 4. Its answer is
    // the same message echoed back, and the name lands at header offset 16 of the stored patch.
    Bytes save { 0x03, 0x20, 20, 0, 12, 0, 0, 0, 'N', 'e', 'w' };
    save.resize (24, 0);
    auto out = send (unit, 0x12, save);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0], save);
    EXPECT_EQ (std::string ((const char*) unit.stored[12].payload (UnitPatch::header) + 16), "New");
    EXPECT_EQ (get16 (unit.stored[12].payload (UnitPatch::header)), 12);

    // Each upload names the record type, the state record type that answers it, the data length,
    // the slot, whether the byte sum is right, and the expected result word.
    struct Upload { uint16_t type, stateType; size_t data; uint16_t slot; bool goodSum; uint16_t result; };
    // Slot 3 with a good sum is accepted (1). The same slot with a wrong sum is refused (0), and
    // so is slot 15.
    const Upload uploads[] = {
        { 0x100A, 0x100B, 4096, 3, true, 1 }, { 0x100A, 0x100B, 4096, 3, false, 0 },
        { 0x100A, 0x100B, 4096, 15, true, 0 } };
    for (auto& u : uploads)
    {
        // The upload payload holds the slot at 0, the byte sum at 4, the name from 8 and the data
        // from 24. The data bytes 200 and 100 add up to 300, which is the good sum.
        Bytes payload (24 + u.data, 0);
        put16 (payload.data(), u.slot);
        payload[8] = 'I';
        payload[24] = 200;
        payload[24 + u.data - 2] = 100;   // the last IR word: 00 64 00 widened with sign byte 00
        put32 (payload.data() + 4, u.goodSum ? 300 : 301);
        Bytes m;
        appendRecord (m, u.type, payload);
        out = send (unit, 0x12, m);
        ASSERT_EQ (out.size(), 1u);
        // Each upload gets one answer: a single 8-byte state record carrying the slot at offset 4
        // and the result at 6.
        EXPECT_EQ (walk (out[0]), (std::vector<std::pair<int, int>> { { u.stateType, 8 } }));
        EXPECT_EQ (get16 (out[0].data() + 4), u.slot);
        EXPECT_EQ (get16 (out[0].data() + 6), u.result);
    }
    // Slot 3 keeps the name from its accepted upload.
    EXPECT_EQ (unit.userIrs[3].name[0], 'I');

    // An IR word whose top byte is not the sign of its 24-bit value is refused.
    Bytes unsigned24 (24 + 4096, 0);
    // Slot 4 gets 0x80 as the third byte of its first data word, with a top byte of 0. Its stored
    // sum of 0x80 matches, so the refusal can only come from the word rule.
    put16 (unsigned24.data(), 4);
    unsigned24[24 + 2] = 0x80;   // negative, but sign byte 00
    put32 (unsigned24.data() + 4, 0x80);
    Bytes badWord;
    appendRecord (badWord, 0x100A, unsigned24);
    out = send (unit, 0x12, badWord);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (get16 (out[0].data() + 6), 0);
    EXPECT_EQ (unit.userIrs[4].state, 0);

    // The info read then names the slot.
    Bytes info { 0x09, 0x10, 24, 0, 3, 0, 1, 0 };
    // The IR info read for slot 3 returns the stored name at answer byte 12, which is payload
    // offset 8.
    info.resize (28, 0);
    out = send (unit, 0x11, info);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0][12], 'I');
}

TEST (VirtualUnitRecords, ChecksCloneUploadsByTheirOwnReading)
{
    // A clone record: slot, name, the upload form of a block, the byte sum of the 8192 data bytes.
    auto cloneRecord = [] (uint16_t slot, const std::function<void (uint8_t*)>& spoil, bool goodSum, size_t extra)
    {
        // The payload is a 24-byte head plus 8192 form bytes and any extra. The form fields take
        // the values of a form that is accepted, and form[200] adds a nonzero content byte.
        Bytes payload (24 + 8192 + extra, 0);
        put16 (payload.data(), slot);
        payload[8] = 'C';
        uint8_t* form = payload.data() + 24;
        std::memcpy (form, "KXDA", 4);
        put32 (form + 4, 4744);
        put32 (form + 20, 4608);
        put32 (form + 124, 128);
        put32 (form + 128, 128);
        put32 (form + 132, 1024);
        form[200] = 77;
        // The spoil runs before the sum is taken, so each spoiled case carries a correct byte sum
        // and is judged on its content.
        if (spoil)
            spoil (form);
        uint32_t sum = 0;
        for (size_t i = 0; i < 8192; ++i)
            sum += form[i];
        // The sum covers only the 8192 form bytes, so the extra bytes of a longer record leave it
        // correct.
        put32 (payload.data() + 4, goodSum ? sum : sum + 1);
        Bytes m;
        appendRecord (m, 0x1013, payload);
        return m;
    };
    struct Case { const char* what; uint16_t slot; std::function<void (uint8_t*)> spoil; bool goodSum; size_t extra; uint16_t result; };
    // Each case changes one thing about a good form. Apart from the good form itself, only the
    // form with 700 post taps instead of 1024 is accepted. The 1025 post taps, slot 10 and every
    // other change are refused.
    const Case cases[] = {
        { "a good form", 9, {}, true, 0, 1 },
        { "fewer post taps", 0, [] (uint8_t* f) { put32 (f + 132, 700); }, true, 0, 1 },
        { "slot 10", 10, {}, true, 0, 0 },
        { "wrong byte sum", 2, {}, false, 0, 0 },
        { "a longer record", 2, {}, true, 4, 0 },
        { "another tag", 2, [] (uint8_t* f) { f[3] = 'B'; }, true, 0, 0 },
        { "the full size", 2, [] (uint8_t* f) { put32 (f + 4, 8840); }, true, 0, 0 },
        { "a seal", 2, [] (uint8_t* f) { put16 (f + 8, 0x1234); }, true, 0, 0 },
        { "the full payload", 2, [] (uint8_t* f) { put32 (f + 20, 8704); }, true, 0, 0 },
        { "pre taps elsewhere", 2, [] (uint8_t* f) { put32 (f + 120, 4); }, true, 0, 0 },
        { "pre taps 64", 2, [] (uint8_t* f) { put32 (f + 124, 64); }, true, 0, 0 },
        { "post taps elsewhere", 2, [] (uint8_t* f) { put32 (f + 128, 256); }, true, 0, 0 },
        { "1025 post taps", 2, [] (uint8_t* f) { put32 (f + 132, 1025); }, true, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh unit per case keeps a clone accepted in an earlier case from showing in a later
        // one.
        UnitRecords unit;
        const auto out = send (unit, 0x12, cloneRecord (c.slot, c.spoil, c.goodSum, c.extra));
        ASSERT_EQ (out.size(), 1u);
        EXPECT_EQ (walk (out[0]), (std::vector<std::pair<int, int>> { { 0x1014, 8 } }));
        EXPECT_EQ (get16 (out[0].data() + 4), c.slot);
        EXPECT_EQ (get16 (out[0].data() + 6), c.result);
        if (c.slot < UnitRecords::numClones)
        {
            EXPECT_EQ (unit.clones[c.slot].state, c.result);
            // An accepted clone keeps exactly its 8192 form bytes, without the extra; a refused
            // one stores none.
            EXPECT_EQ (unit.clones[c.slot].data.size(), c.result == 1 ? 8192u : 0u);
        }
    }

    // Told to refuse or to stay silent, it does so to a good record too.
    UnitRecords unit;
    // cloneUploadAnswer overrides the verdict. With refuse, a valid record gets result 0; with
    // silent, nothing is sent and nothing is stored.
    unit.cloneUploadAnswer = UnitRecords::UploadAnswer::refuse;
    auto out = send (unit, 0x12, cloneRecord (4, {}, true, 0));
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (get16 (out[0].data() + 6), 0);
    unit.cloneUploadAnswer = UnitRecords::UploadAnswer::silent;
    EXPECT_TRUE (send (unit, 0x12, cloneRecord (4, {}, true, 0)).empty());
    EXPECT_EQ (unit.clones[4].state, 0);
}

TEST (VirtualUnitRecords, ReportsChangesMadeOnTheUnit)
{
    UnitRecords unit;
    // turnKnob reports the change to patch 9 as one message. It holds an address record of 4 bytes
    // with the index at offset 6, then a 12-byte type 5 record whose payload begins with 8 and 4
    // at bytes 12 and 13 and holds the float at 20.
    unit.selectPatch (9);
    auto out = unit.turnKnob (8, 4, 0.25f);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (walk (out[0]), (std::vector<std::pair<int, int>> { { 0, 4 }, { 5, 12 } }));
    EXPECT_EQ (get16 (out[0].data() + 6), 9);
    EXPECT_EQ (out[0][12], 8);
    EXPECT_EQ (out[0][13], 4);
    EXPECT_FLOAT_EQ (getF32 (out[0].data() + 20), 0.25f);

    // Selecting a patch on the unit reports a 0x1008 record with selector 0 and the patch number,
    // the same form the editor writes to select one.
    out = unit.selectPatch (42);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0], msg ({ 0x08, 0x10, 4, 0, 0, 0, 42, 0 }));

    // The stored header is changed first so the reset can be seen to restore the default of 80.
    // factoryReset reports two 0x2005 records, with first words 0 and 100, and returns to patch 0.
    unit.stored[3].payload (UnitPatch::header)[4] = 1;
    out = unit.factoryReset();
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0], msg ({ 0x05, 0x20, 4, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (out[1], msg ({ 0x05, 0x20, 4, 0, 100, 0, 0, 0 }));
    EXPECT_EQ (unit.currentPatch(), 0);
    EXPECT_EQ (unit.stored[3].payload (UnitPatch::header)[4], 80);
}

TEST (VirtualUnitRecords, CanBeToldToAnswerBadly)
{
    UnitRecords unit;
    // The reply filter edits each answer before it leaves, here by cutting it to 6 bytes. A filter
    // that clears the answer leaves nothing to return.
    unit.setReplyFilter ([] (Bytes& m) { if (m.size() > 6) m.resize (6); });
    auto out = send (unit, 0x11, { 0x16, 0x10, 0, 0 });
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].size(), 6u);

    unit.setReplyFilter ([] (Bytes& m) { m.clear(); });
    EXPECT_TRUE (send (unit, 0x11, { 0x16, 0x10, 0, 0 }).empty());

    unit.setReplyFilter (nullptr);
    // Types listed as unanswered get no answer, while other types still do. received counts all
    // four messages sent in this test, answered or not.
    unit.setUnansweredTypes ({ 0x1016 });
    EXPECT_TRUE (send (unit, 0x11, { 0x16, 0x10, 0, 0 }).empty());
    EXPECT_EQ (send (unit, 0x11, { 0x02, 0x20, 0, 0 }).size(), 1u);
    EXPECT_EQ (unit.received.size(), 4u);
}
