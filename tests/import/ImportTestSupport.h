#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <vector>

namespace import_test
{
/** The folder of the shared reference data (resampler and FFT outputs). */
inline juce::File namReference() { return juce::File (KORVALIN_NAM_REFERENCE_DIR); }

/** A raw little-endian float32 file. */
inline std::vector<float> readF32 (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    std::vector<float> values (data.getSize() / sizeof (float));
    std::memcpy (values.data(), data.getData(), values.size() * sizeof (float));
    return values;
}
}
