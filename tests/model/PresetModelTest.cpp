/*
 * Tests PresetModel's serialised blob and the rules for building, copying and resetting a model.
 * The blob holds fixed-offset records followed by a big-endian checksum. blobCrc reads that stored
 * checksum, and referenceCrc recomputes it bit by bit, so the table-driven crc32 is checked
 * against an independent routine. Other tests check a new model's defaults, which fields copyFrom,
 * assign, replaceWith and resetToDefaults carry or clear, text-field rules, the optional user-IR
 * part, and building a model from a template XML element. Each test runs in a fixture that
 * installs an empty language step and holds a ScopedTempHome for the test's whole lifetime.
 */
#include "harness/Harness.h"
#include "model/DataManager.h"
#include "model/PresetFileTestBytes.h"
#include "model/PresetModel.h"

#include <gtest/gtest.h>

namespace
{
/** Bit by bit, without a table: an independent reference for the blob's checksum. */
uint32_t referenceCrc (const uint8_t* p, size_t n)
{
    return preset_file_test::crc32Bitwise (p, n);
}

// Reads the four bytes right after the kPresetRecordBytes record bytes, most significant first;
// bytes BE AA E6 9B give 0xBEAAE69B.
uint32_t blobCrc (const DeviceMessage& blob)
{
    auto* p = blob.getRawDataPointer() + kPresetRecordBytes;
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | p[3];
}

struct PresetModelTest : ::testing::Test
{
    // Installs a language step that does nothing, so using DataManager::getInstance in these tests
    // runs no language setup.
    void SetUp() override { DataManager::setLanguageStep ([] (DataManager&) {}); }
    testing_support::ScopedTempHome home;
};
} // namespace

TEST_F (PresetModelTest, Crc32MatchesKnownVectors)
{
    const char* check = "123456789";
    // 0xCBF43926 is the standard CRC-32 check value for the nine ASCII digits, which ties crc32 to
    // that variant.
    EXPECT_EQ (crc32 ((const uint8_t*) check, 9), 0xCBF43926u);

    // An initialised, unreset model (no catalogue involved); the vector was computed
    // outside this code base over the same 1192 record bytes.
    PresetModel empty (static_cast<const PresetModel*> (nullptr));
    const auto blob = empty.serialize();
    ASSERT_EQ (blob.size(), kPresetBlobBytes);
    EXPECT_EQ (blobCrc (blob), 0xBEAAE69Bu);
}

TEST_F (PresetModelTest, BlobLayoutAndRoundTripThroughTheFixedOffsets)
{
    PresetModel m;
    m.header.patchIndex = 42;
    writePatchName (m.header, "Round Trip");
    m.modules[MODULE_DLY].values[14] = 0.25f;
    m.expAssigns[8].bound2 = -3.0f;
    m.quickKnobs[2].target = QUICK_KNOB_TEMPO;
    m.ctrls[3].moduleMask = 0x0A5;

    const auto blob = m.serialize();
    ASSERT_EQ (blob.size(), kPresetBlobBytes);
    // The stored checksum covers only the record bytes before it, not its own four bytes.
    EXPECT_EQ (blobCrc (blob), referenceCrc (blob.getRawDataPointer(), kPresetRecordBytes));

    // Record headers at their fixed offsets.
    struct At { int offset; uint16_t type, length; };
    // Each stride is the payload length plus a 4-byte header. Header 88+4 gives 92, and chain 16+4
    // gives 112. Twelve modules of 72 end at 976, nine expression assigns of 16 end at 1120, three
    // quick knobs of 8 end at 1144, and four CTRL records of 12 end at 1192.
    const At at[] = { { 0, 0x0002, 88 }, { 92, 0x0008, 16 }, { 112, 0x0014, 68 }, { 112 + 72 * 11, 0x0014, 68 },
                      { 976, 0x000C, 12 }, { 976 + 16 * 8, 0x000C, 12 }, { 1120, 0x0010, 4 }, { 1144, 0x000F, 8 },
                      { 1144 + 12 * 3, 0x000F, 8 } };
    for (auto& a : at)
    {
        const auto* p = blob.getRawDataPointer() + a.offset;
        // Type and length are little-endian 16-bit words; streaming the offset names the failing
        // entry.
        EXPECT_EQ (p[0] | (p[1] << 8), a.type) << a.offset;
        EXPECT_EQ (p[2] | (p[3] << 8), a.length) << a.offset;
    }

    // Parse the blob back by its offsets into a fresh model: the blobs are equal.
    PresetModel back (static_cast<const PresetModel*> (nullptr));
    const auto* b = blob.getRawDataPointer();
    // Copies whole records, headers included, so a correct layout must reproduce the identical
    // blob and checksum from the new model.
    std::memcpy (&back.header, b, 92);
    std::memcpy (&back.chain, b + 92, 20);
    for (int i = 0; i < 12; ++i)
        std::memcpy (&back.modules[i], b + 112 + 72 * i, 72);
    for (int k = 0; k < 9; ++k)
        std::memcpy (&back.expAssigns[k], b + 976 + 16 * k, 16);
    for (int j = 0; j < 3; ++j)
        std::memcpy (&back.quickKnobs[j], b + 1120 + 8 * j, 8);
    for (int c = 0; c < 4; ++c)
        std::memcpy (&back.ctrls[c], b + 1144 + 12 * c, 12);
    EXPECT_EQ (back.serialize(), blob);
    EXPECT_EQ (readPatchName (back.header), "Round Trip");
    EXPECT_EQ (back.modules[MODULE_DLY].values[14], 0.25f);

    // A copy serialises to the same blob.
    EXPECT_EQ (PresetModel::copyFrom (&m)->serialize(), blob);
}

