/*
 * Checks the record layer that packs fixed-size structs into little-endian wire bytes. Each record
 * starts with a 4-byte header: a 16-bit type, then a 16-bit payload length. recordBytes yields the
 * whole struct, and recordPayloadLength maps a type to its payload length or -1. The main table
 * fills each record type, compares its bytes with hand-written hex, and checks its header against
 * the length lookup. Further tests cover the init functions' defaults, which bytes the copy and
 * merge functions carry, system-parameter selectors, text-field rules, and which types are
 * patch-addressed.
 */
#include "model/Records.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** Parses "0A 10 00*3": hex bytes separated by blanks, "XX*N" repeating a byte N times. */
DeviceMessage hexBytes (const char* text)
{
    DeviceMessage out;
    for (auto& token : juce::StringArray::fromTokens (text, " ", ""))
    {
        if (token.isEmpty())
            continue;
        // A token without "*" adds its byte once.
        const int count = token.contains ("*") ? token.fromFirstOccurrenceOf ("*", false, false).getIntValue() : 1;
        const auto value = (uint8_t) token.upToFirstOccurrenceOf ("*", false, false).getHexValue32();
        for (int i = 0; i < count; ++i)
            out.add (value);
    }
    return out;
}

juce::String toHex (const DeviceMessage& bytes)
{
    // Compared as hex text so a failure message shows both byte sequences.
    return juce::String::toHexString (bytes.getRawDataPointer(), bytes.size());
}

// No init call is made, so each expected hex string relies on default construction already writing
// the header and zeroing every field the lambda leaves alone.
template <typename Record>
DeviceMessage filled (const std::function<void (Record&)>& fill)
{
    Record r;
    fill (r);
    return recordBytes (r);
}

// One table row: a name to tag failures, the bytes built from a filled record, and the expected
// bytes in hexBytes notation.
struct WireCase
{
    const char* name;
    DeviceMessage bytes;
    const char* expected;
};
} // namespace

