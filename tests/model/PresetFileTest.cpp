// The patch file reader on its own: the system CAB, the location rewrite and the bounds.
#include "model/PresetFileTestBytes.h"

#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetFile.h"

#include <gtest/gtest.h>

using namespace preset_file_test;

namespace
{
class PresetFileTest : public ::testing::Test
{
protected:
    // Each test replaces the language step with a no-op before any DataManager is made.
    void SetUp() override { DataManager::setLanguageStep ([] (DataManager&) {}); }
};

Bytes fileOf (const PresetModel& patch)
{
    const auto m = makePresetFileBytes (patch, 0x010203);
    return Bytes (m.begin(), m.end());
}

/** A patch on the CAB code with the CAB switched off and its values known. */
std::unique_ptr<PresetModel> patchOn (uint32_t cabCode)
{
    auto p = std::make_unique<PresetModel>();
    writePatchName (p->header, "Fixture");
    p->header.patchIndex = 5;
    p->chain.patchIndex = 5;
    p->modules[MODULE_CAB].algorithmCode = cabCode;
    p->modules[MODULE_CAB].enabled = 0;
    // CAB values 3 + i differ from the system cabinet's 0.5 × i, and the MOD value of 9 checks
    // that modules other than CAB pass through untouched.
    for (int i = 0; i < kNumParamSlots; ++i)
        p->modules[MODULE_CAB].values[i] = 3.0f + (float) i;
    p->modules[MODULE_MOD].values[2] = 9.0f;
    return p;
}

SystemCab systemCab()
{
    SystemCab cab;
    cab.valid = true;
    cab.code = 0x0A000000;
    for (int i = 0; i < kNumParamSlots; ++i)
        cab.values[i] = 0.5f * (float) i;
    return cab;
}

// Checks the status and returns the prepared blob, which is empty in every refused case.
Bytes prepare (const Bytes& file, int slot, bool useSystemCab, PresetFileStatus expected = PresetFileStatus::ok)
{
    DeviceMessage blob;
    EXPECT_EQ (preparePresetBlob (file.data(), file.size(), slot, useSystemCab, systemCab(), blob), expected);
    return Bytes (blob.begin(), blob.end());
}

/** The blob with the header's and the chain order's location fields set to the slot. */
Bytes located (Bytes blob, int slot)
{
    // Writes the slot little-endian at offsets 4 and 96, so slot 0x0123 becomes 0x23 then 0x01.
    for (size_t at : { (size_t) 4, (size_t) 96 })
    {
        blob[at] = uint8_t (slot);
        blob[at + 1] = uint8_t (slot >> 8);
    }
    return blob;
}
} // namespace

