/*
 * Tests audiowrite, convertWavFile, convertWavFileHead, resampleWavToRate, audioread and
 * irfile::readIrSamples against files built either with the framework's WAV writer or byte by
 * byte. Byte-built files reach damaged and extensible headers, RF64, AIFF and chunks that overrun
 * the file. Written results are parsed by hand: expectHeader checks the fixed 104-byte layout
 * every output shares, and samples24 pulls the signed 24-bit samples out of it. Each test runs
 * under a ScopedTempHome, so its files land in a temporary folder. Refusals are checked to leave
 * the destination untouched and to give an empty path or null samples.
 */
#include "import/WavConvert.h"

#include "harness/Harness.h"
#include "import/IrSamples.h"
#include "import/Resample.h"
#include "platform/DebugLogger.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using testing_support::ScopedTempHome;

// Reads the whole file into a byte vector for offset-based checks.
std::vector<uint8_t> bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return { (const uint8_t*) data.getData(), (const uint8_t*) data.getData() + data.getSize() };
}

// Little-endian 32-bit read, the byte order WAV uses for sizes. There is no bounds check, so
// callers need at least at + 4 bytes.
uint32_t u32At (const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24);
}

uint16_t u16At (const std::vector<uint8_t>& b, size_t at)
{
    return (uint16_t) (b[at] | (b[at + 1] << 8));
}

std::string textAt (const std::vector<uint8_t>& b, size_t at)
{
    return std::string (b.begin() + (long) at, b.begin() + (long) at + 4);
}

/** The 104 header bytes every written file starts with. */
void expectHeader (const std::vector<uint8_t>& b, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes)
{
    ASSERT_GE (b.size(), 104u);
    // Bytes per frame: two 16-bit channels give 4, one 24-bit channel gives 3.
    const uint16_t block = (uint16_t) (channels * bits / 8);
    EXPECT_EQ (textAt (b, 0), "RIFF");
    // The RIFF size counts every byte after its own 8-byte tag and length.
    EXPECT_EQ (u32At (b, 4), b.size() - 8);
    EXPECT_EQ (textAt (b, 8), "WAVE");
    // A zero-filled 52-byte JUNK chunk sits between WAVE and fmt, which places fmt at byte 72 and
    // data at byte 96 (12 + 8 + 52 = 72).
    EXPECT_EQ (textAt (b, 12), "JUNK");
    EXPECT_EQ (u32At (b, 16), 52u);
    for (size_t i = 20; i < 72; ++i)
        EXPECT_EQ (b[i], 0) << i;
    EXPECT_EQ (textAt (b, 72), "fmt ");
    EXPECT_EQ (u32At (b, 76), 16u);
    // A 16-byte fmt chunk with format tag 1: plain PCM, not the extensible form.
    EXPECT_EQ (u16At (b, 80), 1);
    EXPECT_EQ (u16At (b, 82), channels);
    EXPECT_EQ (u32At (b, 84), rate);
    EXPECT_EQ (u32At (b, 88), rate * block);
    EXPECT_EQ (u16At (b, 92), block);
    EXPECT_EQ (u16At (b, 94), bits);
    EXPECT_EQ (textAt (b, 96), "data");
    EXPECT_EQ (u32At (b, 100), dataBytes);
    // An odd data length is followed by one pad byte, so 2757 data bytes give a file of 104 + 2758
    // bytes.
    EXPECT_EQ (b.size(), 104u + dataBytes + (dataBytes & 1));
}

/** Writes a WAV file of the given channels with the framework's writer. */
juce::File writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double rate, int bits)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    // The writer is handed the released stream, and the file is flushed and closed when the writer
    // goes out of scope at the end of this function.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.release(), rate, (unsigned) channels.size(), bits, {}, 0));
    // With no channels, or empty ones, the file holds a header and no samples.
    const int n = channels.empty() ? 0 : (int) channels[0].size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), n);
    for (size_t c = 0; c < channels.size(); ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample ((int) c, i, channels[c][(size_t) i]);
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}

std::vector<float> sine (int n, double frequency, double rate, float level)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return s;
}

