/*
 * Checks the reference recording the build produces: its WAV format and length, the level layout
 * of its sections, the exact 0.1 s periodicity and spectrum of its last 20 seconds, and that
 * rerunning the generator reproduces it byte for byte. SetUpTestSuite reads the samples once into
 * a static vector that every test and helper shares, and TearDownTestSuite releases it. The
 * helpers take times in seconds, convert them to sample indices at 44100 Hz, and work over
 * half-open ranges.
 */
#include "import/CloneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr int rate = 44100;

class ReferenceRecording : public ::testing::Test
{
protected:
    // The ASSERT fails the whole suite if the file is not at 44.1 kHz, because every helper
    // assumes that rate.
    static void SetUpTestSuite()
    {
        double fileRate = 0.0;
        samples = import_test::readAudio (import_test::referenceRecording(), fileRate);
        ASSERT_EQ (fileRate, 44100.0);
    }

    static void TearDownTestSuite() { samples = {}; }

    // Mean power in dB (10·log10), so RMS and peak levels compare on the same scale.
    static double rmsDb (double from, double to)
    {
        double sum = 0.0;
        const int a = (int) (from * rate), b = (int) (to * rate);
        for (int i = a; i < b; ++i)
            sum += (double) samples[(size_t) i] * samples[(size_t) i];
        return 10.0 * std::log10 (sum / (b - a));
    }

    // Peak magnitude in dB (20·log10); a silent range gives minus infinity.
    static double peakDb (double from, double to)
    {
        float peak = 0.0f;
        for (int i = (int) (from * rate); i < (int) (to * rate); ++i)
            peak = std::max (peak, std::abs (samples[(size_t) i]));
        return 20.0 * std::log10 (peak);
    }

    static bool silent (double from, double to)
    {
        for (int i = (int) (from * rate); i < (int) (to * rate); ++i)
            if (samples[(size_t) i] != 0.0f)
                return false;
        return true;
    }

    static inline std::vector<float> samples;
};
}

TEST_F (ReferenceRecording, FormatAndLength)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (import_test::referenceRecording()));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "WAV file");
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    // 70.5 s is 3109050 samples.
    EXPECT_EQ (reader->lengthInSamples, 70 * rate + rate / 2);
    // Every accepted model rate keeps at least 70 s after the conversion.
    for (float to : { 44100.0f, 48000.0f, 96000.0f })
        EXPECT_GE (resampledLength ((int) reader->lengthInSamples, 44100.0f, to), (int) (70.0f * to)) << to;
}

TEST_F (ReferenceRecording, LayoutAndLevels)
{
    // The tone rises from about -50 to about -1 dBFS over the fifty 0.1 s blocks.
    EXPECT_NEAR (peakDb (0.0, 0.1), -49.0, 0.5);
    EXPECT_NEAR (peakDb (4.9, 5.0), -1.0, 0.2);
    double previous = -100.0;
    for (int block = 0; block < 50; ++block)
    {
        const double peak = peakDb (block * 0.1, (block + 1) * 0.1);
        // The first block is compared with -100, so its expected step is its own peak + 100. Each
        // later block must rise 0.98 dB, within 0.05.
        EXPECT_NEAR (peak - previous, block == 0 ? peak + 100.0 : 0.98, 0.05) << block;
        previous = peak;
    }
    // Silence before the onset and in the gaps the analysis does not use.
    EXPECT_TRUE (silent (5.0, 6.0));
    EXPECT_TRUE (silent (21.0, 23.0));
    EXPECT_TRUE (silent (28.0, 30.0));
    // The onset at 6.0 s is sample 264600, the first non-zero sample.
    EXPECT_EQ (samples[264600], 0.5f);
    EXPECT_EQ (samples[264599], 0.0f);
    // Excitation at a playing level, no sample near full scale.
    for (auto [from, to] : { std::pair (6.0, 21.0), std::pair (23.0, 28.0), std::pair (30.0, 50.0), std::pair (50.0, 70.5) })
    {
        EXPECT_NEAR (rmsDb (from, to), -20.0, 0.1) << from;
        EXPECT_LT (peakDb (from, to), -3.0) << from;
        // Skipping the first 10 ms, each section must still reach above -20 dBFS.
        EXPECT_GT (peakDb (from + 0.01, to), -20.0) << from;
    }
    EXPECT_LT (peakDb (0.0, 70.5), -0.9);
}

TEST_F (ReferenceRecording, LastTwentySecondsArePeriodicInATenthOfASecond)
{
    // 4410 samples, so each DFT bin of one period is 10 Hz wide.
    constexpr int period = rate / 10;
    for (int i = 50 * rate; i + period < (int) samples.size(); ++i)
        ASSERT_EQ (samples[(size_t) i], samples[(size_t) (i + period)]) << i;
    // A multi-sine on the 10 Hz grid from 20 Hz to 20 kHz: every one of those bins carries energy.
    std::vector<double> frame (samples.begin() + 50 * rate, samples.begin() + 50 * rate + period);
    // A plain DFT bin k of one period, normalised by the period length.
    auto bin = [&frame] (int k)
    {
        std::complex<double> sum;
        for (int n = 0; n < period; ++n)
            sum += frame[(size_t) n] * std::polar (1.0, -2.0 * M_PI * k * n / period);
        return std::abs (sum) / period;
    };
    for (int k : { 2, 3, 10, 100, 1000, 2000 })
        EXPECT_GT (bin (k), 1e-4) << k * 10 << " Hz";
    // DC, 10 Hz and bins above 20 kHz must stay empty.
    for (int k : { 0, 1, 2001, 2100 })
        EXPECT_LT (bin (k), 1e-5) << k * 10 << " Hz";
}

TEST_F (ReferenceRecording, GeneratorWritesTheSameBytesEveryRun)
{
    // A second run of the program the build ran writes the file again, byte for byte.
    juce::TemporaryFile again (".wav");
    juce::ChildProcess process;
    // Runs the generator program at the path the build supplies, writing into a temporary file.
    ASSERT_TRUE (process.start (juce::StringArray { KORVALIN_REFREC, again.getFile().getFullPathName() }));
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    ASSERT_EQ (process.getExitCode(), 0u);
    juce::MemoryBlock second, built;
    ASSERT_TRUE (again.getFile().loadFileAsData (second));
    ASSERT_TRUE (import_test::referenceRecording().loadFileAsData (built));
    // A 44-byte header plus 3 bytes per 24-bit mono sample: 44 + 3 × 3109050 = 9327194 bytes.
    EXPECT_EQ (second.getSize(), (size_t) (44 + 3 * (70 * rate + rate / 2)));
    EXPECT_TRUE (second == built);
}
