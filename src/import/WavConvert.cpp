#include "import/WavConvert.h"

#include "import/Resample.h"
#include "platform/DebugLogger.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
/** Channels a WAV file may name: the reader gives each channel beyond its speaker mask a
    discrete channel type, and the types end 128 channels on. */
constexpr int maxWavChannels = 128;

/** Chunks the WAV reader allocates and reads whole, at the length they declare. */
bool isReadWhole (int type)
{
    for (const char* name : { "bext", "smpl", "inst", "INST", "cue " })
        if (type == (int) juce::ByteOrder::littleEndianInt (name))
            return true;
    return false;
}

/** Whether the WAV reader can take the header: every "fmt " chunk it meets names at most
    maxWavChannels channels, and no chunk it reads whole claims more bytes than the stream
    holds. The chunks are walked as the reader walks them, from the stream's position, which is
    left where it was; a stream that holds no RIFF or RF64 WAVE file there passes (the reader
    refuses it itself). */
bool wavHeaderFits (juce::InputStream& in)
{
    const auto fourCC = [] (const char* name) { return (int) juce::ByteOrder::littleEndianInt (name); };
    struct Rewind
    {
        juce::InputStream& stream;
        juce::int64 position;
        ~Rewind() { stream.setPosition (position); }
    } rewind { in, in.getPosition() };

    juce::uint64 end = 0;
    juce::int64 rf64DataLength = 0;
    bool rf64 = false;
    const int first = in.readInt();
    if (first == fourCC ("RF64"))
    {
        in.skipNextBytes (4);
        rf64 = true;
    }
    else if (first == fourCC ("RIFF"))
    {
        const auto length = (juce::uint64) (juce::uint32) in.readInt();
        end = length + (juce::uint64) in.getPosition();
    }
    else
    {
        return true;
    }

    const auto startOfRiff = in.getPosition();
    if (in.readInt() != fourCC ("WAVE"))
        return true;
    if (rf64 && in.readInt() == fourCC ("ds64"))
    {
        const auto length = (juce::uint32) in.readInt();
        if (length < 28)
            return true;
        const auto chunkEnd = in.getPosition() + length + (length & 1);
        end = (juce::uint64) in.readInt64() + (juce::uint64) startOfRiff;
        rf64DataLength = in.readInt64();
        in.setPosition (chunkEnd);
    }
    while ((juce::uint64) in.getPosition() < end && ! in.isExhausted())
    {
        const int type = in.readInt();
        const auto length = (juce::uint32) in.readInt();
        auto chunkEnd = in.getPosition() + length + (length & 1);
        if (type == fourCC ("fmt "))
        {
            in.skipNextBytes (2);
            if ((int) (unsigned short) in.readShort() > maxWavChannels)
                return false;
        }
        else if (isReadWhole (type) && (juce::int64) length > in.getTotalLength() - in.getPosition())
        {
            return false;
        }
        // An RF64 "data" chunk's length is the one its "ds64" chunk gives.
        else if (type == fourCC ("data") && rf64 && rf64DataLength > 0)
        {
            chunkEnd = in.getPosition() + rf64DataLength + (rf64DataLength & 1);
        }
        in.setPosition (chunkEnd);
    }
    return true;
}

/** The framework's readers move through the data 5760 bytes at a time, whole frames only: a
    larger frame never moves, and its read never ends. */
bool readerMakesProgress (const juce::AudioFormatReader& reader)
{
    constexpr juce::int64 bytesPerPass = 480 * 3 * 4;
    return (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8 <= bytesPerPass;
}

/** A WAV reader of the file, or null when it cannot be opened or is no readable WAV file. */
std::unique_ptr<juce::AudioFormatReader> openWavReader (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr || ! wavHeaderFits (*stream))
        return nullptr;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader != nullptr && ! readerMakesProgress (*reader))
        return nullptr;
    return reader;
}

/** The reader's first channel, at most maxLength samples of it, resampled to `rate` and cut
    to maxOutput samples; null when the source holds no samples (the resampler is never run on
    nothing). A length the header claims beyond what the file can hold is cut to the file, so a
    damaged header cannot ask for gigabytes. */
std::unique_ptr<juce::AudioBuffer<float>> readFirstChannelAt (juce::AudioFormatReader& reader, double rate,
                                                              juce::int64 fileSize, juce::int64 maxLength,
                                                              int maxOutput = std::numeric_limits<int>::max())
{
    const auto bitsPerFrame = (juce::int64) juce::jmax (1, (int) reader.bitsPerSample) * juce::jmax (1, (int) reader.numChannels);
    const auto length = juce::jmin (reader.lengthInSamples, fileSize * 8 / bitsPerFrame, maxLength);
    if (length <= 0 || length > std::numeric_limits<int>::max())
        return nullptr;
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, (int) length);
    reader.read (buffer.get(), 0, (int) length, 0, true, false);
    return resampleBufferStart (std::move (buffer), (float) reader.sampleRate, (float) rate, maxOutput);
}