/** The signed 24-bit samples of a file written here. */
std::vector<int> samples24 (const std::vector<uint8_t>& b)
{
    std::vector<int> s;
    const auto n = u32At (b, 100);
    // Steps through the data chunk three bytes at a time and stops before a partial sample.
    for (size_t at = 104; at + 3 <= 104 + n; at += 3)
        s.push_back ((int32_t) ((uint32_t) b[at] << 8 | (uint32_t) b[at + 1] << 16 | (uint32_t) b[at + 2] << 24) >> 8);
    return s;
}
} // namespace

TEST (WavConvert, AudiowriteWritesSixteenBitStereoOfTheSameSamples)
{
    ScopedTempHome home;
    // Ten mono samples from -0.5 upward; audiowrite must write each one into both channels of the
    // stereo file.
    auto* samples = makeSampleArray (10);
    for (int i = 0; i < 10; ++i)
        samples->samples[i] = (i - 5) * 0.1f;
    samples->samples[9] = 3.0f;   // limited to full scale
    const auto file = home.home().getChildFile ("out.wav");
    audiowrite (file.getFullPathName(), samples, 48000.0f);
    freeSampleArray (samples);

    const auto b = bytesOf (file);
    // 104 header bytes plus 10 frames of 2 channels at 2 bytes each, which is 40 data bytes.
    EXPECT_EQ (b.size(), 144u);
    expectHeader (b, 2, 48000, 16, 40);
    for (size_t frame = 0; frame < 10; ++frame)
        EXPECT_EQ (u16At (b, 104 + frame * 4), u16At (b, 106 + frame * 4)) << frame;
    // Sample 5 is (5 - 5) * 0.1 = 0, and sample 8 is 0.3, written as 0.3 * 32767 within rounding.
    EXPECT_EQ ((int16_t) u16At (b, 104 + 5 * 4), 0);
    EXPECT_NEAR ((int16_t) u16At (b, 104 + 8 * 4), 0.3 * 32767, 2.0);
    EXPECT_EQ ((int16_t) u16At (b, 104 + 9 * 4), 32767);
}

TEST (WavConvert, ConvertWritesTheFirstChannelAsTwentyFourBitMono)
{
    ScopedTempHome home;
    const auto left = sine (1000, 441.0, 44100.0, 0.5f);
    const std::vector<float> right (1000, -0.25f);
    // The right channel is a constant, so writing it instead of the left would fail the sine
    // comparison.
    const auto source = writeWav (home.home().getChildFile ("stereo.wav"), { left, right }, 44100.0, 24);
    // The destination's folders do not exist yet, and the conversion must still succeed.
    const auto destination = home.home().getChildFile ("sub/folder/mono.wav");

    ASSERT_TRUE (convertWavFile (source.getFullPathName(), destination.getFullPathName(), 44100.0));
    const auto b = bytesOf (destination);
    // 1000 mono 24-bit samples make 3000 data bytes.
    expectHeader (b, 1, 44100, 24, 3000);
    const auto s = samples24 (b);
    ASSERT_EQ (s.size(), 1000u);
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_NEAR (s[i], left[i] * 8388607.0, 2.0) << i;   // equal rates: the left channel as it was
}

TEST (WavConvert, ConvertResamplesToTheAskedRateAndLength)
{
    ScopedTempHome home;
    const auto source = writeWav (home.home().getChildFile ("in48.wav"), { sine (1001, 1000.0, 48000.0, 0.5f) }, 48000.0, 16);
    const auto destination = home.home().getChildFile ("out.wav");
    ASSERT_TRUE (convertWavFile (source.getFullPathName(), destination.getFullPathName(), 44100.0));
    const auto b = bytesOf (destination);
    const int expected = resampledLength (1001, 48000.0f, 44100.0f);
    // 1001 * 44100 / 48000 = 919.69, cut to 919.
    EXPECT_EQ (expected, 919);
    expectHeader (b, 1, 44100, 24, (uint32_t) expected * 3);   // 2757 bytes: odd, one pad byte
    const auto s = samples24 (b);
    const auto reference = sine (expected, 1000.0, 44100.0, 0.5f);
    // The first and last 100 samples are skipped, because filter ringing at the ends is not part
    // of the sine.
    for (size_t i = 100; i + 100 < s.size(); ++i)
        ASSERT_NEAR (s[i] / 8388607.0, reference[i], 2e-3) << i;

    // A second conversion to the same destination replaces the first.
    const auto other = writeWav (home.home().getChildFile ("short.wav"), { std::vector<float> (10, 0.125f) }, 44100.0, 24);
    ASSERT_TRUE (convertWavFile (other.getFullPathName(), destination.getFullPathName(), 44100.0));
    // Ten mono samples at equal rates give 30 data bytes; a leftover from the first, longer
    // conversion would make the file larger.
    EXPECT_EQ (bytesOf (destination).size(), 104u + 30u);
}

