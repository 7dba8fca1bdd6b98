/*
 * Tests resampledLength and resampleBuffer. The cases cover output lengths over a table of rates,
 * exact copies at equal rates with channels kept apart, agreement with stored reference outputs,
 * and short inputs that lose nothing at their end. The helpers build a buffer of one or more
 * identical channels from a vector, copy a channel back out, and make a repeatable test signal, so
 * each run compares the same samples.
 */
#include "import/Resample.h"

#include "import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Copies the same samples into every channel, so a converted buffer can be checked for channels
// that stay identical.
std::unique_ptr<juce::AudioBuffer<float>> bufferOf (const std::vector<float>& samples, int channels = 1)
{
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) samples.size());
    for (int c = 0; c < channels; ++c)
        buffer->copyFrom (c, 0, samples.data(), (int) samples.size());
    return buffer;
}

std::vector<float> channel (const juce::AudioBuffer<float>& buffer, int c = 0)
{
    return { buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples() };
}

/** A band-limited test signal: two sines and some low-passed noise. */
std::vector<float> testSignal (int n, float rate)
{
    std::vector<float> x ((size_t) n);
    // The fixed seed makes the noise, and so every expected value, the same on each run.
    juce::Random random (7);
    float lp = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // One-pole low-pass of zero-centred noise: lp moves a fifth of the way toward each new
        // value, which damps the noise's highest frequencies.
        lp += 0.2f * ((random.nextFloat() - 0.5f) - lp);
        x[(size_t) i] = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * i / rate)
                        + 0.2f * std::sin (2.0f * juce::MathConstants<float>::pi * 3000.0f * i / rate) + lp;
    }
    return x;
}
}