TEST (Records, FilledRecordsMatchTheirWireBytes)
{
    const WireCase cases[] = {
        { "address", filled<PresetAddressRecord> ([] (auto& r) { r.location = 1; r.patchIndex = 17; }),
          "00 00 04 00 01 00 11 00" },
        { "range", filled<PresetRangeRecord> ([] (auto& r) { r.first = 0xFFFF; r.second = 5; }),
          "01 00 04 00 FF FF 05 00" },
        { "header", filled<PatchHeaderRecord> ([] (auto& r) {
              // Multi-byte fields go low byte first: patchIndex 0x0102 becomes 02 01, and
              // loopReturn 0x0155 becomes 55 01.
              r.patchIndex = 0x0102; r.tempo = 120; r.volume = 80; r.drumByte = 3; r.settingByte = 4;
              r.style = 19; r.loopSend = 100; r.loopReturn = 0x0155; r.loopMode = 1;
              // The sixteen numeric bytes are followed by the 16-byte name, the 16-byte label and
              // the 40-byte note, each zero-padded: 16+16+16+40 = 88 = 0x58.
              writePatchName (r, "Lead"); writePatchLabel (r, "AB"); writePatchNote (r, "xy"); }),
          "02 00 58 00 02 01 78 00 50 00 03 04 13 00 64 00 55 01 01 00 "
          "4C 65 61 64 00*12 41 42 00*14 78 79 00*38" },
        { "param value", filled<ParamValueRecord> ([] (auto& r) {
              // The IEEE single 1.5f is 0x3FC00000, which gives the little-endian bytes 00 00 C0
              // 3F at the end.
              r.module = 6; r.paramIndex = 14; r.algorithmCode = 0x0A100003; r.value = 1.5f; }),
          "05 00 0C 00 06 0E 00 00 03 00 10 0A 00 00 C0 3F" },
        { "patch setting", filled<PatchSettingRecord> ([] (auto& r) { r.selector = 3; r.value = 100; }),
          "06 00 04 00 03 00 64 00" },
        { "patch name", filled<PatchNameRecord> ([] (auto& r) { r.index = 197; writeName16 (r, "Clean"); }),
          "07 00 14 00 C5 00 00 00 43 6C 65 61 6E 00*11" },
        { "chain", filled<ChainOrderRecord> ([] (auto& r) {
              r.patchIndex = 2; r.marker1 = 3; r.marker2 = 9;
              for (int i = 0; i < 12; ++i) r.order[i] = uint8_t (11 - i); }),
          "08 00 10 00 02 00 03 09 0B 0A 09 08 07 06 05 04 03 02 01 00" },
        { "label", filled<PatchLabelRecord> ([] (auto& r) { r.index = 1; writeName16 (r, "L"); }),
          "09 00 14 00 01 00 00 00 4C 00*15" },
        { "style name", filled<StyleNameRecord> ([] (auto& r) { r.index = 19; writeName16 (r, "Metal"); }),
          "0A 00 14 00 13 00 00 00 4D 65 74 61 6C 00*11" },
        { "note", filled<PatchNoteRecord> ([] (auto& r) { r.patchIndex = 7; writeText40 (r, "n"); }),
          "0B 00 2C 00 07 00 00 00 6E 00*39" },
        { "exp assign", filled<ExpAssignRecord> ([] (auto& r) {
              r.slot = 0x12; r.module = 8; r.paramIndex = 0x0102; r.bound1 = 100.0f; r.bound2 = -1.0f; }),
          "0C 00 0C 00 12 08 02 01 00 00 C8 42 00 00 80 BF" },
        { "exp target", filled<ExpTargetRecord> ([] (auto& r) { r.slot = 0x21; r.module = 255; r.paramIndex = 7; }),
          "0D 00 04 00 21 FF 07 00" },
        { "exp range", filled<ExpRangeRecord> ([] (auto& r) { r.which = 1; r.slot = 2; r.value = 0.5f; }),
          "0E 00 08 00 01 02 00 00 00 00 00 3F" },
        { "ctrl", filled<CtrlTargetRecord> ([] (auto& r) { r.index = 3; r.byte1 = 0xAA; r.moduleMask = 0x0E07; }),
          "0F 00 08 00 03 AA 00 00 07 0E 00 00" },
        { "quick knob", filled<QuickKnobRecord> ([] (auto& r) { r.knob = 2; r.target = QUICK_KNOB_VOLUME; r.paramIndex = 255; }),
          "10 00 04 00 02 0C FF 00" },
        { "selected module", filled<SelectedModuleRecord> ([] (auto& r) { r.module = 9; }),
          "13 00 04 00 09 00 00 00" },
        { "module", filled<ModuleRecord> ([] (auto& r) {
              r.module = 2; r.enabled = 1; r.paramCount = 5; r.algorithmCode = 0x01020304;
              // values[0] lands right after the 4-byte code and values[14] fills the last four
              // bytes: 4+4+60 = 68 = 0x44.
              r.values[0] = 1.0f; r.values[14] = 2.0f; }),
          "14 00 44 00 02 01 05 00 04 03 02 01 00 00 80 3F 00*52 00 00 00 40" },
        { "module switch", filled<ModuleSwitchRecord> ([] (auto& r) { r.module = 10; r.enabled = 1; }),
          "15 00 04 00 0A 01 00 00" },
        { "module algorithm", filled<ModuleAlgorithmRecord> ([] (auto& r) { r.module = 7; r.algorithmCode = 0x0F000009; }),
          "16 00 08 00 07 00 00 00 09 00 00 0F" },
        { "drum play", filled<DrumPlayRecord> ([] (auto& r) { r.playState = 1; r.modifiedFlag = 1; r.drumValue = 0x0203; }),
          "00 10 06 00 01 00 01 00 03 02" },
        { "drum param", filled<DrumParamRecord> ([] (auto& r) { r.selector = DRUM_LEVEL; r.value = 55; }),
          "01 10 04 00 01 00 37 00" },
        { "drum settings", filled<DrumSettingsRecord> ([] (auto& r) { r.pattern = 99; r.tempo = 250; r.level = 100; r.sync = 1; }),
          "02 10 08 00 63 00 FA 00 64 00 01 00" },
        { "global eq", filled<GlobalEqRecord> ([] (auto& r) { r.values[0] = 1.0f; r.values[30] = 50.0f; }),
          "04 10 7C 00 00 00 80 3F 00*116 00 00 48 42" },
        { "global eq param", filled<GlobalEqParamRecord> ([] (auto& r) { r.valueIndex = 30; r.value = 50.0f; }),
          "05 10 08 00 1E 00 00 00 00 00 48 42" },
        { "system settings", filled<SystemSettingsRecord> ([] (auto& r) {
              // Traced: firmwareVersion 0x010200 gives 00 02 01 00 at payload offset 0, inputLevel
              // -20 gives EC FF at offset 6, and globalTempo 120 gives 78 00 at offset 24.
              r.firmwareVersion = 0x010200; r.inputLevel = -20; r.globalTempo = 120; r.outputChUsb = -1;
              r.altFs2Func = 7; r.autoCabMatch = 1; }),
          "07 10 4C 00 00 02 01 00 00 00 EC FF 00*16 78 00 00*10 FF FF 00*14 07 00*21 01 00" },
        { "system param", filled<SystemParamRecord> ([] (auto& r) { r.selector = 37; r.value = 1; }),
          "08 10 04 00 25 00 01 00" },
        { "user ir info", filled<UserIrInfoRecord> ([] (auto& r) {
              r.slot = 14; r.state = 1; r.value = 0xDEADBEEF; writeTextField (r.name, 16, "IR"); }),
          "09 10 18 00 0E 00 01 00 EF BE AD DE 49 52 00*14" },
        { "user ir data", filled<UserIrDataRecord> ([] (auto& r) {
              // Length 0x1018 = 4120 = 4 slot bytes + 4 checksum bytes + 16 name bytes + 4096 data
              // bytes. The clone data case below uses 0x2018 = 8216, with 8192 data bytes.
              r.slot = 2; r.checksum = 0x0301; writeTextField (r.name, 16, "A"); r.data[0] = 1; r.data[4095] = 0xFF; }),
          "0A 10 18 10 02 00 00 00 01 03 00 00 41 00*15 01 00*4094 FF" },
        { "user ir state", filled<UserIrStateRecord> ([] (auto& r) { r.word0 = 3; r.result = 1; r.word4 = 0x11223344; }),
          "0B 10 08 00 03 00 01 00 44 33 22 11" },
        { "user ir name", filled<UserIrNameRecord> ([] (auto& r) { r.index = 5; writeName16 (r, "X"); }),
          "0C 10 14 00 05 00 00 00 58 00*15" },
        { "footswitch name", filled<FootswitchNameRecord> ([] (auto& r) { r.index = 1; writeName16 (r, "Stomp"); }),
          "0D 10 14 00 01 00 00 00 53 74 6F 6D 70 00*11" },
        { "footswitch", filled<FootswitchRecord> ([] (auto& r) {
              r.recordIndex = 1; r.bankSelectMode = 1; writeTextField (r.name, 16, "FS");
              // Payload 46 = 0x2E: 4 bytes of indices, 16 name bytes, 24 settings and 2 tail
              // bytes.
              r.settings[0] = 5; r.settings[21] = 9; r.tail[0] = 0xAB; r.tail[1] = 0xCD; }),
          "0E 10 2E 00 01 00 01 00 46 53 00*14 05 00*20 09 00 00 AB CD" },
        { "footswitch param", filled<FootswitchParamRecord> ([] (auto& r) { r.recordIndex = 2; r.field = 21; r.value = 9; }),
          "0F 10 04 00 02 00 15 09" },
        { "drum control", filled<DrumControlRecord> ([] (auto& r) { r.selector = DRUM_CTL_VALUE; r.value = 0x0105; }),
          "11 10 04 00 02 00 05 01" },
        { "clone info", filled<CloneInfoRecord> ([] (auto& r) { r.slot = 9; r.state = 1; writeTextField (r.name, 16, "C"); }),
          "12 10 18 00 09 00 01 00 00 00 00 00 43 00*15" },
        { "clone data", filled<CloneDataRecord> ([] (auto& r) { r.slot = 7; r.checksum = 2; r.data[8191] = 2; }),
          "13 10 18 20 07 00 00 00 02 00 00 00 00*16 00*8191 02" },
        { "clone state", filled<CloneStateRecord> ([] (auto& r) { r.result = 2; }),
          "14 10 08 00 00 00 02 00 00 00 00 00" },
        { "clone name", filled<CloneNameRecord> ([] (auto& r) { writeName16 (r, "Amp"); }),
          "15 10 14 00 00 00 00 00 41 6D 70 00*13" },
        { "tempo", filled<TempoRecord> ([] (auto& r) { r.tempo = 250; r.tempoOn = 1; r.byte3 = 0x7F; }),
          "16 10 04 00 FA 00 01 7F" },
        { "hello", filled<HelloRecord> ([] (auto& r) { r.state = 1; r.variant = 9; }),
          "01 20 04 00 01 00 09 00" },
        { "save", filled<SavePatchRecord> ([] (auto& r) { r.index = 7; writeName16 (r, "Hello"); }),
          "03 20 14 00 07 00 00 00 48 65 6C 6C 6F 00*11" },
        { "factory reset", filled<FactoryResetRecord> ([] (auto& r) { r.progress = 100; }),
          "05 20 04 00 64 00 00 00" },
        { "select", filled<PatchSelectRecord> ([] (auto& r) { r.patchIndex = kPatchSelectAll; r.selected = 1; }),
          "06 20 04 00 E7 03 01 00" },
        { "move", filled<PatchMoveRecord> ([] (auto& r) { r.from = 3; r.to = 10; }),
          "07 20 04 00 03 00 0A 00" },
        { "order commit", filled<PatchOrderCommitRecord> ([] (auto&) {}),
          "08 20 04 00 01 00 00 00" },
        { "reset", filled<PatchResetRecord> ([] (auto& r) { r.patchIndex = 12; }),
          "09 20 04 00 0C 00 00 00" },
    };

    for (auto& c : cases)
    {
        const auto expected = hexBytes (c.expected);
        EXPECT_EQ (toHex (c.bytes), toHex (expected)) << c.name;
        // Stops this case before reading header bytes from a blob shorter than a header.
        ASSERT_GE (c.bytes.size(), 4) << c.name;
        const int type = c.bytes[0] | (c.bytes[1] << 8);
        const int length = c.bytes[2] | (c.bytes[3] << 8);
        EXPECT_EQ (length, c.bytes.size() - 4) << c.name;
        // Ties every listed type to recordPayloadLength, so the table also checks the length
        // lookup.
        EXPECT_EQ (recordPayloadLength (type), length) << c.name;
    }
}