TEST (WavConvert, ConvertRefusals)
{
    ScopedTempHome home;
    const auto destination = home.home().getChildFile ("dest.wav");
    // The destination holds text that must survive every refused conversion.
    destination.replaceWithText ("keep");
    const auto notWav = home.home().getChildFile ("text.wav");
    notWav.replaceWithText ("RIFF but not really a wave file");
    const auto empty = writeWav (home.home().getChildFile ("empty.wav"), { std::vector<float>() }, 48000.0, 24);

    // The sources are a missing file, text that starts with RIFF, a WAV with no samples, and a
    // folder; each one must be refused.
    for (const auto& source : { home.home().getChildFile ("missing.wav"), notWav, empty, home.home() })
    {
        SCOPED_TRACE (source.getFileName());
        EXPECT_FALSE (convertWavFile (source.getFullPathName(), destination.getFullPathName(), 44100.0));
        EXPECT_EQ (destination.loadFileAsString(), "keep");
    }
}

TEST (WavConvert, ResampleToRateWritesOneCacheFilePerRate)
{
    ScopedTempHome home;
    const auto first = writeWav (home.home().getChildFile ("a.wav"), { std::vector<float> (441, 0.25f) }, 44100.0, 24);
    const auto second = writeWav (home.home().getChildFile ("b.wav"), { std::vector<float> (882, 0.25f) }, 44100.0, 24);

    const auto path = resampleWavToRate (first.getFullPathName(), 48000.0);
    // The cache file is named by the target rate alone, so both sources land in one file and the
    // second replaces the first.
    EXPECT_EQ (path, getCacheFolder() + "/48000.wav");
    EXPECT_EQ (resampleWavToRate (second.getFullPathName(), 48000.0), path);
    const auto b = bytesOf (juce::File (path));
    expectHeader (b, 1, 48000, 24, 960 * 3);   // the second file's 882 samples at 48 kHz
    EXPECT_EQ (juce::File (getCacheFolder()).findChildFiles (juce::File::findFiles, false, "*.wav").size(), 1);

    // An empty path, a folder and a missing file each give an empty path back.
    for (const auto& bad : { juce::String(), home.home().getFullPathName(), home.home().getChildFile ("none.wav").getFullPathName() })
        EXPECT_EQ (resampleWavToRate (bad, 48000.0), juce::String()) << bad;
}

TEST (WavConvert, AudioreadGivesTheFirstChannelOrLogsWhyNot)
{
    ScopedTempHome home;
    // The left channel carries the values and the right is zero, so reading the right channel
    // instead would fail.
    const auto file = writeWav (home.home().getChildFile ("two.wav"), { { 0.5f, -0.5f, 0.25f }, { 0.0f, 0.0f, 0.0f } }, 48000.0, 24);
    auto result = audioread (file.getFullPathName());
    EXPECT_EQ (result.sampleRate, 48000.0f);
    ASSERT_NE (result.samples, nullptr);
    ASSERT_EQ (result.samples->count, 3);
    EXPECT_NEAR (result.samples->samples[0], 0.5f, 1e-6);
    EXPECT_NEAR (result.samples->samples[1], -0.5f, 1e-6);
    freeSampleArray (result.samples);

    const auto empty = writeWav (home.home().getChildFile ("empty.wav"), { std::vector<float>() }, 48000.0, 24);
    const auto missing = home.home().getChildFile ("missing.wav");
    // Each failure must leave a zero rate and null samples, and must log a line that names the
    // reason and the path.
    for (const auto& [path, line] : { std::pair { empty, juce::String ("[NAM] audioread: empty file ") },
                                      std::pair { missing, juce::String ("[NAM] audioread: createReaderFor failed for ") } })
    {
        result = audioread (path.getFullPathName());
        EXPECT_EQ (result.sampleRate, 0.0f);
        EXPECT_EQ (result.samples, nullptr);
        EXPECT_TRUE (DebugLogger::getInstance().getLogFile().loadFileAsString().contains (line + path.getFullPathName()));
    }
}

