/*
 * Tests the clone analysis, first in its parts: the per-rate plan and correction filters, the
 * shaper scale steps, the estimator's segment counts, the high-pass coefficients and the latency
 * search. Then the whole analysis runs from WAV files. A fixture writes the reference recording
 * and a synthetic output with a known chain once per suite. analyse() runs analyseClone on two
 * files into a zeroed, block-sized buffer and records every progress report. Accepted runs are
 * checked against the chain and the block layout; refused runs are checked for a false result, no
 * reports and an untouched buffer.
 */
#include "import/CloneAnalyser.h"

#include "import/CloneSpectral.h"
#include "import/CloneTestSupport.h"
#include "import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using import_test::SyntheticChain;

TEST (CloneAnalyser, PlanAt44100And48000And96000)
{
    // Each start and seconds value is a whole number of seconds times the rate, e.g. 6 × 44100 =
    // 264600 and 20 × 48000 = 960000; frameBins is frameLength / 2 + 1, e.g. 4410 / 2 + 1 = 2206.
    struct Case { float fs; int L, J, F, K, start6, start23, start30, start50, s5, s15, s20; };
    const Case cases[] = {
        { 44100, 5513, 3, 4410, 2206, 264600, 1014300, 1323000, 2205000, 220500, 661500, 882000 },
        { 48000, 6000, 3, 4800, 2401, 288000, 1104000, 1440000, 2400000, 240000, 720000, 960000 },
        { 96000, 12000, 1, 9600, 4801, 576000, 2208000, 2880000, 4800000, 480000, 1440000, 1920000 },
    };
    for (const auto& c : cases)
    {
        const auto p = cloneAnalysisPlan (c.fs);
        EXPECT_EQ (p.segmentLength, c.L) << c.fs;
        EXPECT_EQ (p.exponentStart, c.J) << c.fs;
        EXPECT_EQ (p.frameLength, c.F) << c.fs;
        EXPECT_EQ (p.frameBins, c.K) << c.fs;
        EXPECT_EQ (p.start6, c.start6) << c.fs;
        EXPECT_EQ (p.start23, c.start23) << c.fs;
        EXPECT_EQ (p.start30, c.start30) << c.fs;
        EXPECT_EQ (p.start50, c.start50) << c.fs;
        EXPECT_EQ (p.seconds5, c.s5) << c.fs;
        EXPECT_EQ (p.seconds15, c.s15) << c.fs;
        EXPECT_EQ (p.seconds20, c.s20) << c.fs;
        // The buffer holds 70 s at the rate plus 600 samples.
        EXPECT_EQ (p.bufferLength, (int) (70 * c.fs) + 600) << c.fs;
        ASSERT_NE (cloneCorrectionFilter (c.fs), nullptr);
    }
    // Only 44.1, 48 and 96 kHz have a correction filter; a rate just off 44100 gets none either.
    for (float fs : { 88200.0f, 32000.0f, 176400.0f, 44100.5f })
        EXPECT_EQ (cloneCorrectionFilter (fs), nullptr) << fs;
}

