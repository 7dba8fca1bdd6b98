#pragma once

#include "model/Records.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** The first 36 bytes of a RIFF file as the IR reader sees them (0 where unreadable). */
struct WavHeader
{
    char riff[4] {};
    uint32_t riffSize = 0;
    char wave[4] {};
    char fmt[4] {};
    uint32_t fmtSize = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

namespace irfile
{
constexpr int numSamples = 1024;
constexpr int sourceBytes = numSamples * 3;

/** Reads the unit's form of an IR file: up to 1024 24-bit samples at 44100 Hz, each followed
    by its sign byte. A mono 24-bit 44100 Hz file is read as it is; of any other file the head
    those samples need is first converted (first channel, 44100 Hz, 24 bits) into a file of
    its own in the cache folder, which is deleted once read. False when the file is no regular
    file or cannot be read. */
bool readIrSamples (const juce::String& path, WavHeader& header, std::vector<uint8_t>& sampleBytes);

/** The same over a file already in the unit's rate and width: the chunk walk and the samples. */
bool readIrSamplesDirect (juce::InputStream& in, WavHeader& header, std::vector<uint8_t>& sampleBytes);

/** Writes the low 8 bits of each of the first 16 characters of name into name16, zeros after. */
void writeUploadName (uint8_t* name16, const juce::String& name);

/** The upload record of an IR for the slot: the name's low bytes, the 4096 data bytes (0 where
    the samples end) and their byte sum. */
UserIrDataRecord makeUserIrDataRecord (int slot, const juce::String& name, const std::vector<uint8_t>& sampleBytes);
} // namespace irfile