TEST_F (PresetFileTest, SystemCabReplacesOnlyAUserIrAndNormalisesTheLengths)
{
    const auto userIr = patchOn (0x0A100003);
    const auto factory = patchOn (0x0A000002);

    // A standard blob on a user IR whose header claims a payload of 90 bytes.
    auto claimed = blobOf (*userIr);
    // The header claims 90 bytes, but the prepared blob reports 88 at offset 2.
    claimed[2] = 90;
    const auto replaced = prepare (fileWithBlob (fileOf (*userIr), claimed), 40, true);
    ASSERT_EQ (replaced.size(), (size_t) kPresetBlobBytes);
    PresetModel decoded (static_cast<const PresetModel*> (nullptr));
    decodePresetBlob (replaced.data(), decoded);
    EXPECT_EQ (le16 (replaced, 2), 88);
    EXPECT_EQ (decoded.header.patchIndex, 40);
    EXPECT_EQ (decoded.chain.patchIndex, 40);
    EXPECT_EQ (readPatchName (decoded.header), "Fixture");
    EXPECT_EQ (decoded.modules[MODULE_CAB].algorithmCode, 0x0A000000u);
    EXPECT_EQ (decoded.modules[MODULE_CAB].enabled, 0);
    for (int i = 0; i < kNumParamSlots; ++i)
        EXPECT_FLOAT_EQ (decoded.modules[MODULE_CAB].values[i], 0.5f * (float) i);
    EXPECT_FLOAT_EQ (decoded.modules[MODULE_MOD].values[2], 9.0f);

    struct Case { const char* name; Bytes file; bool useSystemCab; bool refused; Bytes sent; };
    // A system cabinet replaces only a user IR, and without the flag a user IR is kept. A
    // 1200-byte blob passes through with only its location rewritten when its cabinet is a factory
    // one. A 1200-byte blob on a user IR with the system cabinet requested is refused as
    // errorFile.
    const Case cases[] = {
        { "factory cabinet, system CAB",  fileOf (*factory), true, false, located (blobOf (*factory), 40) },
        { "user IR, no system CAB",       fileOf (*userIr), false, false, located (blobOf (*userIr), 40) },
        { "1200 bytes, factory cabinet",  fileWithBlob (fileOf (*factory), grownBlob (*factory, 1200)), true, false,
                                          located (grownBlob (*factory, 1200), 40) },
        { "1200 bytes, user IR",          fileWithBlob (fileOf (*userIr), grownBlob (*userIr, 1200)), true, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (prepare (c.file, 40, c.useSystemCab, c.refused ? PresetFileStatus::errorFile : PresetFileStatus::ok), c.sent);
    }
}

TEST_F (PresetFileTest, LocationRewriteReachesTheAddressRecordAndStaysInsideShortRecords)
{
    const auto patch = patchOn (0x0A000002);
    auto blob = blobOf (*patch);
    blob.resize (kPresetRecordBytes);
    // An address record, then a chain order record too short for its field, before the CRC-32.
    blob.insert (blob.end(), { 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x05, 0x00, 0x08, 0x00, 0x01, 0x00, 0xAB });
    // The CRC-32 is appended most significant byte first.
    const auto crc = crc32Bitwise (blob.data(), blob.size());
    for (int i = 0; i < 4; ++i)
        blob.push_back (uint8_t (crc >> (24 - 8 * i)));

    const auto sent = prepare (fileWithBlob (fileOf (*patch), blob), 0x0123, false);
    auto expected = located (blob, 0x0123);
    // The address record's field, six bytes past the fixed records, also takes the slot.
    expected[kPresetRecordBytes + 6] = 0x23;
    expected[kPresetRecordBytes + 7] = 0x01;
    EXPECT_EQ (sent, expected);   // the CRC-32 passed on unchanged, the short record untouched
}

TEST_F (PresetFileTest, ReadsStayWithinTheFileLessItsSum)
{
    const auto patch = patchOn (0x0A100003);
    const auto file = fileOf (*patch);
    // The file is 1303 bytes and holds two parts. The user IR code ending in 3 is reported as slot
    // 3, with a matching sum.
    ASSERT_EQ (file.size(), 1303u);

    PresetFileHeader header;
    EXPECT_EQ (readPresetFileHeader (file.data(), file.size(), header), PresetFileStatus::ok);
    EXPECT_EQ (header.partCount(), 2);
    EXPECT_EQ (header.firmwareField(), 0x0203);
    UserIrInfoRecord record;
    bool sumMatches = false;
    ASSERT_TRUE (readPresetFileUserIr (file.data(), file.size(), record, sumMatches));
    EXPECT_TRUE (sumMatches);
    EXPECT_EQ (record.slot, 3);

    // Each prefix of the file (its sum made right) reads nothing past its end.
    for (size_t size : { (size_t) 11, (size_t) 15, (size_t) 46, (size_t) 47, (size_t) 62, (size_t) 94, (size_t) 95, (size_t) 1298 })
    {
        SCOPED_TRACE (size);
        // Keeps the first size − 4 bytes and pads back to size. resealed then sets the trailing
        // sum, so each prefix is a correctly summed file.
        Bytes cut (file.begin(), file.begin() + (long) size - 4);
        cut.resize (size);
        cut = resealed (cut);
        // The user IR record reads only when the file reaches 99 bytes.
        const bool irFits = size >= 95 + 4;
        EXPECT_EQ (readPresetFileUserIr (cut.data(), cut.size(), record, sumMatches), irFits);
        // Prefixes under 15 bytes are wrongFile and longer ones errorFile, and every one yields an
        // empty blob.
        EXPECT_EQ (prepare (cut, 1, false, size < 15 ? PresetFileStatus::wrongFile : PresetFileStatus::errorFile), Bytes());
    }
}
