/*
 * Checks the clone model's building blocks one at a time against hand-derived values or direct
 * references: the 4x half-band oversampler, the asymmetric waveshaper, the scaled biquad, the
 * 128-point FFT, the partitioned and direct convolutions, and finally
 * CloneAnalyser::runCloneModel. Inputs come from seeded noise, so every run sees the same samples.
 * The last two tests rebuild the model's chain out of the pieces tested above. If they fail while
 * the earlier tests pass, the fault lies in how the model wires those pieces together.
 */
#include "import/CloneAnalyser.h"
#include "import/CloneChain.h"
#include "import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <juce_core/juce_core.h>

using import_test::noise;

TEST (CloneChain, OversamplerBranchSplits)
{
    HalfBandOversampler oversampler;
    // One pair per stage, in stage order; the loop prints the stage index on a mismatch.
    const std::array<int, 2> expected[] = { { 4, 3 }, { 3, 2 }, { 2, 2 }, { 3, 3 } };
    for (int stage = 0; stage < 4; ++stage)
        EXPECT_EQ (oversampler.branchSizes (stage), expected[stage]) << stage;
}

TEST (CloneChain, OversamplerResetRestartsFromSilence)
{
    HalfBandOversampler a, b;
    float out[4];
    for (float x : noise (100, 1))
    {
        a.up4x (x, out);
        a.down4x (out);
    }
    // The first hundred samples leave state in a. After reset it must behave exactly like the
    // untouched b, compared with exact float equality, so any history the reset misses shows up.
    a.reset();
    for (float x : noise (50, 2))
    {
        float oa[4], ob[4];
        a.up4x (x, oa);
        b.up4x (x, ob);
        ASSERT_EQ (a.down4x (oa), b.down4x (ob));
    }
}

