/*
 * Tests the reading of firmware files: the compatibility rules for plain images, header parsing,
 * and the rebuilding of container files (stored or LZO-compressed body) into plain images. Helpers
 * build both formats byte by byte with little-endian 32-bit words, and each test writes the bytes
 * to a temporary file before calling the readers. A plain image is a 48-byte header, a 32-byte
 * part table and the part data; a container is a 56-byte header, 16-byte entries and a body.
 * Further tests cover damaged, short and non-regular files.
 */
#include "app/FirmwareFiles.h"

#include "harness/Harness.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Writes v little-endian at at; the caller must make sure four bytes fit there.
void put32 (Bytes& b, size_t at, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = (juce::uint8) (v >> (8 * i));
}

// Byte i is seed + 7*i modulo 256, so different seeds give parts that compare unequal.
Bytes pattern (size_t size, juce::uint8 seed)
{
    Bytes b (size);
    for (size_t i = 0; i < size; ++i)
        b[i] = (juce::uint8) (seed + i * 7);
    return b;
}

Bytes compress (const Bytes& input)
{
    EXPECT_EQ (lzo_init(), LZO_E_OK);
    // The output buffer is sized for the worst-case growth of LZO1X on incompressible input.
    Bytes out (input.size() + input.size() / 16 + 64 + 3);
    std::vector<unsigned char> work (LZO1X_1_MEM_COMPRESS);
    lzo_uint outSize = out.size();
    // EXPECT rather than ASSERT, since a helper returning a value cannot use ASSERT; a failure is
    // still reported.
    EXPECT_EQ (lzo1x_1_compress (input.data(), input.size(), out.data(), &outSize, work.data()), LZO_E_OK);
    out.resize (outSize);
    return out;
}

// FRMW images -------------------------------------------------------------------------------

/** An FRMW image holding parts 0, 16, 1, 2 (in table order) back to back after the table. */
Bytes makeImage (const std::array<Bytes, 4>& tableOrderParts, const char* model = "KTR-450")
{
    size_t dataSize = 0;
    for (auto& p : tableOrderParts)
        dataSize += p.size();
    // 48-byte header plus 32-byte table plus the data; the data length word counts everything
    // after the header, for example 32 + 347 = 379 for parts of 40, 7, 300 and 0 bytes.
    Bytes image (80 + dataSize, 0);
    std::memcpy (image.data(), "FRMW", 4);
    put32 (image, 4, (juce::uint32) (32 + dataSize));
    std::memcpy (image.data() + 16, model, std::strlen (model));
    // Table offsets are relative to the end of the 48-byte header, so the first part's offset 32
    // puts it at file position 80.
    juce::uint32 offset = 32;
    size_t pos = 80;
    for (size_t i = 0; i < 4; ++i)
    {
        put32 (image, 48 + 8 * i, offset);
        put32 (image, 52 + 8 * i, (juce::uint32) tableOrderParts[i].size());
        std::copy (tableOrderParts[i].begin(), tableOrderParts[i].end(), image.begin() + (long) pos);
        offset += (juce::uint32) tableOrderParts[i].size();
        pos += tableOrderParts[i].size();
    }
    // The checksum is the low 8 bits of the sum of every byte from 48 to the end, table included,
    // stored in byte 14.
    juce::uint8 sum = 0;
    for (size_t i = 48; i < image.size(); ++i)
        sum = (juce::uint8) (sum + image[i]);
    image[14] = sum;
    image[15] = 0x01;   // only the low byte counts
    return image;
}

/** Makes the checksum fit the image again after an edit. */
Bytes resummed (Bytes image)
{
    juce::uint8 sum = 0;
    for (size_t i = 48; i < image.size(); ++i)
        sum = (juce::uint8) (sum + image[i]);
    image[14] = sum;
    return image;
}

// Containers --------------------------------------------------------------------------------

struct Entry
{
    // The part number the entry describes; the offset and length locate its data within the
    // uncompressed body.
    juce::uint8 kind;
    juce::uint32 offset, length;
};

