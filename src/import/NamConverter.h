#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

/** Progress of a conversion: (done, total) block counts, or (-1, -1) when the clone block is
    finished. */
using NamProgress = std::function<void (int, int)>;

/** Runs the ".nam" model at namPath over the WAV file inputPath (resampled to the model's rate
    unless that is 44100) and writes its output, times 0.31, as a 16-bit stereo WAV file to
    outputPath. Returns the rate used, -1 on any error (an unsupported rate, channel count or
    prewarm length and an output that is not finite included) and -2 when cancel was set before
    a block of the prewarm or the run. Logs every step with "[NAM] " lines. */
double getNamOutput (const std::string& namPath, const juce::String& inputPath, const juce::String& outputPath,
                     const NamProgress& progress, const std::atomic<bool>* cancel);

/** The whole clone conversion: the model run, then the analysis of its output against the
    reference at the model's rate into result (8840 bytes). True when result holds the block,
    or when cancel stopped the work after the model run; false otherwise. */
bool namConverterCloData (const juce::String& inputPath, const juce::String& outputPath, const std::string& namPath,
                          uint8_t* result, const NamProgress& progress, const std::atomic<bool>* cancel);

/** The model rates a clone can be made at: 44100, 48000 and 96000 Hz. */
bool isSupportedNamRate (float rate);

/** A number as the "[NAM] " lines write it: whole numbers without decimals, other values with
    at most six significant digits. */
juce::String namNumberText (double value);
