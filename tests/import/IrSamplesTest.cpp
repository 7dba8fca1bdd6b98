/*
 * Checks irfile::readIrSamples and the upload record. Hand-built RIFF images, 44.1 kHz 24-bit
 * mono, are read as they stand, covering chunk walking, odd-length padding, format extensions, and
 * short, empty and overlong data chunks. Files written through JUCE in other formats are converted
 * instead. Conversion must leave no "ir-import*" file in the cache folder and must give the same
 * bytes as converting the whole file to 44100 Hz. Where the system counts bytes read, it must also
 * read little more than the source's head. Every test runs inside a ScopedTempHome.
 */
#include "import/IrSamples.h"

#include "harness/Harness.h"
#include "import/WavConvert.h"
#include "platform/DebugLogger.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Little-endian writers: put16 and put32 emit the low byte first, and putText emits the four
// characters of a chunk id.
void put16 (Bytes& b, int v) { b.push_back ((uint8_t) v); b.push_back ((uint8_t) (v >> 8)); }
void put32 (Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back ((uint8_t) (v >> (8 * i))); }
void putText (Bytes& b, const char* t) { for (int i = 0; i < 4; ++i) b.push_back ((uint8_t) t[i]); }

// A chunk to append after "fmt ". A nonzero claimedSize lets the header state a length the data
// does not have, which the overlong data case needs.
struct Chunk
{
    const char* id;
    Bytes data;
    uint32_t claimedSize = 0;   // 0: the data's size
};

/** A RIFF file written byte by byte: the "fmt " chunk (with `fmtExtra` after its 16 bytes),
    then the chunks, each padded to an even length. */
Bytes makeWav (int channels, uint32_t rate, int bits, const std::vector<Chunk>& chunks, const Bytes& fmtExtra = {})
{
    Bytes b;
    putText (b, "RIFF");
    // The RIFF size is not known yet. It is patched below as the total length minus the 8 bytes of
    // "RIFF" and the size field itself.
    put32 (b, 0);
    putText (b, "WAVE");
    putText (b, "fmt ");
    put32 (b, (uint32_t) (16 + fmtExtra.size()));
    // PCM format tag 1, then the derived fields: for mono 24-bit at 44100 the block is 3 bytes and
    // the byte rate 132300.
    put16 (b, 1);
    put16 (b, channels);
    put32 (b, rate);
    put32 (b, rate * (uint32_t) (channels * bits / 8));
    put16 (b, channels * bits / 8);
    put16 (b, bits);
    b.insert (b.end(), fmtExtra.begin(), fmtExtra.end());
    for (auto& c : chunks)
    {
        putText (b, c.id);
        put32 (b, c.claimedSize != 0 ? c.claimedSize : (uint32_t) c.data.size());
        b.insert (b.end(), c.data.begin(), c.data.end());
        // RIFF pads odd chunks to an even length. The pad byte is not counted in the size field,
        // so the reader must skip it on its own, as the 5-byte LIST case checks.
        if (c.data.size() & 1)
            b.push_back (0);
    }
    const auto riffSize = (uint32_t) b.size() - 8;
    for (int i = 0; i < 4; ++i)
        b[4 + (size_t) i] = (uint8_t) (riffSize >> (8 * i));
    return b;
}

/** 24-bit samples counting up from `first` in steps of 0x010101, the two given first. */
Bytes samples24 (int count)
{
    // The first two samples, bytes 01 02 80 and 01 02 7f, have top bytes with and without the sign
    // bit, so widening is tested both ways. Sample i adds the bytes i, 2i and 3i, cut to 8 bits.
    Bytes d { 0x01, 0x02, 0x80, 0x01, 0x02, 0x7f };
    for (int i = 2; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            d.push_back ((uint8_t) (i * (k + 1)));
    // Cuts the two fixed samples back when fewer than two are asked for.
    d.resize ((size_t) count * 3);
    return d;
}

/** What the reader makes of raw 24-bit samples: each widened with its sign byte. */
Bytes widened (const Bytes& raw, size_t samples)
{
    Bytes w;
    for (size_t i = 0; i < samples; ++i)
    {
        // Bytes past the end of raw count as 0. The fourth byte copies the sign of the third, so
        // 01 02 80 becomes 01 02 80 ff.
        const uint8_t b0 = i * 3 < raw.size() ? raw[i * 3] : 0, b1 = i * 3 + 1 < raw.size() ? raw[i * 3 + 1] : 0,
                      b2 = i * 3 + 2 < raw.size() ? raw[i * 3 + 2] : 0;
        w.insert (w.end(), { b0, b1, b2, (uint8_t) (b2 >= 0x80 ? 0xff : 0) });
    }
    return w;
}

juce::File writeFile (const juce::File& folder, const juce::String& name, const Bytes& bytes)
{
    const auto f = folder.getChildFile (name);
    f.replaceWithData (bytes.data(), bytes.size());
    return f;
}

juce::File writeWithFramework (const juce::File& file, int channels, double rate, int bits, int frames)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The released stream is handed to the writer, which then owns it; the writer flushes and
    // closes the file when it goes out of scope at the end of the function.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) channels, bits, {}, 0));
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (c == 0 ? 0.5f : -0.25f) * std::sin ((float) i * 0.05f));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

