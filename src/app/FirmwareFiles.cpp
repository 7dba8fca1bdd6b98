/*
 * Recognises firmware files for this unit and rebuilds an FRMW image from a ZRFW container. FRMW
 * bytes are parsed little-endian into FirmwareFileHeader, and bytes that are not there read as
 * zero. A container is read whole, its body is unpacked with LZO1X when flagged, and its part
 * entries are copied into a fresh FRMW image whose part table and 8-bit checksum are computed
 * here. Each offset taken from a file is checked against the buffer size before it is used.
 */
#include "app/FirmwareFiles.h"

#include "model/ConstVar.h"
#include "platform/Platform.h"

#include <lzo/lzo1x.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
// Bytes 0–47 hold the magic, the length, four 16-bit words and two 16-byte fields; bytes 48–79
// hold four offset/length pairs.
constexpr size_t kHeaderSize = 80;       // FRMW header with its part table
constexpr size_t kTableStart = 48;       // part offsets count from here
constexpr size_t kContainerHeaderSize = 56;
constexpr size_t kEntrySize = 16;
constexpr int kMaxEntries = 8;

juce::uint32 read32 (const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
}

void write32 (juce::uint8* p, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8) (value >> (8 * i));
}

/** "KTR-450" followed by zero bytes, 16 bytes in all. */
std::array<juce::uint8, 16> expectedModelName()
{
    std::array<juce::uint8, 16> name {};
    const auto text = kModelDesignation.toStdString();
    // A designation longer than 16 bytes is cut. A shorter one leaves the rest zero, so the
    // compare also checks the padding.
    std::memcpy (name.data(), text.data(), juce::jmin (text.size(), name.size()));
    return name;
}

bool hasExpectedModelName (const juce::uint8* field)
{
    const auto expected = expectedModelName();
    return std::memcmp (field, expected.data(), expected.size()) == 0;
}

/** Reads up to maxBytes from the start of the file; false when it is no regular file or
    cannot be opened. */
bool readPrefix (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    if (! platform::isRegularFile (file))
        return false;
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;
    out.setSize (maxBytes, true);
    // A short file gives fewer bytes, and got is clamped at zero so the block size never goes
    // negative.
    const int got = stream.read (out.getData(), (int) maxBytes);
    out.setSize ((size_t) juce::jmax (0, got));
    return true;
}

/** Reads the whole file when it is not larger than the firmware bound. */
bool readBoundedFile (const juce::File& file, juce::MemoryBlock& out)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) kMaxFirmwareFileSize)
        return false;
    return readPrefix (file, (size_t) file.getSize(), out);
}

// Wraps modulo 256: bytes 0xFF and 0x02 sum to 0x01.
juce::uint8 sum8 (const juce::uint8* data, size_t size)
{
    juce::uint8 sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = (juce::uint8) (sum + data[i]);
    return sum;
}

/** True when an entry of the given offset and length lies inside a block of the given size. */
bool liesWithin (juce::uint64 offset, juce::uint64 length, juce::uint64 size)
{
    // Never computes offset + length, so large values cannot wrap. Offset 10 with length 5 in size
    // 12 fails because 10 > 12 − 5.
    return length <= size && offset <= size - length;
}
} // namespace

bool isZrfwFile (const juce::File& file)
{
    juce::MemoryBlock prefix;
    return readPrefix (file, 4, prefix) && prefix.getSize() == 4 && std::memcmp (prefix.getData(), "ZRFW", 4) == 0;
}

