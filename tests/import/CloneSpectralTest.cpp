/*
 * Checks the spectral helpers: RealFft against stored reference spectra bit for bit, then ramps
 * and mel conversion, sine and cosine tables, direct DFTs, the argument checks and frame layout of
 * estimateResponse, linear interpolation, Gaussian smoothing, dB floors, frame summing and
 * cepstrum folding. Reference files come from the folder that namReference names. The other
 * expectations are sums computed in double or values traced by hand here.
 */
#include "import/CloneSpectral.h"
#include "import/ImportTestSupport.h"
#include "import/RealFft.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using import_test::noise;

TEST (CloneSpectral, RealFftIsBitIdenticalToTheReferenceFft)
{
    const auto input = import_test::readF32 (import_test::namReference().getChildFile ("input.f32"));
    // 12000 samples leave room for 2048-sample windows at both 0 and 4800.
    ASSERT_EQ (input.size(), 12000u);
    RealFft fft (2048);
    for (int start : { 0, 4800 })
    {
        const auto dir = import_test::namReference().getChildFile ("fft");
        const auto name = "audiofft2048_from" + juce::String (start);
        const auto re = import_test::readF32 (dir.getChildFile (name + "_re.f32"));
        const auto im = import_test::readF32 (dir.getChildFile (name + "_im.f32"));
        const auto inverse = import_test::readF32 (dir.getChildFile (name + "_ifft.f32"));
        // A 2048-point real transform gives 1025 bins, DC through Nyquist.
        ASSERT_EQ (re.size(), 1025u);
        std::vector<float> gotRe (1025), gotIm (1025), back (2048);
        fft.forward (input.data() + start, gotRe.data(), gotIm.data());
        // memcmp demands the exact bits, not closeness, so the forward transform's rounding must
        // match the reference.
        EXPECT_EQ (std::memcmp (gotRe.data(), re.data(), 1025 * sizeof (float)), 0) << start;
        EXPECT_EQ (std::memcmp (gotIm.data(), im.data(), 1025 * sizeof (float)), 0) << start;
        // The inverse differs only in samples that are zero to within 1e-15.
        fft.inverse (re.data(), im.data(), back.data());
        int differing = 0;
        float worst = 0.0f;
        for (size_t i = 0; i < 2048; ++i)
        {
            differing += back[i] != inverse[i] ? 1 : 0;
            worst = std::max (worst, std::abs (back[i] - inverse[i]));
        }
        std::printf ("inverse from %d: %d samples differ, by at most %g\n", start, differing, worst);
        EXPECT_LT (worst, 1e-12f) << start;     // only samples at zero differ
    }
}

TEST (CloneSpectral, FillRampAndMel)
{
    std::vector<float> ramp (7);
    // Seven points from 1 to 0.5 take steps of -0.5 / 6 = -1/12, so ramp[3] is 0.75 and both ends
    // are exact.
    fillRamp (1.0f, 0.5f, 7, ramp.data());
    EXPECT_EQ (ramp.front(), 1.0f);
    EXPECT_EQ (ramp.back(), 0.5f);
    for (int i = 1; i < 6; ++i)
        EXPECT_NEAR (ramp[(size_t) i], 1.0f - i / 12.0f, 1e-6);
    float one = 0.0f;
    // With one point, the ramp holds only the end value, 8, not the start.
    fillRamp (3.0f, 8.0f, 1, &one);
    EXPECT_EQ (one, 8.0f);
    // 1000 Hz sits at about 1000 mel, and 10 kHz must come back through both conversions within
    // 0.05 Hz.
    EXPECT_NEAR (hzToMel (1000.0f), 1000.0f, 0.1f);
    EXPECT_NEAR (melToHz (hzToMel (10000.0f)), 10000.0f, 0.05f);
}

TEST (CloneSpectral, SinCosTables)
{
    // n = 8: 2 pi / 8 in single precision, the functions in double, the upper half negated.
    std::vector<float> s (8), c (8);
    makeSinCosTables (8, s.data(), c.data());
    // The step is 2 pi rounded to float, divided in float, then widened; the tables must use
    // exactly this value for the equalities below to hold.
    const double step = (double) (6.2831855f / 8.0f);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (s[(size_t) k], (float) std::sin (k * step)) << k;
        EXPECT_EQ (c[(size_t) k], (float) std::cos (k * step)) << k;
        // The upper half is the exact negation of the lower, e.g. s[6] = -s[2], which is -1.
        EXPECT_EQ (s[(size_t) k + 4], -s[(size_t) k]) << k;
        EXPECT_EQ (c[(size_t) k + 4], -c[(size_t) k]) << k;
    }
    EXPECT_FLOAT_EQ (s[2], 1.0f);
    EXPECT_EQ (s[0], 0.0f);
    EXPECT_EQ (c[0], 1.0f);
    EXPECT_LT (c[2], 0.0f);          // cos of the single-precision pi/2, just past it
    EXPECT_GT (c[2], -1e-7f);
}