/** Writes a 24-bit mono WAV file of the buffer at `rate`, replacing the file. */
bool writeMono24 (const juce::File& destination, const juce::AudioBuffer<float>& buffer, double rate)
{
    if (destination.exists() && ! destination.deleteFile())
        return false;
    if (! destination.getParentDirectory().createDirectory() || ! destination.create())
        return false;
    auto stream = destination.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns the stream now
    const bool written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer->flush();
    return written;
}

/** The rate as the cache file's name: plain decimal, at most six significant digits. */
juce::String rateText (double rate)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", rate);
    return juce::String (text);
}
} // namespace

SampleArray* makeSampleArray (int count)
{
    auto* array = new SampleArray();
    array->count = juce::jmax (0, count);
    array->samples = new float[(size_t) array->count]();
    return array;
}

void freeSampleArray (SampleArray* array)
{
    if (array == nullptr)
        return;
    delete[] array->samples;
    delete array;
}

namespace
{
/** Converts the source's first channel into the destination: all of it, or only its head. */
bool convertFirstChannel (const juce::String& source, const juce::String& destination, double rate, const SourceHead* head)
{
    const juce::File sourceFile (source);
    if (! sourceFile.existsAsFile())
        return false;
    auto reader = openWavReader (sourceFile);
    if (reader == nullptr)
        return false;
    auto length = reader->lengthInSamples;
    auto maxOutput = std::numeric_limits<int>::max();
    if (head != nullptr)
    {
        // The head at the target rate too: a source of a few hertz would otherwise be made
        // tens of thousands of times longer.
        length = (juce::int64) std::ceil (head->seconds * reader->sampleRate) + head->spareSamples;
        maxOutput = (int) std::ceil (head->seconds * rate) + head->spareSamples;
    }
    const auto resampled = readFirstChannelAt (*reader, rate, sourceFile.getSize(), length, maxOutput);
    if (resampled == nullptr)
        return false;
    return writeMono24 (juce::File (destination), *resampled, rate);
}
} // namespace

bool convertWavFile (const juce::String& source, const juce::String& destination, double rate)
{
    return convertFirstChannel (source, destination, rate, nullptr);
}

bool convertWavFileHead (const juce::String& source, const juce::String& destination, double rate, SourceHead head)
{
    return convertFirstChannel (source, destination, rate, &head);
}

juce::String resampleWavToRate (const juce::String& path, double rate)
{
    if (path.isEmpty() || ! juce::File (path).existsAsFile())
        return {};
    auto reader = openWavReader (juce::File (path));
    const auto folder = getCacheFolder();
    if (reader == nullptr || folder.isEmpty())
        return {};
    const auto destination = folder + "/" + rateText (rate) + ".wav";
    const auto resampled = readFirstChannelAt (*reader, rate, juce::File (path).getSize(), reader->lengthInSamples);
    if (resampled == nullptr)
        return {};
    if (! writeMono24 (juce::File (destination), *resampled, rate))
        return {};
    return destination;
}

AudioReadResult audioread (const juce::String& path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto stream = juce::File (path).createInputStream(); stream != nullptr && wavHeaderFits (*stream))
        reader.reset (formats.createReaderFor (juce::File (path)));
    if (reader != nullptr && ! readerMakesProgress (*reader))
        reader.reset();
    if (reader == nullptr)
    {
        DebugLogger::getInstance().info ("[NAM] audioread: createReaderFor failed for " + path);
        return {};
    }
    const auto length = reader->lengthInSamples;
    if (length <= 0 || length > std::numeric_limits<int>::max())
    {
        DebugLogger::getInstance().info ("[NAM] audioread: empty file " + path);
        return {};
    }
    const int count = (int) length;
    juce::AudioBuffer<float> buffer (1, count);
    reader->read (&buffer, 0, count, 0, true, false);
    AudioReadResult result;
    result.sampleRate = (float) (juce::int64) reader->sampleRate;
    result.samples = makeSampleArray (count);
    std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + count, result.samples->samples);
    return result;
}

void audiowrite (const juce::String& path, const SampleArray* samples, float rate)
{
    const int count = samples != nullptr ? samples->count : 0;
    juce::AudioBuffer<float> buffer (2, count);
    for (int channel = 0; channel < 2; ++channel)
        if (count > 0)
            buffer.copyFrom (channel, 0, samples->samples, count);

    const juce::File file (path);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream->openedOk() ? wav.createWriterFor (stream.get(), rate, 2, 16, {}, 0) : nullptr);
    if (writer == nullptr)
    {
        DebugLogger::getInstance().info ("[NAM] audiowrite: createWriterFor failed for " + path);
        return;
    }
    stream.release(); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer (buffer, 0, count);
}