TEST (CloneAnalyser, NineScaleValues)
{
    const auto steps = shaperScaleSteps();
    // The expected values carry single-precision rounding exactly, so the last step lies just
    // under 1.2 rather than on it.
    const float expected[] = { 0.8f, 0.85000002f, 0.90000004f, 0.95000005f, 1.0f, 1.0499999f, 1.0999999f, 1.1499999f, 1.1999998f };
    ASSERT_EQ (steps.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (steps[i], expected[i]) << i;
    EXPECT_LT (steps.back(), 1.2f);
}

TEST (CloneAnalyser, EstimatorSegmentCounts)
{
    // 5, 15 and 20 s segments give 79, 239 and 319 estimator segments at both rates.
    for (float fs : { 44100.0f, 48000.0f })
    {
        const auto p = cloneAnalysisPlan (fs);
        // The same noise serves as both input and output, since only the returned segment count is
        // checked.
        const auto x = import_test::noise (p.seconds20, 3);
        std::vector<float> magnitude (1025), frequency (1025);
        // At 48 kHz each count is twice the length in segment lengths, less one: 5 s is 240000 /
        // 6000 = 40 lengths, giving 79, and 15 s is 120 lengths, giving 239.
        const int counts[] = { 79, 239, 319 };
        const int lengths[] = { p.seconds5, p.seconds15, p.seconds20 };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (estimateResponse (fs, x.data(), x.data(), lengths[i], p.segmentLength, 2048, 1025,
                                         magnitude.data(), frequency.data()), counts[i]) << fs << " " << lengths[i];
    }
}

TEST (CloneAnalyser, HighPassCoefficients)
{
    // In every row b2 equals b0 and b1 is -2·b0, the form of a second-order high-pass; h holds b0,
    // b1, b2, a1, a2 in that order.
    struct Case { float fs; double b0, b1, a1, a2; };
    const Case cases[] = {
        { 44100, 0.9959782958030701, -1.9919565916061401, -1.9919404983520508, 0.9919726848602295 },
        { 48000, 0.9963043928146362, -1.9926087856292725, -1.9925950765609741, 0.9926224946975708 },
        { 96000, 0.9981505274772644, -1.9963010549545288, -1.9962977170944214, 0.9963043928146362 },
    };
    for (const auto& c : cases)
    {
        double h[5];
        cloneHighPass (c.fs, h);
        // Single-precision results, exactly.
        EXPECT_EQ (h[0], c.b0) << c.fs;
        EXPECT_EQ (h[1], c.b1) << c.fs;
        EXPECT_EQ (h[2], c.b0) << c.fs;
        EXPECT_EQ (h[3], c.a1) << c.fs;
        EXPECT_EQ (h[4], c.a2) << c.fs;
    }
    // The biquads as prepared: identity before, the high-pass after.
    CloneAnalyser analyser;
    analyser.prepare (48000.0f);
    const double identity[5] = { 1, 0, 0, 0, 0 };
    // memcmp compares bytes, so the prepared coefficients must equal the computed ones bit for
    // bit.
    EXPECT_EQ (std::memcmp (analyser.preCoefficients, identity, sizeof (identity)), 0);
    EXPECT_EQ (std::memcmp (analyser.postCoefficients, analyser.highPass(), sizeof (identity)), 0);
    EXPECT_EQ (analyser.highPass()[0], cases[1].b0);
}

TEST (CloneAnalyser, LatencyFindsTheFirstSampleAboveTheThreshold)
{
    // s is where the search starts, 6 s into the buffer.
    const float fs = 48000.0f;
    const int s = 6 * 48000;
    std::vector<float> y ((size_t) s + 700, 0.0f);
    y[(size_t) s - 1] = 0.9f;       // before the search starts
    // With nothing above the threshold from s on, the result is 600.
    EXPECT_EQ (CloneAnalyser::measureLatency (y.data(), fs), 600);
    y[(size_t) s + 20] = 0.01f;     // not above
    // The threshold applies to the magnitude: 0.01 is not above it but -0.0101 at offset 37 is, so
    // 37 comes back before the larger 0.5 at 38.
    y[(size_t) s + 37] = -0.0101f;
    y[(size_t) s + 38] = 0.5f;
    EXPECT_EQ (CloneAnalyser::measureLatency (y.data(), fs), 37);
    y[(size_t) s] = 0.02f;
    // A sample above the threshold at s itself gives latency 0.
    EXPECT_EQ (CloneAnalyser::measureLatency (y.data(), fs), 0);

    // The reference recording's onset through a pure delay of 37 samples.
    const auto reference = import_test::referenceAt (44100.0f);
    ASSERT_GT (reference.size(), 70u * 44100u);
    std::vector<float> delayed (reference.size() + 37, 0.0f);
    std::copy (reference.begin(), reference.end(), delayed.begin() + 37);
    EXPECT_EQ (CloneAnalyser::measureLatency (delayed.data(), 44100.0f), 37);
}

// --- The whole analysis --------------------------------------------------------------------------

namespace
{
constexpr float analysisRate = 44100.0f;

/** The reference recording and a synthetic model output at 44.1 kHz, written once for the suite. */
class CloneAnalysisFixture : public ::testing::Test
{
protected:
    // Runs once before the suite's tests; the folder, vectors and chain are static and shared, so
    // files written by later tests land in the same folder.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<juce::TemporaryFile>();
        folder->getFile().createDirectory();
        reference = import_test::referenceAt (analysisRate);
        ASSERT_FALSE (reference.empty());
        // The delay is set before rendering, so the output lags the reference by 37 samples.
        chain.delay = 37;
        output = import_test::renderSynthetic (reference, analysisRate, chain);
        ASSERT_TRUE (import_test::writeWav (file ("reference.wav"), reference, analysisRate));
        ASSERT_TRUE (import_test::writeWav (file ("output.wav"), output, analysisRate));
    }

    // Runs once after the last test, removing the folder and freeing the vectors.
    static void TearDownTestSuite()
    {
        folder->getFile().deleteRecursively();
        folder.reset();
        reference = {};
        output = {};
    }

    static juce::File file (const char* name) { return folder->getFile().getChildFile (name); }

    struct Run
    {
        bool ok = false;
        // The buffer starts all zero so that expectNoBlock can tell whether a refused run left it
        // untouched.
        std::vector<uint8_t> result = std::vector<uint8_t> (sizeof (CloneBlock), 0);
        std::vector<std::pair<int, int>> reports;
    };

    // Each progress report from analyseClone is kept as a (done, total) pair in call order.
    static Run analyse (const juce::File& ref, const juce::File& out, float rate = analysisRate)
    {
        Run run;
        run.ok = analyseClone (ref.getFullPathName(), out.getFullPathName(), run.result.data(), rate,
                               [&run] (int done, int total) { run.reports.emplace_back (done, total); });
        return run;
    }

    // A refused run must return false, report no progress and leave every byte zero.
    static void expectNoBlock (const Run& run)
    {
        EXPECT_FALSE (run.ok);
        EXPECT_TRUE (run.reports.empty());
        EXPECT_TRUE (std::all_of (run.result.begin(), run.result.end(), [] (uint8_t b) { return b == 0; }));
    }

    static inline std::unique_ptr<juce::TemporaryFile> folder;
    static inline std::vector<float> reference, output;
    static inline SyntheticChain chain;
};
}