TEST_F (PresetModelTest, NewModelIsAnEmptyPatch)
{
    PresetModel m;
    // A new model keeps the modules in their index order 0 to 11, with VOL switched on and AMP
    // off.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (m.chain.order[i], i);
    EXPECT_EQ (m.modules[MODULE_VOL].enabled, 1);
    EXPECT_EQ (m.modules[MODULE_AMP].enabled, 0);
    EXPECT_EQ (m.header.tempo, 120);
    EXPECT_EQ (m.header.volume, 80);
    EXPECT_EQ (m.expAssigns[0].module, MODULE_VOL);
    EXPECT_EQ (m.expAssigns[1].module, 255);
    EXPECT_EQ (m.quickKnobs[0].target, QUICK_KNOB_OFF);

    // AMP's defaults come from the first entry of DataManager's AMP algorithm list: both its code
    // and its first default value.
    const auto& amps = DataManager::getInstance()->getAlgorithms ("AMP");
    ASSERT_FALSE (amps.isEmpty());
    EXPECT_EQ ((int) m.modules[MODULE_AMP].algorithmCode, amps[0]->code);
    EXPECT_EQ (m.modules[MODULE_AMP].values[0], amps[0]->defaults[0]);
}

TEST_F (PresetModelTest, CopyAssignAndResetRules)
{
    PresetModel src;
    src.header.patchIndex = 0xFFFF;
    src.header.unused15 = 7;
    src.selectedModule = 4;
    src.setSelectedMark (1);
    src.ctrls[1].moduleMask = 0xFFFFFFFFu;
    src.ctrls[1].unused = 0x1234;

    // The copy drops the selection state and sanitises the header and CTRL records, as the checks
    // below show.
    auto copy = PresetModel::copyFrom (&src);
    EXPECT_EQ (copy->header.patchIndex, 0);          // 0xFFFF reads as 0
    EXPECT_EQ (copy->header.unused15, 0);            // byte 15 is not carried
    EXPECT_EQ (copy->selectedModule, 0);
    EXPECT_EQ (copy->getSelectedMark(), 0);
    EXPECT_EQ (copy->ctrls[1].moduleMask, 0x0FFFu);  // only the twelve module bits
    EXPECT_EQ (copy->ctrls[1].unused, 0);

    PresetModel dest;
    dest.selectedModule = 9;
    dest.setSelectedMark (1);
    // assign brings over the patch content but leaves the destination's selected module and mark
    // as they were.
    dest.assign (src);
    EXPECT_EQ (dest.selectedModule, 9);
    EXPECT_EQ (dest.getSelectedMark(), 1);

    // replaceWith keeps the object and gives what a copy would.
    dest.replaceWith (src);
    EXPECT_EQ (dest.serialize(), copy->serialize());
    EXPECT_EQ (dest.selectedModule, 0);

    // Reset keeps the SND and RTN bits and bits 12 to 31; clears the ten switchable ones.
    PresetModel r;
    // Traced: 0xF000FFFF keeps 0xF000F000 for bits 12 to 31, and of the low twelve bits only 0x018
    // survives, so the SND and RTN bits are bits 3 and 4.
    r.ctrls[2].moduleMask = 0xF000FFFFu;
    r.resetToDefaults();
    EXPECT_EQ (r.ctrls[2].moduleMask, 0xF000F018u);
}