TEST (Resample, LengthsTable)
{
    struct Case { int n; float from, to; int length; };
    // Each expected length is n * to / from, cut toward zero: 12000 * 44100 / 48000 = 11025
    // exactly, and 2048 * 44100 / 96000 = 940.8 gives 940. A zero or negative rate expects an
    // empty result.
    const Case cases[] = {
        { 1000, 48000, 44100, 918 },        // 918.75 cut toward zero
        { 12000, 44100, 48000, 13061 },
        { 12000, 48000, 44100, 11025 },
        { 12000, 96000, 48000, 6000 },
        { 12000, 48000, 96000, 24000 },
        { 128, 48000, 44100, 117 },         // the clone filters
        { 2048, 48000, 44100, 1881 },
        { 128, 96000, 44100, 58 },
        { 2048, 96000, 44100, 940 },
        { 2048, 44100, 44100, 2048 },
        { 3087000, 44100, 48000, 3360000 },     // the 70 s reference
        { 0, 44100, 48000, 0 },
        { 1000, 0, 48000, 0 },
        { 1000, 48000, -1, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (resampledLength (c.n, c.from, c.to), c.length) << c.n << " " << c.from << " " << c.to;
        // Only the smaller rows are also run through resampleBuffer; the 3087000-sample row checks
        // the length formula alone.
        if (c.n <= 12000)
        {
            auto out = resampleBuffer (bufferOf (std::vector<float> ((size_t) c.n, 0.25f)), c.from, c.to);
            EXPECT_EQ (out->getNumSamples(), c.length);
            EXPECT_EQ (out->getNumChannels(), 1);
        }
    }
}

TEST (Resample, EqualRatesCopyExactlyAndChannelsStaySeparate)
{
    auto in = bufferOf (testSignal (5000, 44100.0f), 2);
    // Scales the whole right channel by -0.5 so the two channels differ and a mix-up between them
    // would show.
    in->applyGain (1, 0, 5000, -0.5f);
    const auto left = channel (*in, 0), right = channel (*in, 1);
    // At equal rates the output must match the input sample for sample, not merely closely.
    auto same = resampleBuffer (std::move (in), 44100.0f, 44100.0f);
    EXPECT_EQ (channel (*same, 0), left);
    EXPECT_EQ (channel (*same, 1), right);

    auto converted = resampleBuffer (bufferOf (left, 2), 44100.0f, 48000.0f);
    ASSERT_EQ (converted->getNumChannels(), 2);
    // Both channels carry the same input, so any difference after conversion would mean the
    // channels are not treated alike.
    EXPECT_EQ (channel (*converted, 0), channel (*converted, 1));
}

TEST (Resample, MatchesTheReferenceResampler)
{
    // The reference files: 12000 samples (sine, full-band noise, silence) resampled by the
    // editor's former resampler. Its transition band differs slightly from ours, which shows
    // only in the noise near Nyquist; the sine part agrees closely.
    const auto input = import_test::readF32 (import_test::namReference().getChildFile ("input.f32"));
    ASSERT_EQ (input.size(), 12000u);
    struct Case { float from, to; };
    for (const auto c : { Case { 44100, 44100 }, Case { 44100, 48000 }, Case { 48000, 44100 },
                          Case { 48000, 96000 }, Case { 96000, 48000 } })
    {
        const auto name = "r8b24_" + juce::String ((int) c.from) + "_to_" + juce::String ((int) c.to) + ".f32";
        const auto expected = import_test::readF32 (import_test::namReference().getChildFile ("resampling").getChildFile (name));
        const auto out = resampleBuffer (bufferOf (input), c.from, c.to);
        const auto got = channel (*out);
        ASSERT_EQ (got.size(), expected.size()) << name;
        // The sine window is scaled by to / from so that it covers input samples 1800 to 3000 at
        // every rate. For 44100 to 48000 it spans output samples 1959 to 3265.
        double maxDiff = 0.0, sumSq = 0.0, maxSine = 0.0;
        // The middle of the sine part, clear of the filters' ringing from its start and from the noise.
        const size_t sineStart = (size_t) (1800.0 * c.to / c.from), sineEnd = (size_t) (3000.0 * c.to / c.from);
        for (size_t i = 0; i < got.size(); ++i)
        {
            const double d = std::abs ((double) got[i] - expected[i]);
            maxDiff = std::max (maxDiff, d);
            sumSq += d * d;
            if (i >= sineStart && i < sineEnd)
                maxSine = std::max (maxSine, d);
        }
        const double rms = std::sqrt (sumSq / (double) got.size());
        std::printf ("%s: max %.3g rms %.3g sine max %.3g\n", name.toRawUTF8(), maxDiff, rms, maxSine);
        // Equal rates must reproduce the reference exactly; the looser bounds below apply only to
        // real conversions.
        if (c.from == c.to)
        {
            EXPECT_EQ (maxDiff, 0.0) << name;
            continue;
        }
        EXPECT_LT (maxDiff, 3.0e-3) << name;
        EXPECT_LT (rms, 6.0e-4) << name;
        EXPECT_LT (maxSine, 1.0e-6) << name;
    }
}

TEST (Resample, ShortInputsGiveTheirFullResult)
{
    // Each short signal must come out as the start of the same signal resampled with a long
    // run of zeros after it: nothing lost at the end, nothing missing.
    struct Case { float from, to; };
    for (const auto c : { Case { 96000, 44100 }, Case { 48000, 44100 }, Case { 44100, 48000 },
                          Case { 44100, 96000 }, Case { 44100, 88200 }, Case { 48000, 96000 } })
        for (int n : { 1, 50, 128, 2048, 4096 })
        {
            const auto signal = testSignal (n, c.from);
            const auto shortOut = channel (*resampleBuffer (bufferOf (signal), c.from, c.to));
            auto padded = signal;
            // The 20000 zeros leave room for the filter's tail. The start of the long result is
            // then the reference for the whole short result.
            padded.resize ((size_t) n + 20000, 0.0f);
            const auto longOut = channel (*resampleBuffer (bufferOf (padded), c.from, c.to));
            ASSERT_EQ ((int) shortOut.size(), resampledLength (n, c.from, c.to));
            double energy = 0.0;
            for (size_t i = 0; i < shortOut.size(); ++i)
            {
                ASSERT_NEAR (shortOut[i], longOut[i], 1.0e-6) << c.from << "->" << c.to << " n " << n << " at " << i;
                energy += (double) shortOut[i] * shortOut[i];
            }
            // Below 128 samples the energy floor is skipped. From there on, the output must carry
            // at least 0.001 per input sample, scaled by the rate ratio, so an all-zero result
            // fails.
            if (n >= 128)
            {
                EXPECT_GT (energy, 0.001 * n * c.to / c.from) << c.from << "->" << c.to << " n " << n;
            }
        }
}