TEST (Records, InitialisersWriteHeaderAndDefaults)
{
    ModuleRecord m;
    m.type = 0; m.length = 0; m.module = 4; m.enabled = 1; m.paramCount = 6; m.values[3] = 9.0f;
    // The init rewrites the header and keeps module and paramCount, but clears enabled, the
    // algorithm code and every value.
    initModuleRecord (m);
    EXPECT_EQ (toHex (recordBytes (m)), toHex (hexBytes ("14 00 44 00 04 00 06 00 00 00 00 00 00*60")));

    ExpAssignRecord e;
    e.type = 0; e.slot = 0x21; e.module = 3; e.paramIndex = 4; e.bound1 = 1.0f; e.bound2 = 2.0f;
    // Keeps slot and paramIndex, and sets module to 255, bound1 to 100.0f (00 00 C8 42) and bound2
    // to 0.
    initExpAssignRecord (e);
    EXPECT_EQ (toHex (recordBytes (e)), toHex (hexBytes ("0C 00 0C 00 21 FF 04 00 00 00 C8 42 00 00 00 00")));

    CtrlTargetRecord c;
    c.type = 0; c.index = 2; c.moduleMask = 0xF0000FFF;
    // Keeps index; the low twelve mask bits are cleared while the top 0xF0 byte survives.
    initCtrlTargetRecord (c);
    EXPECT_EQ (toHex (recordBytes (c)), toHex (hexBytes ("0F 00 08 00 02 00 00 00 00 00 00 F0")));

    QuickKnobRecord q;
    q.type = 0; q.length = 0;
    initQuickKnobRecord (q);
    // Reads the first four bytes as one native 32-bit word, so this comparison depends on the same
    // byte order that recordHeaderWord produces.
    EXPECT_EQ (*reinterpret_cast<const uint32_t*> (&q), recordHeaderWord (REC_QUICK_KNOB, 4));

    StyleNameRecord s;
    s.type = 0; s.length = 0;
    initStyleNameRecord (s);
    EXPECT_EQ (recordBytes (s)[0], 0x0A);
    EXPECT_EQ (recordBytes (s)[2], 20);

    FootswitchRecord f;
    f.type = 0; f.recordIndex = 1;
    initFootswitchRecord (f);
    // recordIndex survives. The next 18 bytes are zero and all 26 bytes after them are 0xFF.
    EXPECT_EQ (toHex (recordBytes (f)), toHex (hexBytes ("0E 10 2E 00 01 00 00*18 FF*26")));

    SystemSettingsRecord ss;
    ss.firmwareVersion = 0x010203; ss.fsMode = 1; ss.autoCabMatch = 1;
    initSystemSettingsRecord (ss);
    // Every field is set to fixed defaults, tempo 120 among them (78 00 at payload offset 24).
    // firmwareVersion, fsMode and autoCabMatch set beforehand end up at those defaults: the
    // firmware bytes and the last bytes are zero.
    EXPECT_EQ (toHex (recordBytes (ss)), toHex (hexBytes ("07 10 4C 00 00*24 78 00 00 00 02 00 FF*8 03 00 00*36")));

    GlobalEqRecord g;
    initGlobalEqRecord (g);
    const float eqDefaults[31] = { 1, 19, 0.7f, 1, 20, 0.7f, 0, 1, 100, 0.7f, 0, 1, 500, 0.7f, 0,
                                   1, 1600, 0.7f, 0, 1, 5000, 0.7f, 0, 1, 20000, 0.7f, 0,
                                   1, 20001, 0.7f, 50 };
    // The header word packs the type in the low 16 bits and the length in the high 16: 0x1004 and
    // 124 = 0x7C give 0x007C1004.
    EXPECT_EQ (recordHeaderWord (g.type, g.length), 0x007C1004u);
    for (int i = 0; i < 31; ++i)
        EXPECT_FLOAT_EQ (g.values[i], eqDefaults[i]) << i;
    // A band counts as on only within a small tolerance of 1.0: 1.00002 passes, 1.0001 does not.
    EXPECT_TRUE (isGlobalEqBandOn (1.00002f));
    EXPECT_FALSE (isGlobalEqBandOn (1.0001f));
    EXPECT_FALSE (isGlobalEqBandOn (0.0f));
}

