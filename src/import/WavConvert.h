#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** A heap array of float samples with its length. */
struct SampleArray
{
    float* samples = nullptr;
    int count = 0;
};

/** A new SampleArray of `count` zero samples; the caller releases it with freeSampleArray. */
SampleArray* makeSampleArray (int count);

/** Releases a SampleArray made by makeSampleArray (null is allowed). */
void freeSampleArray (SampleArray* array);

/** What audioread gives: the whole-number rate (0 when nothing was read) and the samples,
    owned by the caller (null when nothing was read). */
struct AudioReadResult
{
    float sampleRate = 0.0f;
    SampleArray* samples = nullptr;
};

/** Writes the first channel of the WAV file `source`, resampled to `rate`, as a 24-bit mono WAV
    file at `destination`. True only when the destination was written. */
bool convertWavFile (const juce::String& source, const juce::String& destination, double rate);

/** The part of a source that a conversion of its head reads: its first `seconds` and
    `spareSamples` more samples. */
struct SourceHead
{
    double seconds = 0.0;
    int spareSamples = 0;
};

/** As convertWavFile, reading only the head of the source and writing only as much of the
    result: at most `seconds` and `spareSamples` more at `rate`. */
bool convertWavFileHead (const juce::String& source, const juce::String& destination, double rate, SourceHead head);

/** The same into the cache folder's "<rate>.wav"; its path, or "" when nothing was written. */
juce::String resampleWavToRate (const juce::String& path, double rate);

/** The first channel of an audio file, with "[NAM] " log lines on failure. */
AudioReadResult audioread (const juce::String& path);

/** Writes the samples as a 16-bit stereo WAV file whose two channels carry the same samples. */
void audiowrite (const juce::String& path, const SampleArray* samples, float rate);