int leftoverConversions()
{
    // Counts the "ir-import*" files left at the top level of the cache folder.
    return juce::File (getCacheFolder()).findChildFiles (juce::File::findFiles, false, "ir-import*").size();
}
} // namespace

TEST (IrSamples, DirectReadsAsTable)
{
    testing_support::ScopedTempHome home;
    const auto raw = samples24 (1100);
    // 3072 bytes are 1024 samples of 24 bits, which widen to 4096 bytes.
    const auto firstThousand = Bytes (raw.begin(), raw.begin() + 3072);
    Bytes odd (5, 0x41);
    struct Case
    {
        const char* name;
        Bytes file;
        bool ok;
        Bytes expected;   // the sample bytes read, before the record fills the rest with 0
    };
    // The sample bytes come back widened, followed by zeros for the rest of the 3072 source bytes.
    // Here 300 bytes are 100 samples, giving 400 bytes and then 2772 zeros.
    Bytes expected300 = widened (raw, 100);
    expected300.resize (400 + 3072 - 300, 0);
    // Four data bytes come back as two whole samples, the second taking 'a' and 'b' from the next
    // chunk's id. The zeros still count from the chunk's four bytes: 8 + 3068.
    Bytes expected4 = widened ({ 0x01, 0x02, 0x80, 0x01, 'a', 'b' }, 2);   // two bytes from beyond the chunk
    expected4.resize (8 + 3068, 0);
    // A claimed 5000 bytes exceeds 3072, so 1024 samples are read. Past the file's 30 real bytes
    // the samples widen to zeros, giving 40 bytes and then 4056 zeros.
    Bytes beyondEnd = widened (Bytes (raw.begin(), raw.begin() + 30), 10);
    beyondEnd.resize (4096, 0);   // the rest reads as 0
    const std::vector<Case> cases {
        { "plain", makeWav (1, 44100, 24, { { "data", raw } }), true, widened (firstThousand, 1024) },
        { "odd LIST chunk", makeWav (1, 44100, 24, { { "LIST", odd }, { "data", raw } }), true, widened (firstThousand, 1024) },
        { "fmt extension", makeWav (1, 44100, 24, { { "data", raw } }, { 0x02, 0x00, 0xaa, 0xbb }), true, widened (firstThousand, 1024) },
        { "empty chunk passed over", makeWav (1, 44100, 24, { { "fact", {} }, { "data", raw } }), true, widened (firstThousand, 1024) },
        { "300 data bytes", makeWav (1, 44100, 24, { { "data", Bytes (raw.begin(), raw.begin() + 300) } }), true, expected300 },
        { "4 data bytes", makeWav (1, 44100, 24, { { "data", { 0x01, 0x02, 0x80, 0x01 } }, { "abcd", { 0, 0 } } }), true, expected4 },
        { "data longer than the file", makeWav (1, 44100, 24, { { "data", Bytes (raw.begin(), raw.begin() + 30), 5000 } }), true, beyondEnd },
        { "no data chunk", makeWav (1, 44100, 24, { { "LIST", odd } }), false, {} },
        { "data chunk of no bytes", makeWav (1, 44100, 24, { { "data", {} } }), false, {} },
        { "empty file", {}, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeFile (home.home(), juce::String (c.name) + ".wav", c.file);
        WavHeader header;
        // Pre-filled, so a success must replace the contents and a failure must leave the vector
        // empty.
        Bytes bytes { 9, 9, 9 };
        EXPECT_EQ (irfile::readIrSamples (file.getFullPathName(), header, bytes), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (bytes, c.expected);
            EXPECT_EQ (header.sampleRate, 44100u);
        }
        else
            EXPECT_TRUE (bytes.empty());
    }
}

TEST (IrSamples, OtherFilesAreConvertedIntoAFileOfTheirOwnThatIsRemoved)
{
    testing_support::ScopedTempHome home;
    struct Case { const char* name; int channels; double rate; int bits; int frames; };
    for (const auto& c : { Case { "stereo 24-bit", 2, 44100.0, 24, 2000 }, Case { "16-bit 48 kHz", 1, 48000.0, 16, 2000 },
                           Case { "32-bit float", 1, 44100.0, 32, 600 } })
    {
        SCOPED_TRACE (c.name);
        const auto file = writeWithFramework (home.home().getChildFile (juce::String (c.name) + ".wav"), c.channels, c.rate, c.bits, c.frames);
        WavHeader header;
        Bytes bytes;
        ASSERT_TRUE (irfile::readIrSamples (file.getFullPathName(), header, bytes));
        // A successful conversion leaves no file behind in the cache folder.
        EXPECT_EQ (leftoverConversions(), 0);

        // The first channel at 44100 Hz: sample i is 0.5 sin (0.05 i) (rates scale the step).
        const double step = 0.05 * c.rate / 44100.0;
        const int frames = juce::jmin (1024, (int) (c.frames * 44100.0 / c.rate));
        // Twenty samples at each end are left out of the check, near where the signal starts and
        // stops.
        for (int i = 20; i < frames - 20; ++i)
        {
            const auto* s = bytes.data() + i * 4;
            const int32_t value = (int32_t) ((uint32_t) s[0] | (uint32_t) s[1] << 8 | (uint32_t) s[2] << 16 | (uint32_t) s[3] << 24);
            // Each sample is a little-endian 32-bit word at 24-bit scale, so 8388607 is full
            // scale. 16-bit sources get a looser tolerance.
            ASSERT_NEAR (value / 8388607.0, 0.5 * std::sin (i * step), c.bits == 16 ? 1e-3 : 1e-4) << i;
        }
        // Every byte past the converted frames is zero, e.g. from byte 2400 on for the 600-frame
        // float file.
        for (size_t i = (size_t) frames * 4; i < bytes.size(); ++i)
            ASSERT_EQ (bytes[i], 0) << i;
    }

    // A file the converter cannot read fails without leaving anything behind.
    const auto text = home.home().getChildFile ("text.wav");
    // Text under a .wav name fails to read and must leave no conversion behind either.
    text.replaceWithText ("not audio at all");
    WavHeader header;
    Bytes bytes;
    EXPECT_FALSE (irfile::readIrSamples (text.getFullPathName(), header, bytes));
    EXPECT_EQ (leftoverConversions(), 0);
}

TEST (IrSamples, UploadRecordNameDataAndSum)
{
    const Bytes allOnes { 0xff, 0xff, 0xff, 0xff };
    struct Case { juce::String name; Bytes samples; uint32_t sum; };
    // The checksum is the plain sum of the sample bytes: 4 * 255 = 1020, and 1 + 2 + 3 = 6. Only
    // the first 16 name bytes are checked, so the long name's Q lies beyond them. The data must be
    // zero past the given samples, up to 4096 bytes.
    for (const auto& c : { Case { "", {}, 0u }, Case { "Room", allOnes, 1020u },
                           Case { "ABCDEFGHIJKLMNOPQ", { 1, 2, 3 }, 6u } })
    {
        const auto r = irfile::makeUserIrDataRecord (14, c.name, c.samples);
        EXPECT_EQ (r.type, 0x100A);
        EXPECT_EQ (r.length, 4120);
        EXPECT_EQ (r.slot, 14);
        EXPECT_EQ (r.checksum, c.sum);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (r.name[i], i < c.name.length() ? (uint8_t) c.name[i] : 0) << i;
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_EQ (r.data[i], i < c.samples.size() ? c.samples[i] : 0);
    }
}

namespace
{
/** A file of noise in the first channel (a slow sine in the others), written in blocks. */
juce::File writeNoise (const juce::File& file, int channels, double rate, int bits, juce::int64 frames)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) channels, bits, {}, 0));
    juce::Random random (1234);
    // Frames go out in 65536-frame blocks, so the ten-minute file needs no buffer of its full
    // length; the fixed seed gives the same noise on every run.
    juce::AudioBuffer<float> block (channels, 65536);
    for (juce::int64 done = 0; done < frames;)
    {
        const int n = (int) juce::jmin<juce::int64> (block.getNumSamples(), frames - done);
        for (int i = 0; i < n; ++i)
        {
            // nextFloat lies in [0, 1), so the noise lies in [-0.5, 0.5).
            block.setSample (0, i, random.nextFloat() - 0.5f);
            for (int c = 1; c < channels; ++c)
                block.setSample (c, i, 0.25f * std::sin ((float) (done + i) * 0.01f));
        }
        writer->writeFromAudioSampleBuffer (block, 0, n);
        done += n;
    }
    return file;
}