TEST (CloneSpectral, DftsFollowTheirDefinitions)
{
    // Twelve is not a power of two, so these transforms must work at lengths like this.
    const int n = 12;
    std::vector<float> s ((size_t) n), c ((size_t) n);
    makeSinCosTables (n, s.data(), c.data());
    const auto x = noise (n, 1), y = noise (n, 2);
    std::vector<ComplexF> forward ((size_t) n), scaled ((size_t) n), complexIn ((size_t) n), complexOut ((size_t) n);
    realDft (x.data(), forward.data(), n, s.data(), c.data());
    realDftScaled (x.data(), scaled.data(), n, s.data(), c.data());
    for (int i = 0; i < n; ++i)
        complexIn[(size_t) i] = ComplexF (x[(size_t) i], y[(size_t) i]);
    complexDft (complexIn.data(), complexOut.data(), n, s.data(), c.data());
    for (int k = 0; k < n; ++k)
    {
        std::complex<double> f, g;
        for (int i = 0; i < n; ++i)
        {
            f += (double) x[(size_t) i] * std::polar (1.0, -2.0 * M_PI * i * k / n);
            g += std::complex<double> (x[(size_t) i], y[(size_t) i]) * std::polar (1.0, -2.0 * M_PI * i * k / n);
        }
        EXPECT_NEAR (forward[(size_t) k].real(), f.real(), 1e-5);
        EXPECT_NEAR (forward[(size_t) k].imag(), f.imag(), 1e-5);
        EXPECT_NEAR (scaled[(size_t) k].real(), f.real() / n, 1e-6);      // conjugate, scaled by 1/n
        EXPECT_NEAR (scaled[(size_t) k].imag(), -f.imag() / n, 1e-6);
        EXPECT_NEAR (complexOut[(size_t) k].real(), g.real(), 1e-5);
        EXPECT_NEAR (complexOut[(size_t) k].imag(), g.imag(), 1e-5);
    }
    std::vector<float> back ((size_t) n);
    // inverseDft of the unscaled spectrum returns x itself, so the 1/n lives in the inverse.
    inverseDft (forward.data(), back.data(), n, s.data(), c.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (back[(size_t) i], x[(size_t) i], 1e-6);
    // Fewer bins when asked.
    std::vector<ComplexF> part ((size_t) n, ComplexF (7.0f, 7.0f));
    // The last argument limits the output to bins 0 to 3. Bin 4 keeps its 7 + 7i fill, and bin 3
    // matches the full run exactly.
    realDft (x.data(), part.data(), n, s.data(), c.data(), 4);
    EXPECT_EQ (part[3], forward[3]);
    EXPECT_EQ (part[4], ComplexF (7.0f, 7.0f));
}

TEST (CloneSpectral, EstimatorWritesNothingForWrongSizes)
{
    const auto x = noise (20000, 3);
    std::vector<float> m (1025, -1.0f), f (1025, -1.0f);
    // Each of these calls breaks one rule and must return 0: 1024 bins for a 2048-point transform
    // (which has 1025), 5000 samples against 6000-sample segments, and a segment length of 0.
    // Neither output buffer may be touched.
    EXPECT_EQ (estimateResponse (48000.0f, x.data(), x.data(), 20000, 6000, 2048, 1024, m.data(), f.data()), 0);
    EXPECT_EQ (estimateResponse (48000.0f, x.data(), x.data(), 5000, 6000, 2048, 1025, m.data(), f.data()), 0);
    EXPECT_EQ (estimateResponse (48000.0f, x.data(), x.data(), 20000, 0, 2048, 1025, m.data(), f.data()), 0);
    EXPECT_TRUE (std::all_of (m.begin(), m.end(), [] (float v) { return v == -1.0f; }));
    EXPECT_TRUE (std::all_of (f.begin(), f.end(), [] (float v) { return v == -1.0f; }));
    // A length that is not a whole number of hops still ends on its last sample: 20000 samples,
    // hops of 3000: segments at 0 ... 12000, then 14000.
    EXPECT_EQ (estimateResponse (48000.0f, x.data(), x.data(), 20000, 6000, 2048, 1025, m.data(), f.data()), 6);
    // Bin frequencies run k * 48000 / 2048: 23.4375 Hz per bin, reaching 24000 at bin 1024.
    EXPECT_EQ (f[0], 0.0f);
    EXPECT_EQ (f[1024], 24000.0f);
    EXPECT_FLOAT_EQ (f[1], 48000.0f / 2048.0f);
}

TEST (CloneSpectral, InterpolationSmoothingAndFloors)
{
    const float xs[] = { 10.0f, 20.0f, 40.0f };
    const float ys[] = { 1.0f, 3.0f, 2.0f };
    const float q[] = { 9.99f, 10.0f, 15.0f, 20.0f, 40.0f, 60.0f };
    float out[6];
    // Below the first knot the result is FLT_MAX, and between knots it follows the line, so 15
    // gives 2, midway from 1 to 3. Past the end, the 20-to-40 line with slope -1/20 carries on,
    // giving 2 - 20/20 = 1 at 60.
    interpolateLinear (xs, 3, ys, q, 6, out);
    EXPECT_EQ (out[0], 3.4028235e38f);
    EXPECT_EQ (out[1], 1.0f);
    EXPECT_FLOAT_EQ (out[2], 2.0f);
    EXPECT_EQ (out[3], 3.0f);
    EXPECT_FLOAT_EQ (out[4], 2.0f);
    EXPECT_FLOAT_EQ (out[5], 1.0f);       // the last line extended

    std::vector<float> constant (40, 2.5f), smoothed (40);
    for (int n : { 1, 2, 5, 8 })
    {
        // A constant must come back unchanged at every width, so the weights sum to one, near the
        // edges as well.
        gaussianSmooth (constant.data(), smoothed.data(), 40, n);
        for (float v : smoothed)
            ASSERT_FLOAT_EQ (v, 2.5f) << n;
    }

    const float zeros[4] = {};
    float clamped[4] = { 9, 9, 9, 9 };
    // The cases pin this behaviour: with a -40 dB floor (0.01), values below it, negative and zero
    // included, rise to 0.01 while 1 and 0.5 pass. A 0 dB floor leaves -0.001 as it was, and an
    // all-zero input stays zero.
    clampToFloorDb (zeros, 4, -100.0f, clamped);
    EXPECT_TRUE (std::all_of (clamped, clamped + 4, [] (float v) { return v == 0.0f; }));
    const float values[4] = { 1.0f, -0.001f, 0.5f, 0.0f };
    clampToFloorDb (values, 4, -40.0f, clamped);
    EXPECT_EQ (clamped[0], 1.0f);
    EXPECT_FLOAT_EQ (clamped[1], 0.01f);
    EXPECT_EQ (clamped[2], 0.5f);
    EXPECT_FLOAT_EQ (clamped[3], 0.01f);
    clampToFloorDb (values, 4, 0.0f, clamped);
    EXPECT_EQ (clamped[1], -0.001f);

    const float frames[] = { 1, 2, 3, 10, 20, 30, 100, 200 };
    float sums[3];
    // Eight values in frames of three: only the two whole frames count, summed position by
    // position, so 1 + 10 = 11. The trailing 100 and 200 are dropped, and nothing is divided.
    averageFrames (frames, 8, 3, sums);
    EXPECT_EQ (sums[0], 11.0f);
    EXPECT_EQ (sums[1], 22.0f);
    EXPECT_EQ (sums[2], 33.0f);
}

TEST (CloneSpectral, FoldCepstrumTable)
{
    auto c = [] (int n)
    {
        std::vector<ComplexF> v ((size_t) n);
        for (int k = 0; k < n; ++k)
            v[(size_t) k] = ComplexF ((float) k + 1, (float) (k + 1) * 0.5f);
        return v;
    };
    for (int n : { 1, 2, 5, 6 })
    {
        const auto in = c (n);
        std::vector<ComplexF> out ((size_t) n);
        foldCepstrum (in.data(), n, out.data());
        std::vector<ComplexF> expected ((size_t) n);
        if (n < 3)
            expected = in;
        else
        {
            expected[0] = in[0];
            // For n of 3 or more, each bin below the middle adds the conjugate of its mirror bin,
            // e.g. for n = 5, out[1] = in[1] + conj (in[4]). An even n conjugates its middle bin
            // alone, and the bins above the middle stay zero. Lengths 1 and 2 are copied
            // unchanged.
            for (int k = 1; k < (n % 2 ? (n + 1) / 2 : n / 2); ++k)
                expected[(size_t) k] = in[(size_t) k] + std::conj (in[(size_t) (n - k)]);
            if (n % 2 == 0)
                expected[(size_t) n / 2] = std::conj (in[(size_t) n / 2]);
        }
        EXPECT_EQ (out, expected) << n;
    }
}