FirmwareFileHeader parseFirmwareHeader (const void* data, size_t size)
{
    FirmwareFileHeader header;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    size_t pos = 0;
    // Each reader advances pos by its width even past the end, so later fields keep their fixed
    // positions and read as zero when the data is short.
    auto next32 = [&] { juce::uint32 v = pos + 4 <= size ? read32 (bytes + pos) : 0; pos += 4; return v; };
    auto next16 = [&] { juce::uint16 v = pos + 2 <= size ? (juce::uint16) (bytes[pos] | (bytes[pos + 1] << 8)) : 0; pos += 2; return v; };
    auto nextField = [&] (juce::uint8* field)
    {
        if (pos < size)
            std::memcpy (field, bytes + pos, juce::jmin ((size_t) 16, size - pos));
        pos += 16;
    };

    header.magic = next32();
    header.dataLength = next32();
    header.word8 = next16();
    header.word10 = next16();
    header.word12 = next16();
    header.checksum = next16();
    nextField (header.modelName);
    nextField (header.reserved);

    // The table holds parts 0, 16, 1 and 2 in this order.
    const FirmwareFileHeader::Part order[] = { FirmwareFileHeader::part0, FirmwareFileHeader::part16,
                                               FirmwareFileHeader::part1, FirmwareFileHeader::part2 };
    for (auto part : order)
    {
        // Stored offsets count from byte 48, and adding kTableStart makes them absolute in the
        // image.
        header.parts[part].offset = next32() + (juce::uint32) kTableStart;
        header.parts[part].length = next32();
    }
    return header;
}

FirmwareFileHeader readFirmwareHeader (const juce::File& file)
{
    juce::MemoryBlock prefix;
    if (! readPrefix (file, kHeaderSize, prefix))
        return {};
    return parseFirmwareHeader (prefix.getData(), prefix.getSize());
}

bool isFirmwareImageCompatible (const void* data, size_t size)
{
    // The whole header with its part table must be there.
    if (size < kHeaderSize)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto header = parseFirmwareHeader (data, size);
    if (header.magic != kFirmwareMagic || ! hasExpectedModelName (header.modelName))
        return false;

    // The checked data and every part must lie inside the image.
    if (! liesWithin (kTableStart, header.dataLength, size))
        return false;
    for (size_t i = 0; i < 4; ++i)
    {
        // Reads the raw table instead of header.parts, whose order and base differ; the 64-bit sum
        // keeps stored + 48 from wrapping.
        const auto stored = read32 (bytes + kTableStart + 8 * i);
        const auto length = read32 (bytes + kTableStart + 8 * i + 4);
        // Empty parts are exempt, so their stored offset may hold any value.
        if (length > 0 && ! liesWithin ((juce::uint64) stored + kTableStart, length, size))
            return false;
    }

    // Only the low byte of the stored checksum word is compared.
    return sum8 (bytes + kTableStart, header.dataLength) == (header.checksum & 0xff);
}

bool isFirmwareFileCompatible (const juce::File& file)
{
    if (isZrfwFile (file))
    {
        juce::MemoryBlock prefix;
        // A container's model name sits at bytes 12–27, so only this prefix is read and the
        // container is not unpacked here.
        return readPrefix (file, 28, prefix) && prefix.getSize() == 28
               && hasExpectedModelName (static_cast<const juce::uint8*> (prefix.getData()) + 12);
    }

    juce::MemoryBlock image;
    return readBoundedFile (file, image) && isFirmwareImageCompatible (image.getData(), image.getSize());
}

