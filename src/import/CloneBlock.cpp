/*
 * Computes the clone block's CRC-16/MODBUS seal, builds the shorter upload form and checks
 * finished blocks. crc16Modbus runs on a pair of 256-entry tables built once on first use.
 * cloneBlockCrc applies it to everything from byte 12 to the end of a full-size block and swaps
 * the two result bytes. sealCloneBlock stores that value, and isCloneBlockAccepted recomputes it
 * to compare. Sealing therefore has to come after every other field is final.
 */
#include "import/CloneBlock.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// The two byte tables of the table-driven Modbus form: indexed by (low register byte ^ data),
// the first gives the byte XORed into the new low byte, the second the new high byte.
struct CrcTables
{
    std::array<uint8_t, 256> low {};
    std::array<uint8_t, 256> high {};

    // Each entry is the index run through eight reflected shift/XOR steps with 0xA001; splitting
    // the 16-bit result into two bytes lets the update loop work on two byte registers.
    CrcTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            uint16_t r = (uint16_t) i;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 1) ? (uint16_t) ((r >> 1) ^ 0xA001) : (uint16_t) (r >> 1);
            low[(size_t) i] = (uint8_t) (r & 0xFF);
            high[(size_t) i] = (uint8_t) (r >> 8);
        }
    }
};

const CrcTables& crcTables()
{
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const CrcTables tables;
    return tables;
}

// Bytes 0..11 hold magic, size, crc and reserved10, so the stored crc never feeds into its own
// sum.
constexpr size_t crcStart = 12;
}

uint16_t crc16Modbus (const uint8_t* data, size_t length)
{
    const auto& t = crcTables();
    // The 0xFFFF start value, held as two bytes.
    uint8_t lo = 0xFF, hi = 0xFF;
    for (size_t i = 0; i < length; ++i)
    {
        // The old low byte XOR data picks the entry; the old high byte moves down into the low
        // byte, which is the table-driven form of shifting the 16-bit register right by eight.
        const uint8_t index = (uint8_t) (lo ^ data[i]);
        lo = (uint8_t) (hi ^ t.low[index]);
        hi = t.high[index];
    }
    return (uint16_t) ((hi << 8) | lo);
}

uint16_t cloneBlockCrc (const CloneBlock* block)
{
    // The size check runs before anything past the header is read, so a short or foreign buffer is
    // never scanned for 8828 bytes.
    if (block == nullptr || block->size != (uint32_t) cloneBlockBytes)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*> (block);
    const uint16_t crc = crc16Modbus (bytes + crcStart, (size_t) cloneBlockBytes - crcStart);
    // For example, a register value of 0x1234 is returned as 0x3412, which a little-endian store
    // writes as bytes 0x12 then 0x34.
    return (uint16_t) ((crc >> 8) | (crc << 8));
}

bool makeCloneUploadBlock (CloneBlock* dst, const CloneBlock* src)
{
    if (src->reserved18 != 0 || src->reserved19 != 0)
        return false;
    auto* out = reinterpret_cast<uint8_t*> (dst);
    const auto* in = reinterpret_cast<const uint8_t*> (src);
    std::memcpy (out, in, (size_t) cloneHeaderBytes);
    dst->payloadBytes = cloneUploadPayloadBytes;
    // 4608 bytes are 1152 floats: the 128 pre taps followed by 1024 post taps.
    const uint32_t firBytes = std::min (src->payloadBytes, cloneUploadPayloadBytes);
    std::memcpy (out + cloneHeaderBytes, in + cloneHeaderBytes, firBytes);
    dst->size = (uint32_t) cloneUploadBytes;
    // The header is cut to match the truncated data: 128 + 1024 taps fit in the 1152 copied
    // floats.
    dst->postFirLength = std::min (src->postFirLength, cloneUploadMaxPostTaps);
    dst->crc = cloneBlockCrc (dst);
    return true;
}

bool isCloneBlockAccepted (const CloneBlock& block)
{
    return cloneBlockCrc (&block) == block.crc && block.reserved18 == 0 && block.reserved19 == 0;
}

void sealCloneBlock (CloneBlock& block)
{
    std::memcpy (block.magic, "KXDA", 4);
    // size has to be 8840 before cloneBlockCrc runs, because it returns 0 for any other size.
    block.size = (uint32_t) cloneBlockBytes;
    block.crc = 0;
    std::memset (block.reserved10, 0, sizeof (block.reserved10));
    std::memset (block.reserved12, 0, sizeof (block.reserved12));
    std::memset (block.reserved16, 0, sizeof (block.reserved16));
    block.reserved18 = 0;
    block.reserved19 = 0;
    block.crc = cloneBlockCrc (&block);
}