/** What the import read from a whole-file conversion: the first 3072 data bytes of the
    converted file, widened, then zeros up to 3072 source bytes. */
Bytes samplesOfWholeConversion (const juce::File& source, const juce::File& scratch)
{
    EXPECT_TRUE (convertWavFile (source.getFullPathName(), scratch.getFullPathName(), 44100.0));
    juce::MemoryBlock m;
    scratch.loadFileAsData (m);
    const auto* b = static_cast<const uint8_t*> (m.getData());
    // The data chunk's length is taken from byte 100 and its samples from byte 104, the layout
    // this code expects of convertWavFile's output. Its samples are 24-bit, so n / 3 of them are
    // widened.
    const auto dataBytes = (size_t) (b[100] | b[101] << 8 | b[102] << 16 | (uint32_t) b[103] << 24);
    const auto n = juce::jmin (dataBytes, (size_t) irfile::sourceBytes);
    auto expected = widened (Bytes (b + 104, b + 104 + n), n / 3);
    // Zeros bring the length up to what the direct read gives: the widened part plus sourceBytes
    // minus n.
    expected.resize (expected.size() + (size_t) irfile::sourceBytes - n, 0);
    return expected;
}

/** Bytes this process has read through its read calls so far; -1 where the system does not say. */
juce::int64 bytesReadByProcess()
{
    juce::StringArray lines;
    // rchar counts the bytes passed through read calls. Where /proc/self/io cannot be read the
    // text is empty, and -1 results.
    lines.addLines (juce::File ("/proc/self/io").loadFileAsString());
    for (auto& line : lines)
        if (line.startsWith ("rchar:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return -1;
}
} // namespace

// Only the head of the source is converted: 0.1 s and 64 samples, which give the first 1024
// samples at 44100 Hz exactly as the whole file does.
TEST (IrSamples, ConvertedHeadGivesTheSamplesOfTheWholeFile)
{
    testing_support::ScopedTempHome home;
    struct Case { double rate; int bits; int channels; juce::int64 frames; };
    // Three lengths sit exactly at the head of 0.1 s plus 64 samples: 4474 at 44100, 4864 at 48000
    // and 9664 at 96000. The others fall short of it or run well past it, across 8 to 96 kHz, 16
    // and 24 bits, and one or two channels.
    const Case cases[] = {
        { 44100.0, 16, 1, 600 },      { 44100.0, 16, 1, 4474 },   { 44100.0, 16, 2, 44100 },
        { 48000.0, 24, 1, 2000 },     { 48000.0, 24, 1, 4864 },   { 48000.0, 16, 1, 96000 },
        { 96000.0, 16, 2, 1500 },     { 96000.0, 24, 1, 9664 },   { 96000.0, 24, 1, 192000 },
        { 8000.0, 16, 1, 16000 },     { 22050.0, 24, 1, 1000 },   { 22050.0, 16, 1, 44100 },
    };
    // The whole-file conversion goes to a name that does not match "ir-import*", so it never
    // counts as a leftover.
    const auto scratch = home.home().getChildFile ("whole.wav");
    for (const auto& c : cases)
    {
        const auto name = juce::String (c.rate) + " Hz, " + juce::String (c.bits) + " bits, " + juce::String (c.channels)
                        + " channels, " + juce::String (c.frames) + " frames";
        SCOPED_TRACE (name);
        // Each case rewrites the same source file.
        const auto source = writeNoise (home.home().getChildFile ("source.wav"), c.channels, c.rate, c.bits, c.frames);
        const auto expected = samplesOfWholeConversion (source, scratch);
        WavHeader header;
        Bytes bytes;
        ASSERT_TRUE (irfile::readIrSamples (source.getFullPathName(), header, bytes));
        EXPECT_EQ (bytes.size(), expected.size());
        EXPECT_TRUE (bytes == expected);
        EXPECT_EQ (leftoverConversions(), 0);
    }
}

TEST (IrSamples, ATenMinuteFileIsReadOnlyAsFarAsItsHead)
{
    testing_support::ScopedTempHome home;
    if (bytesReadByProcess() < 0)
        GTEST_SKIP() << "the system does not count the bytes a process reads";
    constexpr double rate = 48000.0;
    // Ten minutes at 48 kHz in 16-bit mono is 600 * 48000 * 2 = 57.6 million data bytes.
    const auto source = writeNoise (home.home().getChildFile ("ten minutes.wav"), 1, rate, 16, (juce::int64) (600 * rate));
    ASSERT_GT (source.getSize(), 57000000);

    const auto before = bytesReadByProcess();
    WavHeader header;
    Bytes bytes;
    ASSERT_TRUE (irfile::readIrSamples (source.getFullPathName(), header, bytes));
    const auto read = bytesReadByProcess() - before;

    // 0.1 s and 64 samples of 16 bits, the headers and the converted file's 3072 bytes.
    const juce::int64 headBytes = (4800 + 64) * 2;
    // 64 KiB of slack covers the headers and the converted file's bytes, far below the 57 MB a
    // full read would take.
    EXPECT_LT (read, headBytes + 64 * 1024) << read << " bytes read of " << source.getSize();
    // 1024 samples, each widened to four bytes.
    EXPECT_EQ (bytes.size(), 4096u);
}