TEST_F (PresetModelTest, TextFieldsWithBytesOutside32To126)
{
    // The label and note drop bytes outside 32 to 126 and stop at the zero byte. The name keeps
    // the 0x01, giving four characters.
    PatchHeaderRecord h;
    const uint8_t bytes[] = { 0x41, 0x42, 0x01, 0x43, 0x00 };
    std::memcpy (h.label, bytes, 5);
    std::memcpy (h.name, bytes, 5);
    const uint8_t note[] = { 0x1F, 'n', 0x7F, 'o', 0xC3, 't', 'e', 0 };
    std::memcpy (h.note, note, sizeof (note));

    EXPECT_EQ (readPatchLabel (h), "ABC");
    const auto name = readPatchName (h);
    ASSERT_EQ (name.length(), 4);
    EXPECT_EQ ((int) name[2], 1);
    EXPECT_EQ (readPatchNote (h), "note");

    // Twenty characters are cut to the 16-byte name field; writing an empty string zeroes all 16
    // bytes.
    writePatchName (h, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ (readPatchName (h), "ABCDEFGHIJKLMNOP");
    writePatchName (h, {});
    for (auto b : h.name)
        EXPECT_EQ (b, 0);
}

TEST_F (PresetModelTest, UserIrPartOnlyForUserImpulseResponses)
{
    PresetModel m;
    // This code is one below 0x0A100000, so the two checks straddle the point where a user-IR part
    // appears.
    m.modules[MODULE_CAB].algorithmCode = 0x0A0FFFFF;
    EXPECT_TRUE (m.serializeUserIr().isEmpty());

    m.modules[MODULE_CAB].algorithmCode = 0x0A100000;
    const auto part = m.serializeUserIr();
    // The part is one record, type 0x1009 with a 24-byte payload: 28 bytes in all. Then comes a
    // 4-byte big-endian plain byte sum of those 28 bytes, not a CRC.
    ASSERT_EQ (part.size(), 32);
    EXPECT_EQ (part[0] | (part[1] << 8), 0x1009);
    EXPECT_EQ (part[2] | (part[3] << 8), 24);
    uint32_t sum = 0;
    for (int i = 0; i < 28; ++i)
        sum += part[i];
    EXPECT_EQ ((uint32_t (part[28]) << 24) | (uint32_t (part[29]) << 16) | (uint32_t (part[30]) << 8) | part[31], sum);
}

TEST_F (PresetModelTest, TemplateElementReadsItsAttributes)
{
    auto xml = juce::parseXML (R"(<Patch Name="Tmpl" volume="77" ID="3">
        <Module Module="AMP" switch="yes" code="2097153"><Param ID="0" value="2.5"/><Param ID="15" value="9"/><Param ID="4" value="1"/></Module>
        <Module Module="XYZ" switch="1" code="5"/>
        <Module Module="fx1" switch="1" code="5"/>
      </Patch>)");
    ASSERT_NE (xml, nullptr);
    PresetModel m (*xml);
    EXPECT_EQ (readPatchName (m.header), "Tmpl");
    EXPECT_EQ (m.header.volume, 77);
    EXPECT_EQ (m.header.patchIndex, 3);
    // switch="yes" counts as enabled, and code is read as a decimal number.
    EXPECT_EQ (m.modules[MODULE_AMP].enabled, 1);
    EXPECT_EQ (m.modules[MODULE_AMP].algorithmCode, 2097153u);
    // paramCount equals the number of Param children given, three here.
    EXPECT_EQ (m.modules[MODULE_AMP].paramCount, 3);
    EXPECT_EQ (m.modules[MODULE_AMP].values[0], 2.5f);
    EXPECT_EQ (m.modules[MODULE_AMP].values[4], 1.0f);
    // Lowercase "fx1" does not match FX1, and the unknown "XYZ" matches no module.
    EXPECT_EQ (m.modules[MODULE_FX1].enabled, 0);   // names compare letter for letter
    // Each of the four CTRL records carries its own position as its index.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (m.ctrls[c].index, c);
}
