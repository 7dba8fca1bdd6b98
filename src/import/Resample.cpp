#include "import/Resample.h"

#include <soxr.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
/** One channel through soxr into exactly `length` samples. The input is followed by zeros;
    soxr may hand back nothing for very short inputs when asked for exactly what it can make,
    so one sample more is asked for and, should it still fall short, the input is padded with
    zeros long enough to cover the filter. */
void resampleChannel (const float* in, int n, double sourceRate, double targetRate, float* out, int length)
{
    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    soxr_quality_spec_t quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
    quality.passband_end = 0.965;
    quality.stopband_begin = 1.0;
    const soxr_runtime_spec_t runtime = soxr_runtime_spec (1);

    std::vector<double> result ((size_t) length + 1, 0.0);
    const double ratio = targetRate / sourceRate;
    // Zeros after the input: none at first, then enough for the longest filter soxr builds.
    for (int padding : { 0, (int) (sourceRate * 0.1) + 64 })
    {
        std::vector<double> source ((size_t) n + (size_t) padding, 0.0);
        std::copy (in, in + n, source.begin());
        const size_t wanted = std::min ((size_t) length + 1,
                                        (size_t) ((double) source.size() * ratio + 2.0));
        size_t done = 0;
        std::fill (result.begin(), result.end(), 0.0);
        const soxr_error_t error = soxr_oneshot (sourceRate, targetRate, 1, source.data(), source.size(), nullptr,
                                                 result.data(), std::max (wanted, (size_t) length), &done,
                                                 &io, &quality, &runtime);
        if (error == nullptr && done >= (size_t) length)
            break;
    }
    for (int i = 0; i < length; ++i)
        out[i] = (float) result[(size_t) i];
}
}

int resampledLength (int n, float sourceRate, float targetRate)
{
    const float product = (float) n * targetRate;
    const float length = product / sourceRate;
    // No rate, or a length beyond int: nothing to make.
    if (! (sourceRate > 0.0f && targetRate > 0.0f && length < 2147483520.0f))
        return 0;
    return (int) length;
}

std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (std::unique_ptr<juce::AudioBuffer<float>> input,
                                                          float sourceRate, float targetRate)
{
    return resampleBufferStart (std::move (input), sourceRate, targetRate, std::numeric_limits<int>::max());
}

std::unique_ptr<juce::AudioBuffer<float>> resampleBufferStart (std::unique_ptr<juce::AudioBuffer<float>> input,
                                                               float sourceRate, float targetRate, int maxLength)
{
    const int channels = input->getNumChannels();
    const int n = input->getNumSamples();
    const int length = std::clamp (resampledLength (n, sourceRate, targetRate), 0, std::max (0, maxLength));
    auto output = std::make_unique<juce::AudioBuffer<float>> (channels, length);
    output->clear();
    for (int c = 0; c < channels; ++c)
    {
        if (sourceRate == targetRate)
            output->copyFrom (c, 0, *input, c, 0, std::min (n, length));
        else if (n > 0 && length > 0)
            resampleChannel (input->getReadPointer (c), n, sourceRate, targetRate, output->getWritePointer (c), length);
    }
    return output;
}
