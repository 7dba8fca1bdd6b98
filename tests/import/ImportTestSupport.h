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

/** Uniform noise in [-1, 1), the same for a seed on every run. */
inline std::vector<float> noise (int n, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = random.nextFloat() * 2.0f - 1.0f;
    return x;
}
}
