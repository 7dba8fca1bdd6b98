/*
 * Tests the clone block format: its CRC, its byte layout, what isCloneBlockAccepted takes, and the
 * shorter upload form made by makeCloneUploadBlock. zeroBlock and filledBlock build blocks on the
 * heap and clear them with memset, so no byte, padding included, is left undefined; filledBlock
 * also seals its block. bytes gives a raw byte view, so tests can flip single bytes and check
 * offsets.
 */
#include "import/CloneBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
std::unique_ptr<CloneBlock> zeroBlock()
{
    auto block = std::make_unique<CloneBlock>();
    std::memset (block.get(), 0, sizeof (CloneBlock));
    return block;
}

/** A full block with distinct values everywhere, sealed. */
std::unique_ptr<CloneBlock> filledBlock()
{
    auto block = zeroBlock();
    block->payloadBytes = clonePayloadBytes;
    for (int i = 0; i < 5; ++i)
    {
        block->preBiquad[i] = 0.1 * i;
        block->postBiquad[i] = -0.2 * i;
    }
    block->shaperGainPos = 0.8f;
    block->shaperGainNeg = 0.7f;
    block->shaperSlopePos = 3.0f;
    block->shaperSlopeNeg = 4.0f;
    block->preFirLength = 128;
    block->postFirOffset = 128;
    block->postFirLength = 2048;
    // Every tap differs and none is zero, so a copy that drops or shifts a tap shows up in the
    // comparisons.
    for (int i = 0; i < 2176; ++i)
        block->firData[i] = (float) (i + 1) * 0.001f;
    sealCloneBlock (*block);
    return block;
}

uint8_t* bytes (CloneBlock* b) { return reinterpret_cast<uint8_t*> (b); }
}

TEST (CloneBlock, CrcIsModbusStoredHighByteFirst)
{
    const char* check = "123456789";
    // 0x4B37 is the standard check value of CRC-16/MODBUS for "123456789"; with no input the
    // register keeps its start value 0xFFFF.
    EXPECT_EQ (crc16Modbus (reinterpret_cast<const uint8_t*> (check), 9), 0x4B37);
    EXPECT_EQ (crc16Modbus (nullptr, 0), 0xFFFF);

    auto block = zeroBlock();
    block->size = cloneBlockBytes;
    const uint16_t crc = cloneBlockCrc (block.get());
    block->crc = crc;
    // The CRC covers byte 12 to the end and is stored at bytes 8 and 9, high byte first.
    const uint16_t reg = crc16Modbus (bytes (block.get()) + 12, cloneBlockBytes - 12);
    EXPECT_EQ (bytes (block.get())[8], reg >> 8);
    EXPECT_EQ (bytes (block.get())[9], reg & 0xFF);
}

TEST (CloneBlock, SealedBlockHasItsLayoutAndIsAccepted)
{
    auto block = filledBlock();
    EXPECT_EQ (std::memcmp (block->magic, "KXDA", 4), 0);
    EXPECT_EQ (block->size, 8840u);
    EXPECT_EQ (block->crc, cloneBlockCrc (block.get()));
    EXPECT_NE (block->crc, 0);
    EXPECT_TRUE (isCloneBlockAccepted (*block));
    // The size field at offset 4 and payloadBytes at 20, little-endian.
    EXPECT_EQ (bytes (block.get())[4], 0x88);
    EXPECT_EQ (bytes (block.get())[5], 0x22);
    EXPECT_EQ (bytes (block.get())[20], 0x00);
    EXPECT_EQ (bytes (block.get())[21], 0x22);
}

TEST (CloneBlock, EveryByteFrom12ChangesTheCrcAndTheHeaderStartDoesNot)
{
    auto block = filledBlock();
    const uint16_t sealed = block->crc;
    // Flipping one bit anywhere from byte 12 on must change the CRC; the bit is restored before
    // the next byte.
    for (int i = 12; i < cloneBlockBytes; ++i)
    {
        bytes (block.get())[i] ^= 0x01;
        ASSERT_NE (cloneBlockCrc (block.get()), sealed) << "byte " << i;
        bytes (block.get())[i] ^= 0x01;
    }
    // magic and reserved bytes 10, 11 lie outside the CRC; size must stay 8840.
    for (int i : { 0, 1, 2, 3, 10, 11 })
    {
        bytes (block.get())[i] ^= 0x5A;
        EXPECT_EQ (cloneBlockCrc (block.get()), sealed) << "byte " << i;
        bytes (block.get())[i] ^= 0x5A;
    }
    // Byte 18 or 19 set: inside the CRC and refused anyway.
    block->reserved19 = 1;
    block->crc = cloneBlockCrc (block.get());
    EXPECT_FALSE (isCloneBlockAccepted (*block));
}