struct ContainerSpec
{
    Bytes body;                      // uncompressed
    std::vector<Entry> entries;
    juce::uint8 compression = 0;
    const char* model = "KTR-450";
    std::optional<juce::uint32> declaredLength;   // replaces the true length in front of the stream
    bool breakStream = false;
};

Bytes makeContainer (const ContainerSpec& spec)
{
    // 56-byte header plus one 16-byte entry each; byte 34 holds the entry count.
    Bytes out (56 + 16 * spec.entries.size(), 0);
    std::memcpy (out.data(), "ZRFW", 4);
    std::memcpy (out.data() + 12, spec.model, std::strlen (spec.model));
    // These bytes and the 16 bytes from 40 are carried into the rebuilt header; the layout test
    // expects them as word10 0x1234, word8 0x56 and reserved 0xa0 to 0xaf.
    out[28] = 0x12;
    out[29] = 0x34;
    out[32] = 0x56;
    out[33] = spec.compression;
    out[34] = (juce::uint8) spec.entries.size();
    for (int i = 0; i < 16; ++i)
        out[40 + (size_t) i] = (juce::uint8) (0xa0 + i);
    for (size_t i = 0; i < spec.entries.size(); ++i)
    {
        const size_t at = 56 + 16 * i;
        out[at + 3] = spec.entries[i].kind;
        put32 (out, at + 8, spec.entries[i].offset);
        put32 (out, at + 12, spec.entries[i].length);
    }

    // Compression 1 writes a 4-byte uncompressed length and then the LZO stream; any other value
    // stores the body as it is.
    if (spec.compression == 1)
    {
        Bytes length (4);
        put32 (length, 0, spec.declaredLength.value_or ((juce::uint32) spec.body.size()));
        auto packed = compress (spec.body);
        // Overwrites the last two thirds of the stream with 0xff so that decompression cannot
        // succeed.
        if (spec.breakStream)
            for (size_t i = packed.size() / 3; i < packed.size(); ++i)
                packed[i] = 0xff;
        out.insert (out.end(), length.begin(), length.end());
        out.insert (out.end(), packed.begin(), packed.end());
    }
    else
        out.insert (out.end(), spec.body.begin(), spec.body.end());
    return out;
}

ContainerSpec spec (Bytes body, std::vector<Entry> entries, juce::uint8 compression,
                    const char* model = "KTR-450", std::optional<juce::uint32> declared = std::nullopt,
                    bool breakStream = false)
{
    ContainerSpec s;
    s.body = std::move (body);
    s.entries = std::move (entries);
    s.compression = compression;
    s.model = model;
    s.declaredLength = declared;
    s.breakStream = breakStream;
    return s;
}

/** Parts 0, 1, 2 and 16. */
std::array<Bytes, 4> parts4 (Bytes p0, Bytes p1, Bytes p2, Bytes p16)
{
    std::array<Bytes, 4> parts;
    parts[0] = std::move (p0);
    parts[1] = std::move (p1);
    parts[2] = std::move (p2);
    parts[3] = std::move (p16);
    return parts;
}

/** A file with the bytes, deleted with the object. */
struct TempBytes
{
    explicit TempBytes (const Bytes& bytes) : temp (".bin")
    {
        temp.getFile().replaceWithData (bytes.data(), bytes.size());
    }
    juce::File file() const { return temp.getFile(); }
    juce::TemporaryFile temp;
};

/** The data of parts 0, 1, 2 and 16 in an FRMW image, by its header. */
std::array<Bytes, 4> partsOf (const juce::MemoryBlock& image)
{
    const auto header = parseFirmwareHeader (image.getData(), image.getSize());
    std::array<Bytes, 4> parts;
    const auto* bytes = static_cast<const juce::uint8*> (image.getData());
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& loc = header.parts[i];
        // A part reaching past the image fails the check and is left empty, so the helper never
        // reads outside the block.
        EXPECT_LE ((juce::uint64) loc.offset + loc.length, image.getSize());
        if ((juce::uint64) loc.offset + loc.length <= image.getSize())
            parts[i].assign (bytes + loc.offset, bytes + loc.offset + loc.length);
    }
    return parts;
}

