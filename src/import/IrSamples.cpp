#include "import/IrSamples.h"

#include "import/WavConvert.h"
#include "platform/DebugLogger.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>

namespace irfile
{
namespace
{
/** Reads `count` bytes; those past the end of the stream read as 0. False when none could be read. */
bool readBytes (juce::InputStream& in, void* dest, int count)
{
    std::memset (dest, 0, (size_t) count);
    return in.read (dest, count) > 0;
}

uint16_t le16 (const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
uint32_t le32 (const uint8_t* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }

void readHeader (juce::InputStream& in, WavHeader& h)
{
    uint8_t b[36] = {};
    const auto got = in.read (b, 36);
    // A field that cannot be read whole stays 0.
    auto whole = [got] (int end) { return got >= end; };
    h = WavHeader();
    if (whole (4)) std::memcpy (h.riff, b, 4);
    if (whole (8)) h.riffSize = le32 (b + 4);
    if (whole (12)) std::memcpy (h.wave, b + 8, 4);
    if (whole (16)) std::memcpy (h.fmt, b + 12, 4);
    if (whole (20)) h.fmtSize = le32 (b + 16);
    if (whole (22)) h.formatTag = le16 (b + 20);
    if (whole (24)) h.channels = le16 (b + 22);
    if (whole (28)) h.sampleRate = le32 (b + 24);
    if (whole (32)) h.byteRate = le32 (b + 28);
    if (whole (34)) h.blockAlign = le16 (b + 32);
    if (whole (36)) h.bitsPerSample = le16 (b + 34);
}

bool skip (juce::InputStream& in, juce::int64 count)
{
    return in.setPosition (in.getPosition() + count);
}

/** Walks the chunks to "data" and reads its samples. */
bool scanAndRead (juce::InputStream& in, std::vector<uint8_t>& sampleBytes)
{
    uint32_t dataSize = 0;
    for (;;)
    {
        uint8_t chunk[8];
        if (in.getNumBytesRemaining() < 8 || in.read (chunk, 8) != 8)
            return false;
        const uint32_t size = le32 (chunk + 4);
        if (size == 0)
            continue;
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            dataSize = size;
            break;
        }
        // RIFF pads a chunk of odd size to an even length.
        if (! skip (in, (juce::int64) size + (size & 1)))
            return false;
    }

    const int n = (int) juce::jmin<uint32_t> (dataSize, (uint32_t) sourceBytes);
    sampleBytes.reserve ((size_t) numSamples * 4);
    for (int i = 0; i < (n + 2) / 3; ++i)
    {
        uint8_t s[3];
        readBytes (in, s, 3);
        sampleBytes.insert (sampleBytes.end(), { s[0], s[1], s[2], (uint8_t) (s[2] >= 0x80 ? 0xff : 0x00) });
    }
    sampleBytes.insert (sampleBytes.end(), (size_t) (sourceBytes - n), 0);
    return true;
}

/** The first 1024 samples at 44100 Hz depend on no source sample beyond this head (checked for
    sources from 8 to 384 kHz; 64 spare samples alone are not enough). */
constexpr SourceHead convertedHead { 0.1, 64 };

bool isPlainIrForm (const WavHeader& h)
{
    return h.riffSize > 36 && std::memcmp (h.wave, "WAVE", 4) == 0 && h.bitsPerSample == 24
        && h.sampleRate == 44100 && h.channels == 1;
}
} // namespace

bool readIrSamplesDirect (juce::InputStream& in, WavHeader& header, std::vector<uint8_t>& sampleBytes)
{
    sampleBytes.clear();
    readHeader (in, header);
    if (header.fmtSize < 16)
        return false;
    if (header.fmtSize >= 17)
    {
        uint8_t ext[2];
        if (in.read (ext, 2) != 2)
            return false;
        const auto extension = (int16_t) le16 (ext);
        if (extension > 0 && ! skip (in, extension))
            return false;
    }
    return scanAndRead (in, sampleBytes);
}

bool readIrSamples (const juce::String& path, WavHeader& header, std::vector<uint8_t>& sampleBytes)
{
    sampleBytes.clear();
    const juce::File file (path);
    if (! platform::isRegularFile (file))
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() <= 0)
        return false;
    readHeader (in, header);
    if (isPlainIrForm (header))
    {
        in.setPosition (0);
        return readIrSamplesDirect (in, header, sampleBytes);
    }

    // Every other file is converted first, into a file of its own that is removed once read.
    const auto cache = getCacheFolder();
    if (cache.isEmpty())
        return false;
    const auto converted = juce::File (cache).getNonexistentChildFile ("ir-import", ".wav", false);
    struct Remove { juce::File f; ~Remove() { f.deleteFile(); } } remove { converted };
    if (! convertWavFileHead (path, converted.getFullPathName(), 44100.0, convertedHead))
        return false;
    juce::FileInputStream convertedIn (converted);
    if (! convertedIn.openedOk() || convertedIn.getTotalLength() <= 0)
        return false;
    readHeader (convertedIn, header);
    // The written file's "JUNK" chunk size stands where a "fmt " size would; skipping it and the
    // 16-byte "fmt " chunk brings the reader to the "data" chunk.
    if (! skip (convertedIn, (juce::int64) header.fmtSize + 8))
        return false;
    return scanAndRead (convertedIn, sampleBytes);
}

void writeUploadName (uint8_t* name16, const juce::String& name)
{
    std::fill (name16, name16 + 16, (uint8_t) 0);
    int i = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty() && i < 16; ++i)
        name16[i] = (uint8_t) (p.getAndAdvance() & 0xff);
}

UserIrDataRecord makeUserIrDataRecord (int slot, const juce::String& name, const std::vector<uint8_t>& sampleBytes)
{
    UserIrDataRecord r;
    r.slot = (uint16_t) slot;
    writeUploadName (r.name, name);
    uint32_t sum = 0;
    for (size_t j = 0; j < (size_t) kUserIrDataBytes; ++j)
    {
        r.data[j] = j < sampleBytes.size() ? sampleBytes[j] : 0;
        sum += r.data[j];
    }
    r.checksum = sum;
    return r;
}
} // namespace irfile