TEST_F (CloneAnalysisFixture, RecoversTheSyntheticChainAndSealsTheBlock)
{
    const auto run = analyse (file ("reference.wav"), file ("output.wav"));
    ASSERT_TRUE (run.ok);
    // A successful run gives exactly one report, the pair (-1, -1).
    ASSERT_EQ (run.reports.size(), 1u);
    EXPECT_EQ (run.reports[0], std::make_pair (-1, -1));

    CloneBlock block;
    std::memcpy (&block, run.result.data(), sizeof (block));
    EXPECT_TRUE (isCloneBlockAccepted (block));
    EXPECT_EQ (std::memcmp (block.magic, "KXDA", 4), 0);
    // 8840 bytes are 136 of header and 8704 of payload; the payload is 128 pre and 2048 post taps,
    // 2176 floats of 4 bytes each.
    EXPECT_EQ (block.size, 8840u);
    EXPECT_EQ (block.payloadBytes, 8704u);
    EXPECT_EQ (block.preFirOffset, 0u);
    EXPECT_EQ (block.preFirLength, 128u);
    EXPECT_EQ (block.postFirOffset, 128u);
    EXPECT_EQ (block.postFirLength, 2048u);
    const double identity[5] = { 1, 0, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (block.preBiquad, identity, sizeof (identity)), 0);
    double highPass[5];
    cloneHighPass (analysisRate, highPass);
    EXPECT_EQ (std::memcmp (block.postBiquad, highPass, sizeof (highPass)), 0);

    std::printf ("recovered shaper: %.4f %.4f %.4f %.4f\n", block.shaperGainPos, block.shaperGainNeg,
                 block.shaperSlopePos, block.shaperSlopeNeg);
    // The gains are the largest output values, which carry the oversampler's and the high-pass'
    // overshoot (about +11 % here); the slopes follow from them and from blocks below half
    // saturation (-9 % and -24 % here). The side with the steeper slope stays the steeper.
    EXPECT_NEAR (block.shaperGainPos, chain.gainPos, 0.15f * chain.gainPos);
    EXPECT_NEAR (block.shaperGainNeg, chain.gainNeg, 0.15f * chain.gainNeg);
    EXPECT_NEAR (block.shaperSlopePos, chain.slopePos, 0.3f * chain.slopePos);
    EXPECT_NEAR (block.shaperSlopeNeg, chain.slopeNeg, 0.3f * chain.slopeNeg);
    EXPECT_GT (block.shaperSlopeNeg, block.shaperSlopePos);

    // At 44.1 kHz the filters keep their lengths; the post filter is not a bare impulse.
    float postEnergy = 0.0f;
    // Indices 128 to 2175 hold the post filter, placed after the 128 pre taps.
    for (int i = 128; i < 2176; ++i)
        postEnergy += block.firData[i] * block.firData[i];
    EXPECT_GT (postEnergy, 0.0f);
    EXPECT_NE (block.firData[128 + 2047], 0.0f);

    // The same bytes again.
    const auto again = analyse (file ("reference.wav"), file ("output.wav"));
    ASSERT_TRUE (again.ok);
    EXPECT_EQ (again.result, run.result);
}