TEST (CloneChain, WaveshaperTable)
{
    struct Case { float x, expected; };
    // Positive inputs follow gp (1 - exp (-sp x)) and negative ones gn (exp (sn x) - 1). At x =
    // 0.1 the exponent is -3 * 0.1 = -0.3, at x = -0.1 it is 5 * -0.1 = -0.5, and at ±50 the
    // outputs settle on the gains 0.8 and -0.5.
    const float gp = 0.8f, gn = 0.5f, sp = 3.0f, sn = 5.0f;
    const Case cases[] = {
        { 0.0f, 0.0f },                                       // the negative branch
        { 50.0f, 0.8f },
        { -50.0f, -0.5f },
        { 0.1f, 0.8f * (1.0f - std::exp (-0.3f)) },
        { -0.1f, 0.5f * (std::exp (-0.5f) - 1.0f) },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (asymmetricWaveshaper (gp, gn, sp, sn, c.x), c.expected) << c.x;
}

TEST (CloneChain, BiquadRunsItsRecursionWithTheScaling)
{
    // y = 0.5 x / (1 - 0.5 z^-1): an impulse decays by halves; the x1000 / x0.001 keeps the values.
    const double coefficients[5] = { 0.5, 0.0, 0.0, -0.5, 0.0 };
    BiquadState state;
    std::vector<float> x (6, 0.0f), y (6);
    x[0] = 1.0f;
    runBiquad (coefficients, state, x.data(), y.data(), 6);
    const float expected[] = { 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (y[(size_t) i], expected[i]) << i;
    // The state holds the recursion's internal value in the x1000 domain. That value starts at
    // 1000 and halves each sample, so after six samples the newest is 1000 / 32 and the one before
    // it 1000 / 16; each output is 0.5 times that value times 0.001.
    EXPECT_DOUBLE_EQ (state.s1, 1000.0 / 32.0);
    EXPECT_DOUBLE_EQ (state.s2, 1000.0 / 16.0);
}

TEST (CloneChain, Fft128MatchesTheDftAndInverts)
{
    const auto re0 = noise (128, 3), im0 = noise (128, 4);
    auto re = re0, im = im0;
    Fft128 fft;
    // false asks for the forward transform, which is compared with the DFT sum using e^(-2 pi i k
    // n / 128) on its worst bin. Since the forward transform carries no scaling, the inverse run
    // with true must hold the 1/128 to give the input back.
    fft.transform (re.data(), im.data(), false);
    double worst = 0.0;
    for (int k = 0; k < 128; ++k)
    {
        std::complex<double> sum;
        for (int n = 0; n < 128; ++n)
            sum += std::complex<double> (re0[(size_t) n], im0[(size_t) n]) * std::polar (1.0, -2.0 * M_PI * k * n / 128.0);
        worst = std::max (worst, std::abs (sum - std::complex<double> (re[(size_t) k], im[(size_t) k])));
    }
    EXPECT_LT (worst, 1e-4);
    fft.transform (re.data(), im.data(), true);
    for (int n = 0; n < 128; ++n)
    {
        EXPECT_NEAR (re[(size_t) n], re0[(size_t) n], 1e-6);
        EXPECT_NEAR (im[(size_t) n], im0[(size_t) n], 1e-6);
    }
}

TEST (CloneChain, UnitImpulseFiltersLeaveTheSignalAndPartitionsCount)
{
    const auto x = noise (1000, 5);
    struct Case { int length, partitions; };
    // Partitions hold 64 taps each, rounded up: 65 taps need 2, and 2048 need 32. A unit impulse
    // of any length must pass the noise through unchanged.
    for (const auto c : { Case { 1, 1 }, Case { 64, 1 }, Case { 65, 2 }, Case { 128, 2 }, Case { 2048, 32 } })
    {
        std::vector<float> taps ((size_t) c.length, 0.0f);
        taps[0] = 1.0f;
        PartitionedConvolver convolver;
        convolver.init (taps.data(), c.length);
        EXPECT_EQ (convolver.partitions(), c.partitions) << c.length;
        std::vector<float> y (x.size());
        CloneAnalyser::convolve (taps.data(), c.length, x.data(), (int) x.size(), y.data());
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (y[i], x[i], 1e-6) << c.length << " at " << i;
    }
}

TEST (CloneChain, ConvolveInPlaceAndShortSignals)
{
    const auto taps = noise (300, 6);
    for (int n : { 1, 40, 64, 130 })
    {
        const auto x = noise (n, 7);
        // apart has one slot past n set to 99, so a write beyond the signal shows. The taps
        // outnumber every signal, so only the first n outputs of the causal convolution exist.
        std::vector<float> apart ((size_t) n + 1, 99.0f), inPlace = x;
        CloneAnalyser::convolve (taps.data(), 300, x.data(), n, apart.data());
        CloneAnalyser::convolve (taps.data(), 300, inPlace.data(), n, inPlace.data());
        EXPECT_EQ (apart[(size_t) n], 99.0f) << "wrote past " << n;
        for (int i = 0; i < n; ++i)
        {
            double direct = 0.0;
            // Direct convolution: output i sums taps j up to i, the only ones that reach back into
            // the signal.
            for (int j = 0; j <= i && j < 300; ++j)
                direct += (double) taps[(size_t) j] * x[(size_t) (i - j)];
            ASSERT_NEAR (apart[(size_t) i], direct, 1e-5) << n << " at " << i;
            // Writing the output over the input must give exactly the same samples as writing it
            // elsewhere.
            ASSERT_EQ (inPlace[(size_t) i], apart[(size_t) i]);
        }
    }
}

TEST (CloneChain, ModelRunWithIdentityBiquadsIsTheOversampledShaper)
{
    CloneAnalyser model;
    model.prepare (44100.0f);
    const double identity[5] = { 1, 0, 0, 0, 0 };
    // Only the post biquad is replaced by identity; the biquad's scaling round trip remains, and
    // the reference below reproduces it.
    std::copy (identity, identity + 5, model.postCoefficients);
    model.shaperGainPos = 0.7f;
    model.shaperGainNeg = 0.6f;
    model.shaperSlopePos = 4.0f;
    model.shaperSlopeNeg = 3.0f;
    const auto x = noise (500, 8);
    std::vector<float> y (x.size()), again (x.size());
    model.runCloneModel (x.data(), (int) x.size(), y.data(), false, false);
    model.runCloneModel (x.data(), (int) x.size(), again.data(), false, false);
    EXPECT_EQ (y, again);   // every run starts from rest

    // A fresh oversampler, because the model starts each run from rest.
    HalfBandOversampler oversampler;
    for (size_t i = 0; i < x.size(); ++i)
    {
        float sub[4];
        // The biquad's x1000 / x0.001 round trip, then the shaper at four times the rate.
        const float in = (float) ((double) (float) (1000.0 * x[i]) * 0.001);
        oversampler.up4x (in, sub);
        for (auto& v : sub)
            v = asymmetricWaveshaper (0.7f, 0.6f, 4.0f, 3.0f, v);
        // The down-sampled value goes through the same float round trip as the input. The exact
        // comparison holds only if the model runs these steps in this order and at this precision.
        const float expected = (float) ((double) (float) (1000.0 * oversampler.down4x (sub)) * 0.001);
        ASSERT_EQ (y[i], expected) << i;
    }
}

TEST (CloneChain, ModelRunAppliesTheFirsWhereAsked)
{
    CloneAnalyser model;
    model.prepare (48000.0f);
    std::fill (model.preFir.begin(), model.preFir.end(), 0.0f);
    model.preFir[3] = 1.0f;            // three samples of delay before the shaper
    std::fill (model.postFir.begin(), model.postFir.end(), 0.0f);
    model.postFir[5] = 0.5f;           // five after it, at half level
    const auto x = noise (400, 9);
    std::vector<float> plain (x.size()), both (x.size()), pre (x.size());
    model.runCloneModel (x.data(), 400, plain.data(), false, false);
    model.runCloneModel (x.data(), 400, pre.data(), true, false);
    model.runCloneModel (x.data(), 400, both.data(), true, true);
    // With the pre delay the shaper sees the same samples later; the high-pass has its own state,
    // so compare through the whole chain: pre-delayed output equals the plain output of a delayed input.
    std::vector<float> delayed (x.size(), 0.0f), reference (x.size());
    // The input moved three samples later with its last three dropped, which is what the pre FIR's
    // delay tap makes of it.
    std::copy (x.begin(), x.end() - 3, delayed.begin() + 3);
    model.runCloneModel (delayed.data(), 400, reference.data(), false, false);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (pre[i], reference[i], 1e-6) << i;
    // From sample 5 on, the post FIR's single tap gives half of the pre-only output from five
    // samples back; the first five samples have no earlier sample to compare with.
    for (size_t i = 5; i < x.size(); ++i)
        ASSERT_NEAR (both[i], 0.5f * pre[i - 5], 1e-6) << i;
}