juce::MemoryBlock loadZrfwImage (const juce::File& file)
{
    juce::MemoryBlock container;
    if (! readBoundedFile (file, container) || container.getSize() < kContainerHeaderSize)
        return {};
    const auto* bytes = static_cast<const juce::uint8*> (container.getData());
    const size_t size = container.getSize();

    // Only the first eight entries are used; the body follows every declared entry.
    const int declared = bytes[34];
    const int used = juce::jmin (declared, kMaxEntries);
    const size_t bodyStart = kContainerHeaderSize + kEntrySize * (size_t) declared;
    if (size <= bodyStart)
        return {};

    const juce::uint8* body = bytes + bodyStart;
    size_t bodySize = size - bodyStart;
    std::vector<juce::uint8> unpacked;

    // A value of 1 in byte 33 marks an LZO1X body that starts with its unpacked size as four
    // little-endian bytes.
    if (bytes[33] == 1)
    {
        if (bodySize <= 4)
            return {};
        const juce::uint64 packedSize = bodySize - 4;
        const juce::uint64 declaredSize = read32 (body);
        // No LZO1X stream grows by more than 256 times; anything claiming more is broken.
        if (declaredSize > kMaxFirmwareFileSize || declaredSize > packedSize * 256 + 4096)
            return {};

        // Initialised once per process; if the init fails, every packed container is refused.
        static const bool lzoReady = lzo_init() == LZO_E_OK;
        if (! lzoReady)
            return {};

        // At least one byte is allocated so data() points at storage even for a declared size of
        // zero. unpackedSize goes in as the capacity and comes back as the number of bytes
        // written.
        unpacked.resize (juce::jmax ((size_t) declaredSize, (size_t) 1));
        lzo_uint unpackedSize = (lzo_uint) declaredSize;
        if (lzo1x_decompress_safe (body + 4, (lzo_uint) packedSize, unpacked.data(), &unpackedSize, nullptr) != LZO_E_OK)
            return {};
        body = unpacked.data();
        bodySize = (size_t) unpackedSize;
    }

    // Parts in image order 0, 16, 1, 2.
    struct Slice { size_t offset = 0, length = 0; };
    Slice parts[4];
    for (int i = 0; i < used; ++i)
    {
        const auto* entry = bytes + kContainerHeaderSize + kEntrySize * (size_t) i;
        int slot;
        // Byte 3 of an entry is the part number. 16 and 17 both fill the part-16 slot, other
        // numbers are skipped, and a later entry for a slot replaces an earlier one.
        switch (entry[3])
        {
            case 0:  slot = 0; break;
            case 16:
            case 17: slot = 1; break;
            case 1:  slot = 2; break;
            case 2:  slot = 3; break;
            default: continue;
        }
        const auto offset = read32 (entry + 8);
        const auto length = read32 (entry + 12);
        // An entry pointing outside the body, unpacked or not, is dropped and its part stays
        // empty.
        if (! liesWithin (offset, length, bodySize))
            continue;
        parts[slot] = { offset, length };
    }

    // The 32-byte part table counts as covered data, so part offsets start at 32. Lengths 100, 0,
    // 50 and 20 give offsets 32, 132, 132 and 182, a dataLength of 202 and a 250-byte image.
    juce::uint64 dataLength = 32;
    for (auto& part : parts)
        dataLength += part.length;
    if (kTableStart + dataLength > kMaxFirmwareFileSize)
        return {};

    juce::MemoryBlock image (kTableStart + (size_t) dataLength, true);
    auto* out = static_cast<juce::uint8*> (image.getData());
    std::memcpy (out, "FRMW", 4);
    write32 (out + 4, (juce::uint32) dataLength);
    // These header bytes are taken from the container. Bytes 9, 12 and 13 stay zero because the
    // block was cleared when it was made.
    out[8] = bytes[32];
    out[10] = bytes[29];
    out[11] = bytes[28];
    std::memcpy (out + 16, bytes + 12, 16);
    std::memcpy (out + 32, bytes + 40, 16);

    juce::uint32 offset = 32;
    size_t pos = kHeaderSize;
    for (size_t i = 0; i < 4; ++i)
    {
        write32 (out + kTableStart + 8 * i, offset);
        write32 (out + kTableStart + 8 * i + 4, (juce::uint32) parts[i].length);
        if (parts[i].length > 0)
            std::memcpy (out + pos, body + parts[i].offset, parts[i].length);
        offset += (juce::uint32) parts[i].length;
        pos += parts[i].length;
    }

    // The sum covers the table and all part bytes, which is the range isFirmwareImageCompatible
    // checks.
    out[14] = sum8 (out + kTableStart, (size_t) dataLength);
    out[15] = 0;
    return image;
}