namespace
{
/** A 16-bit extensible WAV file of `channels` channels and `frames` frames, every sample of the
    first channel at 0x4000 (one half) and the others zero, with no speaker mask. */
juce::File writeExtensibleWav (const juce::File& file, int channels, int frames)
{
    // Little-endian header with a 40-byte fmt chunk, format tag 0xFFFE, a 22-byte extension and a
    // zero speaker mask. The reader must therefore give every channel a type beyond the mask.
    juce::MemoryOutputStream out;
    const auto dataBytes = (uint32_t) (channels * frames * 2);
    out.write ("RIFF", 4);
    // RIFF length: WAVE 4, fmt header 8 plus 40, data header 8, then the samples.
    out.writeInt ((int) (4 + 8 + 40 + 8 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (40);
    out.writeShort ((short) 0xFFFE);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * channels * 2);
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.writeShort (22);
    out.writeShort (16);
    out.writeInt (0);   // no speaker positions
    const uint8_t pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
    out.write (pcm, sizeof (pcm));
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    // Frames are interleaved. Only the first channel holds 0x4000, half of 16-bit full scale,
    // which audioread should give as about 0.5.
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out.writeShort (c == 0 ? 0x4000 : 0);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}
} // namespace

// The reader gives every channel past the speaker mask a channel type of its own, and the types
// end 128 channels on: a file naming more channels is refused before it is read, by every reader.
TEST (WavConvert, FilesNamingMoreChannelsThanTheReaderTypesAreRefused)
{
    ScopedTempHome home;
    const auto destination = home.home().getChildFile ("dest.wav");
    // A damaged header found by fuzzing: an extensible format of 11774 channels, cut short.
    const uint8_t damaged[] = { 0x52, 0x49, 0x46, 0x46, 0x30, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74, 0x20,
                                0xF0, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE, 0x2D, 0x44, 0xAC, 0x00, 0x00, 0xCC, 0x04, 0x02, 0x00,
                                0x03, 0x00, 0x18, 0xA7, 0x64, 0x61, 0x74, 0x61, 0x01, 0x00, 0x01, 0x38, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x40 };
    const auto damagedFile = home.home().getChildFile ("extensible-11774-channels.wav");
    damagedFile.replaceWithData (damaged, sizeof (damaged));

    struct Case { const char* name; juce::File file; bool read; };
    // 128 channels is the largest count read. The 129-channel file and the damaged header must be
    // refused by both convertWavFile and audioread.
    const Case cases[] = {
        { "128 channels", writeExtensibleWav (home.home().getChildFile ("c128.wav"), 128, 480), true },
        { "129 channels", writeExtensibleWav (home.home().getChildFile ("c129.wav"), 129, 480), false },
        { "damaged extensible header", damagedFile, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Deleted before each case, so a readable case checks only the file it wrote itself.
        destination.deleteFile();
        EXPECT_EQ (convertWavFile (c.file.getFullPathName(), destination.getFullPathName(), 48000.0), c.read);
        auto result = audioread (c.file.getFullPathName());
        ASSERT_EQ (result.samples != nullptr, c.read);
        if (! c.read)
            continue;
        EXPECT_EQ (result.samples->count, 480);
        EXPECT_NEAR (result.samples->samples[100], 0.5f, 1e-4);
        freeSampleArray (result.samples);
        const auto b = bytesOf (destination);
        // Only the first channel is kept: 480 mono 24-bit frames, or 1440 data bytes.
        expectHeader (b, 1, 48000, 24, 480 * 3);
    }
}

namespace
{
/** A 16-byte "fmt " chunk of 24-bit PCM at 48 kHz. */
void writeFmt24 (juce::MemoryOutputStream& out, int channels)
{
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    // Byte rate: 48000 frames of channels * 3 bytes each.
    out.writeInt (48000 * channels * 3);
    out.writeShort ((short) (channels * 3));
    out.writeShort (24);
}

/** 24-bit samples of 0x100000. */
void writeSamples24 (juce::MemoryOutputStream& out, int bytes)
{
    // Only every third byte, the high one, is nonzero, so each little-endian sample is 0x100000 as
    // long as bytes is a multiple of 3.
    for (int i = 0; i < bytes; ++i)
        out.writeByte (i % 3 == 2 ? 0x10 : 0);
}

/** A 24-bit PCM WAVE file of the channels and frames. */
juce::MemoryBlock riffWave (int channels, int frames)
{
    juce::MemoryOutputStream out;
    const int dataBytes = channels * frames * 3;
    out.write ("RIFF", 4);
    // RIFF length: WAVE 4, fmt chunk 24, data header 8, then the samples.
    out.writeInt (4 + 24 + 8 + dataBytes);
    out.write ("WAVE", 4);
    writeFmt24 (out, channels);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    writeSamples24 (out, dataBytes);
    return out.getMemoryBlock();
}

/** An RF64 file whose "data" chunk takes its length from "ds64" and is followed by a second
    "fmt " chunk naming `laterChannels`, then 12000 bytes of another chunk. */
juce::MemoryBlock rf64WithLaterFormat (int laterChannels)
{
    constexpr int frames = 3, channels = 2, dataBytes = frames * channels * 3, padBytes = 12000;
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    // The 32-bit RIFF length is -1; the 64-bit sizes follow in the ds64 chunk.
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    // ds64 body: the RIFF size, data size and frame count as 64-bit values, plus a zero table
    // count, which makes 28 bytes.
    out.writeInt (28);
    // Size after the RF64 header: WAVE 4, ds64 36, fmt 24, data 8 plus samples, the later fmt 24,
    // then the pad chunk's 8 bytes plus its body.
    const juce::int64 riffSize = 4 + 36 + 24 + 8 + dataBytes + 24 + 8 + padBytes;
    out.writeInt64 (riffSize);
    out.writeInt64 (dataBytes);
    out.writeInt64 (frames);
    out.writeInt (0);
    writeFmt24 (out, channels);
    out.write ("data", 4);
    out.writeInt (-1);
    writeSamples24 (out, dataBytes);
    // This second fmt chunk comes after the samples, so a channel check that stopped at the data
    // chunk would never see it.
    writeFmt24 (out, laterChannels);
    out.write ("pad ", 4);
    out.writeInt (padBytes);
    out.writeRepeatedByte (0, padBytes);
    return out.getMemoryBlock();
}

/** An AIFF file of 24-bit samples at 48 kHz, all zero. */
juce::MemoryBlock aiff (int channels, int frames)
{
    const int dataBytes = channels * frames * 3;
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // Big-endian FORM length: AIFF 4, COMM header 8 plus 18, SSND header 8, offset and block size
    // 8, then the samples.
    out.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + dataBytes);
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian (24);
    // The sample rate in the 10-byte extended float form that COMM holds.
    const uint8_t rate48k[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 };
    out.write (rate48k, sizeof (rate48k));
    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + dataBytes);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out.writeRepeatedByte (0, (size_t) dataBytes);
    return out.getMemoryBlock();
}

juce::MemoryBlock behind (const char* prefix, const juce::MemoryBlock& file)
{
    // Places exactly four bytes ahead of the file, even when they are zeros, so the RIFF header no
    // longer starts at offset 0.
    juce::MemoryBlock joined (prefix, 4);
    joined.append (file.getData(), file.getSize());
    return joined;
}
} // namespace

