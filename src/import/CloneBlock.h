#pragma once

#include <cstddef>
#include <cstdint>

/** The clone data block: a small signal chain (pre biquad, 128-tap pre FIR, asymmetric
    waveshaper, post biquad, post FIR) as the unit reads it. All fields little-endian; the
    layout below matches a little-endian host byte for byte. */
#pragma pack(push, 1)
struct CloneBlock
{
    char magic[4];              // "KXDA"
    uint32_t size;              // 8840, or 4744 in the upload form
    uint16_t crc;               // CRC-16 of bytes 12..8839, high byte stored first
    uint8_t reserved10[2];
    uint8_t reserved12[4];
    uint8_t reserved16[2];
    uint8_t reserved18;         // non-zero: refused for upload
    uint8_t reserved19;         // non-zero: refused for upload
    uint32_t payloadBytes;      // bytes of firData: 8704, or 4608 in the upload form
    double preBiquad[5];        // b0, b1, b2, a1, a2
    double postBiquad[5];
    float shaperGainPos;
    float shaperGainNeg;
    float shaperSlopePos;
    float shaperSlopeNeg;
    uint32_t preFirOffset;      // in floats within firData
    uint32_t preFirLength;
    uint32_t postFirOffset;
    uint32_t postFirLength;
    float firData[2176];        // taps at 44100 Hz: pre FIR, then post FIR
};
#pragma pack(pop)

constexpr int cloneBlockBytes = 8840;
constexpr int cloneUploadBytes = 4744;
constexpr int cloneHeaderBytes = 136;
constexpr uint32_t clonePayloadBytes = 8704;
constexpr uint32_t cloneUploadPayloadBytes = 4608;
constexpr uint32_t cloneUploadMaxPostTaps = 1024;

static_assert (sizeof (CloneBlock) == cloneBlockBytes, "clone block layout");
static_assert (offsetof (CloneBlock, payloadBytes) == 20, "clone block layout");
static_assert (offsetof (CloneBlock, preBiquad) == 24, "clone block layout");
static_assert (offsetof (CloneBlock, shaperGainPos) == 104, "clone block layout");
static_assert (offsetof (CloneBlock, preFirOffset) == 120, "clone block layout");
static_assert (offsetof (CloneBlock, firData) == cloneHeaderBytes, "clone block layout");

/** CRC-16/MODBUS (init 0xFFFF, reflected 0xA001, no final XOR) of a byte run, as the register value. */
uint16_t crc16Modbus (const uint8_t* data, size_t length);

/** The seal of a full block: the CRC of bytes 12..8839 with its two bytes swapped, so that
    storing it little-endian at offset 8 puts the high byte first. 0 for no block or a size
    field other than 8840 (nothing beyond the header is read then). */
uint16_t cloneBlockCrc (const CloneBlock* block);

/** Writes the 4744-byte upload form of src into dst (a zero-filled 8840-byte block).
    False, writing nothing, when byte 18 or 19 of src is set. */
bool makeCloneUploadBlock (CloneBlock* dst, const CloneBlock* src);

/** A finished block may be uploaded: its stored CRC matches and bytes 18 and 19 are zero. */
bool isCloneBlockAccepted (const CloneBlock& block);

/** Writes magic, size, zeroes bytes 10..19 and stores the CRC; every other field must be final. */
void sealCloneBlock (CloneBlock& block);