TEST (Records, CopiesCarryExactlyTheirFields)
{
    // CTRL: only mask bits 0 to 11 move; the destination keeps its bits 12 to 31.
    CtrlTargetRecord src, dest;
    src.index = 1; src.byte1 = 0x55; src.moduleMask = 0xFFFF0005;
    dest.moduleMask = 0xF0000FFF;
    mergeCtrlTargetRecord (dest, src);
    // Traced: (0xF0000FFF & 0xFFFFF000) | (0xFFFF0005 & 0x0FFF) = 0xF0000005.
    EXPECT_EQ (dest.moduleMask, 0xF0000005u);
    EXPECT_EQ (dest.index, 1);
    EXPECT_EQ (dest.byte1, 0x55);

    // Patch header: 0xFFFF becomes 0, byte 15 is not carried, length forced to 88.
    PatchHeaderRecord hs, hd;
    hs.length = 3; hs.patchIndex = 0xFFFF; hs.unused15 = 7; hs.tempo = 99; hs.loopMode = 1;
    writePatchNote (hs, "note");
    copyPatchHeaderRecord (hd, hs);
    EXPECT_EQ (hd.patchIndex, 0);
    EXPECT_EQ (hd.unused15, 0);
    EXPECT_EQ (hd.length, 88);
    EXPECT_EQ (hd.tempo, 99);
    EXPECT_EQ (hd.loopMode, 1);
    EXPECT_EQ (readPatchNote (hd), "note");

    // System settings: every payload byte but 56, 58, 59, 72 and 73.
    SystemSettingsRecord ss, sd;
    // The source is filled with 0xAB, header included. The destination header still comes out
    // correct, and the excluded payload bytes keep the destination's zero.
    std::memset (reinterpret_cast<uint8_t*> (&ss), 0xAB, sizeof (ss));
    copySystemSettingsRecord (sd, ss);
    const auto* p = reinterpret_cast<const uint8_t*> (&sd) + 4;
    for (int i = 0; i < 76; ++i)
    {
        const bool notCarried = i == 56 || i == 58 || i == 59 || i == 72 || i == 73;
        EXPECT_EQ (p[i], notCarried ? 0 : 0xAB) << "payload byte " << i;
    }
    EXPECT_EQ (recordHeaderWord (sd.type, sd.length), 0x004C1007u);

    // Footswitch and global EQ: every payload byte, length forced.
    FootswitchRecord fs, fd;
    fs.length = 1;
    for (int i = 0; i < 24; ++i) fs.settings[i] = uint8_t (i + 1);
    fs.tail[1] = 0x42;
    copyFootswitchRecord (fd, fs);
    EXPECT_EQ (fd.length, 46);
    // All 46 payload bytes match, settings and tail included, while the source's bad length is not
    // copied.
    EXPECT_EQ (std::memcmp (reinterpret_cast<uint8_t*> (&fd) + 4, reinterpret_cast<uint8_t*> (&fs) + 4, 46), 0);
    // Yields the 24 settings bytes in order; the name and tail are left out.
    const auto packed = packFootswitchSettings (fd);
    ASSERT_EQ (packed.size(), 24);
    EXPECT_EQ (packed[0], 1);
    EXPECT_EQ (packed[23], 24);

    GlobalEqRecord gs, gd;
    gs.length = 0; gs.values[30] = 33.0f;
    copyGlobalEqRecord (gd, gs);
    EXPECT_EQ (gd.length, 124);
    EXPECT_FLOAT_EQ (gd.values[30], 33.0f);
}