// The channel check walks the header the reader parses, from where it parses it; a frame the
// reader cannot move through ends as a bad file, never as a read that runs for ever.
TEST (WavConvert, HeadersTheReaderParsesAreCheckedWhereverTheyStand)
{
    ScopedTempHome home;
    struct Case { const char* name; juce::MemoryBlock bytes; };
    // Every case must be refused by all four readers, including the prefixed two-channel file.
    const Case cases[] = {
        { "4 bytes, then 300 channels", behind ("abcd", riffWave (300, 3)) },
        { "4 bytes, then 2000 channels", behind ("abcd", riffWave (2000, 3)) },
        { "4 bytes, then 2 channels", behind ("\0\0\0\0", riffWave (2, 3)) },
        { "RF64, 2000 channels after its data", rf64WithLaterFormat (2000) },
    };
    const auto destination = home.home().getChildFile ("dest.wav");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = home.home().getChildFile (juce::String (c.name).replaceCharacter (',', '_') + ".wav");
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        const auto path = file.getFullPathName();
        // The flags start as true and cached as "?", so they meet the expectations only if the
        // body ran and every reader refused.
        bool converted = true, read = true, irRead = true;
        juce::String cached = "?";
        testing_support::runOrFail ([&]
        {
            converted = convertWavFile (path, destination.getFullPathName(), 44100.0);
            cached = resampleWavToRate (path, 48000.0);
            auto result = audioread (path);
            read = result.samples != nullptr;
            freeSampleArray (result.samples);
            WavHeader header;
            std::vector<uint8_t> bytes;
            irRead = irfile::readIrSamples (path, header, bytes);
        }, 20000, c.name);
        EXPECT_FALSE (converted);
        EXPECT_EQ (cached, juce::String());
        EXPECT_FALSE (read);
        EXPECT_FALSE (irRead);
        // A refused conversion may leave no destination file, not even a partial one.
        EXPECT_FALSE (destination.exists());
    }

    // The framework's readers move through 5760 bytes at a time: a larger frame is a bad file.
    for (const int channels : { 2, 2000 })
    {
        SCOPED_TRACE (channels);
        const auto file = home.home().getChildFile ("channels" + juce::String (channels) + ".aif");
        // Each AIFF frame is channels * 3 bytes: 6 bytes for two channels, and 6000 for 2000,
        // which exceeds 5760.
        const auto bytes = aiff (channels, 3);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        // Stays -1 if the body never runs; null samples count as 0.
        int count = -1;
        testing_support::runOrFail ([&]
        {
            auto result = audioread (file.getFullPathName());
            count = result.samples != nullptr ? result.samples->count : 0;
            freeSampleArray (result.samples);
        }, 20000, "reading the AIFF file");
        EXPECT_EQ (count, channels == 2 ? 3 : 0);
    }

    // The same RF64 layout naming two channels later on is read.
    const auto plain = home.home().getChildFile ("rf64-plain.wav");
    const auto bytes = rf64WithLaterFormat (2);
    plain.replaceWithData (bytes.getData(), bytes.getSize());
    // With two channels in the later fmt chunk the same layout converts, so the refusal above
    // comes from the 2000 channels.
    EXPECT_TRUE (convertWavFile (plain.getFullPathName(), destination.getFullPathName(), 48000.0));
}

