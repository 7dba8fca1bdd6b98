#pragma once

// Patch file bytes for tests: a reader of the layout written from its tables, independent of
// the editor's, and ways to damage or grow a file.

#include "model/PresetModel.h"

#include <string>
#include <vector>

namespace preset_file_test
{
using Bytes = std::vector<uint8_t>;

inline uint16_t le16 (const Bytes& b, size_t at) { return uint16_t (b[at] | (b[at + 1] << 8)); }
inline uint32_t le32 (const Bytes& b, size_t at) { return uint32_t (le16 (b, at)) | (uint32_t (le16 (b, at + 2)) << 16); }
inline uint32_t be32 (const Bytes& b, size_t at)
{
    return (uint32_t (b[at]) << 24) | (uint32_t (b[at + 1]) << 16) | (uint32_t (b[at + 2]) << 8) | b[at + 3];
}
inline uint32_t byteSum (const Bytes& b, size_t from, size_t to)
{
    uint32_t sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += b[i];
    return sum;
}
inline uint32_t crc32Bitwise (const uint8_t* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
inline std::string text (const Bytes& b, size_t at, size_t n) { return std::string (b.begin() + (long) at, b.begin() + (long) (at + n)); }

/** The bytes with their trailing sum made right again. */
inline Bytes resealed (Bytes b)
{
    const auto sum = byteSum (b, 0, b.size() - 4);
    for (int i = 0; i < 4; ++i)
        b[b.size() - 4 + (size_t) i] = uint8_t (sum >> (24 - 8 * i));
    return b;
}

/** The file with its blob replaced by the given one (a user-IR part kept). */
inline Bytes fileWithBlob (const Bytes& file, const Bytes& blob)
{
    auto f = file;
    const size_t table = le16 (f, 33) == 1 ? 43 : 51;
    const size_t at = le32 (f, table);
    Bytes out (f.begin(), f.begin() + (long) at);
    out[table + 4] = uint8_t (blob.size()); out[table + 5] = uint8_t (blob.size() >> 8);
    out[table + 6] = uint8_t (blob.size() >> 16); out[table + 7] = uint8_t (blob.size() >> 24);
    out.insert (out.end(), blob.begin(), blob.end());
    const auto length = (uint32_t) out.size();
    for (int i = 0; i < 4; ++i)
        out.push_back (uint8_t (length >> (8 * i)));
    out.resize (out.size() + 4);
    return resealed (out);
}

inline Bytes blobOf (const PresetModel& patch)
{
    const auto b = patch.serialize();
    return Bytes (b.begin(), b.end());
}

/** A blob of the patch grown to n bytes by a record of an unknown type before the CRC-32. */
inline Bytes grownBlob (const PresetModel& patch, size_t n)
{
    auto b = blobOf (patch);
    b.resize (kPresetRecordBytes);
    const auto extra = (uint16_t) (n - kPresetBlobBytes - 4);
    b.insert (b.end(), { 0x77, 0x00, uint8_t (extra), uint8_t (extra >> 8) });
    b.resize (b.size() + extra);
    const auto crc = crc32Bitwise (b.data(), b.size());
    for (int i = 0; i < 4; ++i)
        b.push_back (uint8_t (crc >> (24 - 8 * i)));
    return b;
}
} // namespace preset_file_test