TEST_F (CloneAnalysisFixture, RefusedInputsLeaveTheResultUntouched)
{
    // 69.9 s of reference; a reference at another rate than the output; a missing file.
    std::vector<float> shortened (reference.begin(), reference.begin() + (size_t) (69.9 * analysisRate));
    ASSERT_TRUE (import_test::writeWav (file ("short.wav"), shortened, analysisRate));
    ASSERT_TRUE (import_test::writeWav (file ("at48.wav"), reference, 48000.0));
    expectNoBlock (analyse (file ("short.wav"), file ("output.wav")));
    expectNoBlock (analyse (file ("reference.wav"), file ("short.wav")));
    expectNoBlock (analyse (file ("at48.wav"), file ("output.wav")));
    expectNoBlock (analyse (file ("missing.wav"), file ("output.wav")));
    // A folder in place of the output file is refused as well.
    expectNoBlock (analyse (file ("reference.wav"), folder->getFile()));
}

TEST_F (CloneAnalysisFixture, SilentOutputAndUnsupportedRatesGiveNoBlock)
{
    std::vector<float> silence (reference.size(), 0.0f);
    ASSERT_TRUE (import_test::writeWav (file ("silence.wav"), silence, analysisRate));
    // An output of zeros, as long as the reference, gives no block.
    expectNoBlock (analyse (file ("reference.wav"), file ("silence.wav")));

    // 88.2 kHz signals that would load: refused before anything is read.
    ASSERT_TRUE (import_test::writeWav (file ("ref88.wav"), std::vector<float> ((size_t) (70.1 * 88200), 0.1f), 88200.0));
    expectNoBlock (analyse (file ("ref88.wav"), file ("ref88.wav"), 88200.0f));
}

TEST (CloneAnalyser, BlocksWithValuesThatAreNotFiniteOrZeroGainsAreUnusable)
{
    // A zeroed block with a unit pre biquad, equal shaper gains and slopes and one unit tap, which
    // isCloneBlockUsable accepts once sealed.
    auto good = std::make_unique<CloneBlock>();
    std::memset (good.get(), 0, sizeof (CloneBlock));
    good->preBiquad[0] = 1.0;
    good->shaperGainPos = good->shaperGainNeg = 0.5f;
    good->shaperSlopePos = good->shaperSlopeNeg = 3.0f;
    good->firData[0] = 1.0f;
    sealCloneBlock (*good);
    EXPECT_TRUE (isCloneBlockUsable (*good));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::function<void (CloneBlock&)> spoil[] = {
        [] (CloneBlock& b) { b.shaperGainPos = 0.0f; },
        [] (CloneBlock& b) { b.shaperGainNeg = 0.0f; },
        [&] (CloneBlock& b) { b.shaperSlopePos = nan; },
        [&] (CloneBlock& b) { b.shaperSlopeNeg = -inf; },
        [&] (CloneBlock& b) { b.firData[5] = nan; },
        [&] (CloneBlock& b) { b.firData[2175] = inf; },
        [&] (CloneBlock& b) { b.postBiquad[4] = (double) nan; },
        [&] (CloneBlock& b) { b.preBiquad[1] = (double) inf; },
    };
    // Each spoil is applied to a fresh copy, which is then resealed; the CRC still matches, so
    // only the value checks can reject the block.
    for (size_t i = 0; i < std::size (spoil); ++i)
    {
        CloneBlock block = *good;
        spoil[i] (block);
        sealCloneBlock (block);
        EXPECT_TRUE (isCloneBlockAccepted (block)) << i;       // the seal alone would pass it
        EXPECT_FALSE (isCloneBlockUsable (block)) << i;
    }
}

TEST_F (CloneAnalysisFixture, OutputWithAValueThatIsNotFiniteGivesNoBlock)
{
    auto poisoned = output;
    // One infinite sample 40 s in must make buildBlock return null rather than a block carrying a
    // value that is not finite.
    poisoned[(size_t) (40 * analysisRate)] = std::numeric_limits<float>::infinity();
    CloneAnalyser analyser;
    analyser.prepare (analysisRate);
    ASSERT_TRUE (analyser.setReference (reference.data(), (int) reference.size()));
    ASSERT_TRUE (analyser.setOutput (poisoned.data(), (int) poisoned.size()));
    EXPECT_EQ (analyser.buildBlock(), nullptr);
}