namespace
{
/** A 24-bit mono PCM file of 100 frames at 48 kHz with one more chunk that declares
    `declared` bytes and holds `held` zero bytes, before or after the "data" chunk; the RIFF
    length is that of the bytes written. */
juce::MemoryBlock riffWaveWithChunk (const char* type, juce::uint32 declared, int held, bool beforeData)
{
    constexpr int dataBytes = 100 * 3;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF length counts the bytes actually held, not the declared size: WAVE 4, fmt 24, data
    // 8 plus 300, and the extra chunk 8 plus held.
    out.writeInt (4 + 24 + 8 + dataBytes + 8 + held);
    out.write ("WAVE", 4);
    writeFmt24 (out, 1);
    // Writes the extra chunk with its declared length but only held zero bytes, so when declared
    // exceeds held, the chunk runs past the file's end.
    const auto chunk = [&]
    {
        out.write (type, 4);
        out.writeInt ((int) declared);
        out.writeRepeatedByte (0, (size_t) held);
    };
    if (beforeData)
        chunk();
    out.write ("data", 4);
    out.writeInt (dataBytes);
    writeSamples24 (out, dataBytes);
    if (! beforeData)
        chunk();
    return out.getMemoryBlock();
}
} // namespace

// A chunk the reader allocates and reads at its declared length must lie within the file;
// other chunks, and a "data" chunk still being written, may run past its end.
TEST (WavConvert, ChunksTheReaderReadsWholeMustFitTheFile)
{
    ScopedTempHome home;
    struct Case { const char* name; juce::MemoryBlock bytes; bool readable; };
    // smpl declaring 61 bytes with 60 held runs one byte past the end and is refused, while 60 of
    // 60 ends exactly at the file's end and is read. LIST and data chunks may overrun.
    const Case cases[] = {
        { "bext of 4 GiB after the data", riffWaveWithChunk ("bext", 0xffffffffu, 16, false), false },
        { "bext of 4 GiB before the data", riffWaveWithChunk ("bext", 0xffffffffu, 16, true), false },
        { "smpl one byte past the end", riffWaveWithChunk ("smpl", 61, 60, false), false },
        { "inst past the end", riffWaveWithChunk ("inst", 1000000, 7, false), false },
        { "INST past the end", riffWaveWithChunk ("INST", 1000000, 7, false), false },
        { "cue past the end", riffWaveWithChunk ("cue ", 0x80000000u, 28, false), false },
        { "bext that fits", riffWaveWithChunk ("bext", 602, 602, true), true },
        { "smpl that ends the file", riffWaveWithChunk ("smpl", 60, 60, false), true },
        { "LIST past the end", riffWaveWithChunk ("LIST", 1000000, 16, false), true },
        { "data past the end", riffWaveWithChunk ("data", 1000000, 30, false), true },
    };
    const auto destination = home.home().getChildFile ("dest.wav");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Deleted before each case, so destination.exists reports only this case's result.
        destination.deleteFile();
        const auto file = home.home().getChildFile ("chunk.wav");
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        const auto path = file.getFullPathName();
        EXPECT_EQ (convertWavFile (path, destination.getFullPathName(), 44100.0), c.readable);
        EXPECT_EQ (destination.exists(), c.readable);
        EXPECT_EQ (resampleWavToRate (path, 48000.0).isNotEmpty(), c.readable);
        auto result = audioread (path);
        EXPECT_EQ (result.samples != nullptr, c.readable);
        freeSampleArray (result.samples);
        WavHeader header;
        std::vector<uint8_t> bytes;
        // All five entry points must agree on whether the file is readable.
        EXPECT_EQ (irfile::readIrSamples (path, header, bytes), c.readable);
    }
}