TEST (Records, SystemParamSelectorsNameTheirFields)
{
    // Each tuple is a selector, its payload offset and its width in bytes. Selector 37 maps to
    // bytes 74 and 75, where the system settings wire case puts autoCabMatch.
    const std::tuple<int, int, int> withField[] = {
        { 0, 4, 2 }, { 1, 6, 2 }, { 9, 22, 2 }, { 11, 26, 2 }, { 12, 44, 2 }, { 14, 28, 2 },
        { 21, 42, 2 }, { 22, 46, 2 }, { 24, 48, 2 }, { 26, 50, 1 }, { 29, 53, 1 }, { 30, 60, 2 },
        { 34, 68, 2 }, { 37, 74, 2 } };
    for (auto& [selector, offset, width] : withField)
    {
        int o = -1, w = -1;
        ASSERT_TRUE (systemSettingsFieldFor (selector, o, w)) << selector;
        EXPECT_EQ (o, offset) << selector;
        EXPECT_EQ (w, width) << selector;
    }
    // Selectors with no field return false; the outputs are not checked then.
    for (int selector : { 10, 13, 23, 25, 35, 36, 38, 39, 40, 41, 42, 43, 44, 999 })
    {
        int o, w;
        EXPECT_FALSE (systemSettingsFieldFor (selector, o, w)) << selector;
    }
}