// No bounds check; every caller passes a range inside b.
Bytes slice (const Bytes& b, size_t from, size_t length)
{
    return Bytes (b.begin() + (long) from, b.begin() + (long) (from + length));
}
} // namespace

// FRMW files: the compatibility test, with data and parts that lie outside the file refused.
TEST (FirmwareFiles, FrmwCompatibility)
{
    // Parts in table order 0, 16, 1, 2; part 2 is empty.
    const auto good = makeImage ({ pattern (40, 1), pattern (7, 2), pattern (300, 3), pattern (0, 4) });

    auto checksumOff = good;
    // Changes byte 14 without recomputing the sum, so it no longer matches.
    ++checksumOff[14];
    auto checksumHighByte = good;
    checksumHighByte[15] = 0xee;
    auto extraNameByte = good;
    // Byte 23 directly follows the seven-character model name that starts at 16.
    extraNameByte[23] = 'X';
    auto badMagic = good;
    badMagic[3] = 'V';
    auto dataBeyond = good;
    // One byte more than the file holds after the 48-byte header; the length word lies outside the
    // summed range, so the checksum still fits.
    put32 (dataBeyond, 4, (juce::uint32) (good.size() - 48 + 1));
    auto partBeyond = good;
    // Byte 60 is the length word of the second table pair, which holds part 16.
    put32 (partBeyond, 60, 1000);                    // part 16 longer than the file
    auto partWraps = good;
    put32 (partWraps, 64, 0xfffffff0);               // part 1: offset + 48 wraps in 32 bits
    put32 (partWraps, 68, 0x20);
    auto emptyPartAnywhere = good;
    put32 (emptyPartAnywhere, 72, 0xffffffff);       // part 2 is empty: its offset does not matter
    // 79 bytes, one short of the header and table together.
    auto shortHeader = Bytes (good.begin(), good.begin() + 79);
    put32 (shortHeader, 4, 0);
    shortHeader[14] = 0;

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool compatible;
    };
    const Case cases[] = {
        { "good", good, true },
        { "checksum high byte ignored", checksumHighByte, true },
        { "checksum off by one", checksumOff, false },
        { "other model", makeImage ({ pattern (40, 1), {}, {}, {} }, "KTR-451"), false },
        { "extra byte after the model name", extraNameByte, false },
        { "not FRMW", badMagic, false },
        { "data length beyond the file", dataBeyond, false },
        { "part beyond the file", resummed (partBeyond), false },
        { "part offset wraps", resummed (partWraps), false },
        { "empty part anywhere", resummed (emptyPartAnywhere), true },
        { "header cut short", shortHeader, false },
        { "empty file", {}, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempBytes file (c.bytes);
        // None of these bytes starts with the container magic, and the file check and the
        // in-memory check must agree in every case.
        EXPECT_FALSE (isZrfwFile (file.file()));
        EXPECT_EQ (isFirmwareFileCompatible (file.file()), c.compatible);
        EXPECT_EQ (isFirmwareImageCompatible (c.bytes.data(), c.bytes.size()), c.compatible);
    }
    // A missing file is refused rather than failing some other way.
    EXPECT_FALSE (isFirmwareFileCompatible (juce::File ("/nonexistent/firmware.bin")));
}

