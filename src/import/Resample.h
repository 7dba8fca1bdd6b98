#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** The output length for n samples from sourceRate to targetRate: float(n) * targetRate /
    sourceRate in single precision, cut toward zero; 0 for rates that are not positive. */
int resampledLength (int n, float sourceRate, float targetRate);

/** Converts every channel of input from sourceRate to targetRate (linear-phase, very high
    quality, the filter delay compensated) into a new buffer of resampledLength samples; equal
    rates give an exact copy. Takes over the input. */
std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (std::unique_ptr<juce::AudioBuffer<float>> input,
                                                          float sourceRate, float targetRate);

/** The first `maxLength` samples (at most) of what resampleBuffer gives, made without the rest. */
std::unique_ptr<juce::AudioBuffer<float>> resampleBufferStart (std::unique_ptr<juce::AudioBuffer<float>> input,
                                                               float sourceRate, float targetRate, int maxLength);
