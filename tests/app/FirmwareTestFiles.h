#pragma once

// Firmware files for the update tests: FRMW images and stored ZRFW containers written out
// byte by byte from the file tables.

#include <juce_core/juce_core.h>

#include <cstring>
#include <map>
#include <vector>

namespace firmware_test
{
using Bytes = std::vector<juce::uint8>;

inline void put32 (Bytes& b, size_t at, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = (juce::uint8) (v >> (8 * i));
}

inline Bytes pattern (size_t size, juce::uint8 seed)
{
    Bytes b (size);
    for (size_t i = 0; i < size; ++i)
        b[i] = (juce::uint8) (seed + i * 13 + (i >> 7));
    return b;
}

/** An FRMW image of the parts given by number (0, 1, 2, 16); missing parts are empty. */
inline Bytes makeImage (const std::map<int, Bytes>& parts, const char* model = "KTR-450")
{
    const int tableOrder[] = { 0, 16, 1, 2 };
    size_t dataSize = 0;
    for (auto& [number, data] : parts)
        dataSize += data.size();
    Bytes image (80 + dataSize, 0);
    std::memcpy (image.data(), "FRMW", 4);
    put32 (image, 4, (juce::uint32) (32 + dataSize));
    std::memcpy (image.data() + 16, model, std::strlen (model));
    juce::uint32 offset = 32;
    for (size_t i = 0; i < 4; ++i)
    {
        auto found = parts.find (tableOrder[i]);
        const Bytes empty;
        const Bytes& data = found != parts.end() ? found->second : empty;
        put32 (image, 48 + 8 * i, offset);
        put32 (image, 52 + 8 * i, (juce::uint32) data.size());
        std::copy (data.begin(), data.end(), image.begin() + 48 + (long) offset);
        offset += (juce::uint32) data.size();
    }
    juce::uint8 sum = 0;
    for (size_t i = 48; i < image.size(); ++i)
        sum = (juce::uint8) (sum + image[i]);
    image[14] = sum;
    return image;
}

/** A stored (uncompressed) container holding the parts, one entry each. */
inline Bytes makeContainer (const std::map<int, Bytes>& parts, const char* model = "KTR-450")
{
    Bytes body;
    Bytes c (56, 0);
    std::memcpy (c.data(), "ZRFW", 4);
    std::memcpy (c.data() + 12, model, std::strlen (model));
    c[34] = (juce::uint8) parts.size();
    for (auto& [number, data] : parts)
    {
        Bytes entry (16, 0);
        entry[3] = (juce::uint8) number;
        put32 (entry, 8, (juce::uint32) body.size());
        put32 (entry, 12, (juce::uint32) data.size());
        c.insert (c.end(), entry.begin(), entry.end());
        body.insert (body.end(), data.begin(), data.end());
    }
    c.insert (c.end(), body.begin(), body.end());
    return c;
}

/** Writes the bytes to a fresh temporary file that lives as long as the object. */
class TempFirmwareFile
{
public:
    explicit TempFirmwareFile (const Bytes& bytes) : file (".bin")
    {
        file.getFile().replaceWithData (bytes.data(), bytes.size());
    }
    juce::String path() const { return file.getFile().getFullPathName(); }

private:
    juce::TemporaryFile file;
};
} // namespace firmware_test