// The head's conversion ends where the head ends at the target rate, whatever the source rate:
// a source of 1 Hz is not made 44100 times longer.
TEST (WavConvert, HeadConversionWritesNoMoreThanTheHead)
{
    ScopedTempHome home;
    constexpr int frames = 2000;
    // Judged by the expectations below, the head is 0.1 times the rate plus 64 frames, both when
    // reading the source and when capping the output at the target rate.
    constexpr SourceHead head { 0.1, 64 };
    const auto destination = home.home().getChildFile ("head.wav");
    for (const double rate : { 1.0, 100.0, 8000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // The sine's frequency scales with the rate, so every file has the same shape whatever its
        // rate.
        const auto source = writeWav (home.home().getChildFile ("source.wav"), { sine (frames, 0.1 * rate, rate, 0.5f) }, rate, 16);
        ASSERT_TRUE (convertWavFileHead (source.getFullPathName(), destination.getFullPathName(), 44100.0, head));
        // At 8000 Hz, min(2000, 800 + 64) = 864 frames are read and resample to 864 * 44100 / 8000
        // = 4762, which is capped at 4410 + 64 = 4474.
        const int read = std::min (frames, (int) std::ceil (0.1 * rate) + 64);
        const int expected = std::min (resampledLength (read, (float) rate, 44100.0f), 4410 + 64);
        const auto b = bytesOf (destination);
        expectHeader (b, 1, 44100, 24, (uint32_t) expected * 3);
    }
}