TEST (FirmwareFiles, HeaderReading)
{
    const auto p0 = pattern (40, 1), p16 = pattern (7, 2), p1 = pattern (300, 3);
    const auto image = makeImage ({ p0, p16, p1, {} });
    TempBytes file (image);
    const auto header = readFirmwareHeader (file.file());
    EXPECT_EQ (header.magic, kFirmwareMagic);
    // 32 table bytes plus 40 + 7 + 300 data bytes.
    EXPECT_EQ (header.dataLength, 32u + 347u);
    // The high byte of the checksum word is byte 15, set to 0x01 by makeImage.
    EXPECT_EQ (header.checksum >> 8, 1);
    EXPECT_EQ (juce::String ((const char*) header.modelName, 7), "KTR-450");
    EXPECT_EQ (header.parts[FirmwareFileHeader::part0].offset, 80u);
    EXPECT_EQ (header.parts[FirmwareFileHeader::part0].length, 40u);
    // Offsets are reported as file positions: 48 + 32 = 80 for part 0, then 80 + 40 = 120 and 120
    // + 7 = 127.
    EXPECT_EQ (header.parts[FirmwareFileHeader::part16].offset, 120u);   // second pair
    EXPECT_EQ (header.parts[FirmwareFileHeader::part16].length, 7u);
    EXPECT_EQ (header.parts[FirmwareFileHeader::part1].offset, 127u);
    EXPECT_EQ (header.parts[FirmwareFileHeader::part1].length, 300u);
    EXPECT_EQ (header.parts[FirmwareFileHeader::part2].length, 0u);

    // Fields the file does not hold in full read as 0.
    TempBytes cut (Bytes (image.begin(), image.begin() + 6));
    // Six bytes hold the magic but only half of the length word.
    const auto partial = readFirmwareHeader (cut.file());
    EXPECT_EQ (partial.magic, kFirmwareMagic);
    EXPECT_EQ (partial.dataLength, 0u);
    const auto missing = readFirmwareHeader (juce::File ("/nonexistent/firmware.bin"));
    EXPECT_EQ (missing.magic, 0u);
    EXPECT_EQ (missing.parts[FirmwareFileHeader::part0].offset, 0u);
}

// Containers: what each crafted file rebuilds to, and whether it counts as compatible.
TEST (FirmwareFiles, Containers)
{
    const auto body = pattern (1000, 9);
    // Each entry is kind, offset, length; the four ranges tile the 1000-byte body exactly.
    const std::vector<Entry> all = { { 0, 0, 100 }, { 1, 100, 200 }, { 2, 300, 50 }, { 16, 350, 650 } };
    const std::array<Bytes, 4> allParts = { slice (body, 0, 100), slice (body, 100, 200),
                                            slice (body, 300, 50), slice (body, 350, 650) };

    // Kind 7 is no part, so the placeholders are skipped; only the first eight entries are read,
    // so entry 7 counts and entry 8 does not.
    std::vector<Entry> tenEntries (10, Entry { 7, 0, 0 });
    tenEntries[0] = { 0, 0, 10 };
    tenEntries[7] = { 1, 10, 20 };
    tenEntries[8] = { 2, 30, 40 };   // ninth: not read

    // A megabyte of zeros compresses to a stream far smaller than its declared length.
    const Bytes zeros (1024 * 1024, 0);

    struct Case
    {
        const char* name;
        ContainerSpec spec;
        bool compatible;
        std::optional<std::array<Bytes, 4>> parts;   // none: no image
    };
    // In these cases only the model makes a container incompatible; faults in the body or entries
    // show up only in what the image rebuilds to.
    const Case cases[] = {
        { "stored", spec (body, all, 0), true, allParts },
        { "compression byte 2 means stored", spec (body, all, 2), true, allParts },
        { "compressed", spec (body, all, 1), true, allParts },
        { "compressed zeros", spec (zeros, { { 0, 0, 1024 * 1024 } }, 1), true,
          parts4 (zeros, {}, {}, {}) },
        { "other model", spec (body, all, 0, "KTR-451"), false, allParts },
        { "kind 17 is part 16", spec (body, { { 17, 5, 10 } }, 0), true,
          parts4 ({}, {}, {}, slice (body, 5, 10)) },
        { "duplicate part: the later wins", spec (body, { { 1, 0, 10 }, { 1, 20, 5 } }, 0), true,
          parts4 ({}, slice (body, 20, 5), {}, {}) },
        { "one byte past the end", spec (body, { { 0, 0, 10 }, { 2, 990, 11 } }, 0), true,
          parts4 (slice (body, 0, 10), {}, {}, {}) },
        { "exactly to the end", spec (body, { { 2, 990, 10 } }, 0), true,
          parts4 ({}, {}, slice (body, 990, 10), {}) },
        { "offset plus length overflows", spec (body, { { 0, 0xfffffff0u, 0x20 }, { 1, 0x20, 0xfffffff0u } }, 0), true,
          parts4 ({}, {}, {}, {}) },
        { "no usable entry", spec (body, { { 5, 0, 10 } }, 0), true, parts4 ({}, {}, {}, {}) },
        { "more than eight entries", spec (body, tenEntries, 0), true,
          parts4 (slice (body, 0, 10), slice (body, 10, 20), {}, {}) },
        { "broken compressed stream", spec (body, all, 1, "KTR-450", std::nullopt, true), true, std::nullopt },
        { "uncompressed length too small", spec (body, all, 1, "KTR-450", 999u), true, std::nullopt },
        { "oversize uncompressed length", spec (body, all, 1, "KTR-450", 0xffffffffu), true, std::nullopt },
        { "uncompressed length beyond any stream", spec (body, all, 1, "KTR-450", 60u * 1024 * 1024), true, std::nullopt },
        { "empty body", spec ({}, all, 0), true, std::nullopt },
        { "compressed body of four bytes", spec ({}, {}, 1), true, std::nullopt },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = makeContainer (c.spec);
        // An empty body still produces a compressed stream, so the file is cut back to the header
        // and the length word.
        if (c.spec.compression == 1 && c.spec.body.empty() && c.spec.entries.empty())
            bytes.resize (56 + 4);   // the length word alone
        TempBytes file (bytes);
        EXPECT_TRUE (isZrfwFile (file.file()));
        EXPECT_EQ (isFirmwareFileCompatible (file.file()), c.compatible);

        const auto image = loadZrfwImage (file.file());
        // Cases without expected parts must yield an empty block, not a partial image.
        if (! c.parts)
        {
            EXPECT_EQ (image.getSize(), 0u);
            continue;
        }
        ASSERT_GE (image.getSize(), 80u);
        EXPECT_EQ (partsOf (image), *c.parts);
        // A rebuilt image always passes the checksum rule; its model is the container's.
        EXPECT_EQ (isFirmwareImageCompatible (image.getData(), image.getSize()), c.compatible);
    }
}