TEST (Records, TextRules)
{
    PatchHeaderRecord h;
    const uint8_t bytes[] = { 0x41, 0x42, 0x01, 0x43, 0x00, 0x44 };
    std::memcpy (h.label, bytes, sizeof (bytes));
    std::memcpy (h.name, bytes, sizeof (bytes));
    std::memcpy (h.note, bytes, sizeof (bytes));
    // Label and note drop 0x01 and stop at the zero before 0x44; the name keeps 0x01.
    EXPECT_EQ (readPatchLabel (h), "ABC");
    EXPECT_EQ (readPatchNote (h), "ABC");
    EXPECT_EQ (readPatchName (h).length(), 4);
    EXPECT_EQ ((int) readPatchName (h)[2], 1);

    // A full field is not terminated; reading stops at the field's end.
    writePatchName (h, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ (readPatchName (h), "ABCDEFGHIJKLMNOP");
    // The label follows the 16-byte name directly, so a full name must not spill into it.
    EXPECT_EQ (h.label[0], 0x41);   // the label after it is untouched
    writePatchName (h, "");
    for (auto b : h.name)
        EXPECT_EQ (b, 0);

    PatchNoteRecord n;
    writeText40 (n, juce::String::repeatedString ("x", 45));
    // Forty-five characters are cut to 40, and the reader takes all 40 with no terminator.
    EXPECT_EQ (readPrintableTextField (n.note, 40).length(), 40);

    PatchNameRecord r;
    r.name[0] = 'a'; r.name[1] = 0x7F; r.name[2] = 'b';
    // 0x7F is skipped but reading continues past it, so "a", 0x7F, "b" reads "ab".
    EXPECT_EQ (readName16 (r), "ab");
    writeName16 (r, juce::String::charToString (0x1E9E));   // low 8 bits only
    // U+1E9E stores only its low byte 0x9E, and the one-character string leaves a zero after it.
    EXPECT_EQ (r.name[0], 0x9E);
    EXPECT_EQ (r.name[1], 0);
}

TEST (Records, PatchAddressedTypes)
{
    for (int t : { 0x0002, 0x0005, 0x0006, 0x0008, 0x0009, 0x000B, 0x000C, 0x000D, 0x000E,
                   0x000F, 0x0010, 0x0013, 0x0014, 0x0015, 0x0016 })
        EXPECT_TRUE (isPatchAddressedType (t)) << t;
    for (int t : { 0x0000, 0x0001, 0x0007, 0x000A, 0x1008, 0x2003, 0x2006 })
        EXPECT_FALSE (isPatchAddressedType (t)) << t;
    // 197 is accepted and 198 is rejected; the lower bound is not exercised here.
    EXPECT_TRUE (isValidPatchIndex (197));
    EXPECT_FALSE (isValidPatchIndex (198));
    // Types with no record layout yield -1 rather than a length.
    EXPECT_EQ (recordPayloadLength (0x0003), -1);
    EXPECT_EQ (recordPayloadLength (0x2004), -1);
}