TEST (CloneBlock, SizeOtherThan8840GivesZero)
{
    auto block = filledBlock();
    // 0x88220000 is 8840 with its bytes reversed, so a size read in the wrong byte order also
    // gives 0.
    for (uint32_t size : { 0u, 4744u, 8839u, 8841u, 0x88220000u })
    {
        block->size = size;
        EXPECT_EQ (cloneBlockCrc (block.get()), 0) << size;
    }
    EXPECT_EQ (cloneBlockCrc (nullptr), 0);
    auto zero = zeroBlock();
    EXPECT_EQ (cloneBlockCrc (zero.get()), 0);
    // An all-zero block has size 0, so its CRC is 0 and matches the stored 0.
    EXPECT_TRUE (isCloneBlockAccepted (*zero));     // which is why the analysis never hands one over
}

TEST (CloneBlock, UploadFormTable)
{
    struct Case { uint32_t postLength; uint32_t expected; };
    // postFirLength is capped at 1024: 2048 and 1025 give 1024, while 1024 and 512 stay as they
    // are.
    for (const Case c : { Case { 2048, 1024 }, Case { 1025, 1024 }, Case { 1024, 1024 }, Case { 512, 512 } })
    {
        auto src = filledBlock();
        src->postFirLength = c.postLength;
        auto dst = zeroBlock();
        ASSERT_TRUE (makeCloneUploadBlock (dst.get(), src.get()));
        // The upload form is 4744 bytes: 136 of header and 4608 of payload, which is 128 pre and
        // 1024 post taps of 4 bytes each; its CRC is left at 0.
        EXPECT_EQ (dst->size, 4744u);
        EXPECT_EQ (dst->crc, 0);
        EXPECT_EQ (dst->payloadBytes, 4608u);
        EXPECT_EQ (dst->postFirLength, c.expected) << c.postLength;
        EXPECT_EQ (dst->preFirOffset, 0u);
        EXPECT_EQ (dst->preFirLength, 128u);
        EXPECT_EQ (dst->postFirOffset, 128u);
        EXPECT_EQ (std::memcmp (dst->magic, "KXDA", 4), 0);
        // Bytes 24 to 119 are the two five-double biquads and the four shaper floats, 80 plus 16
        // bytes, copied unchanged.
        EXPECT_EQ (std::memcmp (bytes (dst.get()) + 24, bytes (src.get()) + 24, 96), 0);   // biquads, shaper
        // All 128 pre taps and the first 1024 post taps, then zeros to the end of the buffer.
        EXPECT_EQ (std::memcmp (dst->firData, src->firData, 4608), 0);
        for (int i = cloneUploadBytes; i < cloneBlockBytes; ++i)
            ASSERT_EQ (bytes (dst.get())[i], 0) << i;
    }
}

TEST (CloneBlock, UploadCopiesOnlyTheSourcePayload)
{
    auto src = filledBlock();
    // Only the first 1000 payload bytes of the source are copied; everything after them in the
    // destination stays zero.
    src->payloadBytes = 1000;
    auto dst = zeroBlock();
    ASSERT_TRUE (makeCloneUploadBlock (dst.get(), src.get()));
    EXPECT_EQ (std::memcmp (dst->firData, src->firData, 1000), 0);
    for (int i = cloneHeaderBytes + 1000; i < cloneBlockBytes; ++i)
        ASSERT_EQ (bytes (dst.get())[i], 0) << i;
}

TEST (CloneBlock, UploadRefusedWithByte18Or19Set)
{
    for (int which : { 18, 19 })
    {
        auto src = filledBlock();
        bytes (src.get())[which] = 0x80;
        src->crc = cloneBlockCrc (src.get());      // a right CRC does not help
        auto dst = zeroBlock();
        // The refusal writes nothing to the destination.
        EXPECT_FALSE (makeCloneUploadBlock (dst.get(), src.get()));
        for (int i = 0; i < cloneBlockBytes; ++i)
            ASSERT_EQ (bytes (dst.get())[i], 0) << i;
    }
}