// The rebuilt header: carried fields, table order 0, 16, 1, 2 and the checksum.
TEST (FirmwareFiles, RebuiltImageLayout)
{
    const auto body = pattern (64, 3);
    // Entries listed in the order 2, 16, 1, 0, so the rebuild has to reorder them into table order
    // 0, 16, 1, 2.
    TempBytes file (makeContainer (spec (body, { { 2, 0, 4 }, { 16, 4, 8 }, { 1, 12, 16 }, { 0, 28, 32 } }, 0)));
    const auto image = loadZrfwImage (file.file());
    // Header and table plus 4 + 8 + 16 + 32 = 60 data bytes, giving a data length of 32 + 60 = 92.
    ASSERT_EQ (image.getSize(), 48u + 32u + 60u);
    const auto* b = static_cast<const juce::uint8*> (image.getData());

    EXPECT_EQ (std::memcmp (b, "FRMW", 4), 0);
    const auto header = parseFirmwareHeader (b, image.getSize());
    EXPECT_EQ (header.dataLength, 92u);
    EXPECT_EQ (header.word8, 0x56);
    EXPECT_EQ (header.word10, 0x1234);
    EXPECT_EQ (header.word12, 0);
    // A rebuilt image has 0 in the checksum's high byte.
    EXPECT_EQ (header.checksum >> 8, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (header.reserved[i], 0xa0 + i);
    // Offset and length pairs relative to the end of the header; the loop compares the low 16 bits
    // of each word, which hold all of these values.
    const juce::uint32 table[] = { 32, 32, 64, 8, 72, 16, 88, 4 };   // 0, 16, 1, 2
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (b[48 + 4 * i] | (b[49 + 4 * i] << 8), (int) table[i]) << i;
    EXPECT_EQ (slice (Bytes (b, b + image.getSize()), 80, 32), slice (body, 28, 32));   // part 0 first

    // Kind 9 is no part, so the image holds only header and table, with every part empty at file
    // position 80.
    TempBytes none (makeContainer (spec (body, { { 9, 0, 4 } }, 0)));
    const auto empty = loadZrfwImage (none.file());
    ASSERT_EQ (empty.getSize(), 80u);
    const auto emptyHeader = parseFirmwareHeader (empty.getData(), empty.getSize());
    EXPECT_EQ (emptyHeader.dataLength, 32u);
    for (auto& part : emptyHeader.parts)
    {
        EXPECT_EQ (part.offset, 80u);
        EXPECT_EQ (part.length, 0u);
    }
}

TEST (FirmwareFiles, ShortContainers)
{
    const Bytes magicOnly { 'Z', 'R', 'F', 'W' };
    auto nameCut = makeContainer (spec (pattern (10, 1), {}, 0));
    // 27 bytes ends inside the model name field starting at 12.
    nameCut.resize (27);
    for (auto& bytes : { magicOnly, nameCut })
    {
        TempBytes file (bytes);
        EXPECT_TRUE (isZrfwFile (file.file()));
        EXPECT_FALSE (isFirmwareFileCompatible (file.file()));
        EXPECT_EQ (loadZrfwImage (file.file()).getSize(), 0u);
    }
    // Three bytes cannot hold the four-byte magic.
    TempBytes three (Bytes { 'Z', 'R', 'F' });
    EXPECT_FALSE (isZrfwFile (three.file()));
}

// Randomly damaged files: the readers stay inside their data, and whatever is rebuilt is a
// well-formed image (its length word, checksum and part table agree with its size).
TEST (FirmwareFiles, DamagedFilesStayInBounds)
{
    const auto body = pattern (600, 5);
    const std::vector<Entry> entries = { { 0, 0, 100 }, { 16, 100, 200 }, { 1, 300, 100 }, { 2, 400, 200 } };
    const std::vector<Bytes> seeds = {
        makeContainer (spec (body, entries, 0)),
        makeContainer (spec (body, entries, 1)),
        makeImage ({ pattern (100, 1), pattern (50, 2), pattern (30, 3), pattern (20, 4) }),
    };

    // A fixed seed makes each run damage the files the same way, so a failure can be reproduced.
    juce::Random random (20261216);
    juce::TemporaryFile temp (".bin");
    int rebuilt = 0;
    for (int round = 0; round < 800; ++round)
    {
        auto bytes = seeds[(size_t) random.nextInt ((int) seeds.size())];
        // Runs one to four edits, each on the bytes left by the one before.
        for (int edits = 1 + random.nextInt (4); --edits >= 0;)
        {
            if (bytes.empty())
                break;
            // Half the edits land in the first 128 bytes, where the headers and entry tables are;
            // the others can land anywhere in the file.
            const auto at = (size_t) random.nextInt (juce::jmin ((int) bytes.size(), random.nextBool() ? 128 : 1 << 20));
            switch (random.nextInt (4))
            {
                case 0: bytes[at] = (juce::uint8) random.nextInt (256); break;
                case 1: bytes.resize (at); break;
                case 2:
                    if (at + 4 <= bytes.size())
                        put32 (bytes, at, random.nextBool() ? 0xffffffffu - (juce::uint32) random.nextInt (64)
                                                            : (juce::uint32) random.nextInt (2048));
                    break;
                default: bytes[at] ^= (juce::uint8) (1 << random.nextInt (8)); break;
            }
        }
        temp.getFile().replaceWithData (bytes.data(), bytes.size());

        // The result is unused; the call only has to stay within the file.
        readFirmwareHeader (temp.getFile());
        const bool compatible = isFirmwareFileCompatible (temp.getFile());
        // A plain image the file check accepts must also pass the in-memory check on the same
        // bytes.
        if (compatible && ! isZrfwFile (temp.getFile()))
        {
            ASSERT_TRUE (isFirmwareImageCompatible (bytes.data(), bytes.size()));
        }

        const auto image = loadZrfwImage (temp.getFile());
        if (image.getSize() == 0)
            continue;
        ++rebuilt;
        ASSERT_GE (image.getSize(), 80u);
        const auto header = parseFirmwareHeader (image.getData(), image.getSize());
        // The rebuilt length word must count every byte after the 48-byte header.
        ASSERT_EQ ((size_t) header.dataLength + 48, image.getSize());
        juce::uint8 sum = 0;
        for (size_t i = 48; i < image.getSize(); ++i)
            sum = (juce::uint8) (sum + static_cast<const juce::uint8*> (image.getData())[i]);
        // Comparing an 8-bit sum with the whole checksum word also requires its high byte to be 0.
        ASSERT_EQ (sum, header.checksum);
        juce::uint64 total = 0;
        for (auto& part : header.parts)
        {
            ASSERT_LE ((juce::uint64) part.offset + part.length, image.getSize());
            total += part.length;
        }
        // The part lengths must add up to everything after the header and table, so the data holds
        // no gaps.
        ASSERT_EQ (total + 80, image.getSize());
    }
    EXPECT_GT (rebuilt, 100);   // the damage left enough files usable to check the rebuild
}

// The fuzz target's container seeds reach the rebuilding of an image, with and without the
// compressed body, so that the fuzzer starts from inputs that pass the entry table.
TEST (FirmwareFiles, FuzzSeedsRebuildAnImage)
{
    const auto folder = juce::File (KORVALIN_SOURCE_DIR).getChildFile ("tests/fuzz/corpus/firmware");
    for (auto* name : { "zrfw-plain-parts.hex", "zrfw-lzo-parts.hex" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock bytes;
        juce::StringArray lines;
        lines.addLines (folder.getChildFile (name).loadFileAsString());
        // Each line holds hexadecimal byte tokens separated by spaces; anything from a # on is a
        // comment.
        for (auto line : lines)
        {
            juce::StringArray tokens;
            tokens.addTokens (line.upToFirstOccurrenceOf ("#", false, false), " ", "");
            tokens.removeEmptyStrings();
            for (auto& token : tokens)
                bytes.append (std::array<char, 1> { (char) token.getHexValue32() }.data(), 1);
        }
        ASSERT_GT (bytes.getSize(), 56u);
        const juce::TemporaryFile file;
        ASSERT_TRUE (file.getFile().replaceWithData (bytes.getData(), bytes.getSize()));

        EXPECT_TRUE (isFirmwareFileCompatible (file.getFile()));
        const auto image = loadZrfwImage (file.getFile());
        // Four parts of four bytes each after the 80 bytes of header and table.
        ASSERT_EQ (image.getSize(), 80u + 16u);
        const auto header = parseFirmwareHeader (image.getData(), image.getSize());
        EXPECT_EQ (header.dataLength, 32u + 16u);
        for (auto part : { FirmwareFileHeader::part0, FirmwareFileHeader::part16, FirmwareFileHeader::part1, FirmwareFileHeader::part2 })
            EXPECT_EQ (header.parts[part].length, 4u);
        // Parts in image order 0, 16, 1, 2, each the next four bytes of the body.
        const auto* body = static_cast<const juce::uint8*> (image.getData()) + 80;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (body[i], 0x10 + i);
    }
}

TEST (FirmwareFiles, OnlyRegularFilesAreOpened)
{
    // A temporary home holds a FIFO and a symbolic link to /dev/zero, neither of them a regular
    // file.
    testing_support::ScopedTempHome home;
    testing_support::WatchedFifo fifo (home.home().getChildFile ("fifo.bin"));
    const auto zero = home.home().getChildFile ("zero.bin");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    for (const auto& file : { fifo.getFile(), zero })
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_FALSE (isZrfwFile (file));
        EXPECT_FALSE (isFirmwareFileCompatible (file));
        EXPECT_EQ (readFirmwareHeader (file).magic, 0u);
        EXPECT_EQ (loadZrfwImage (file).getSize(), 0u);
    }
    // Opening a FIFO for reading would block until a writer appeared, so the readers must refuse
    // it without opening it.
    EXPECT_FALSE (fifo.wasOpened());
}
