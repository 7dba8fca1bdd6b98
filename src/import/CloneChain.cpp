/*
 * Implements the clone chain's signal primitives: a scaled direct-form-II biquad, the asymmetric
 * exponential waveshaper, a 4x polyphase allpass oversampler, a 128-point FFT, and a uniformly
 * partitioned convolver built on that FFT. convolveFir feeds a buffer through a fresh
 * PartitionedConvolver 64 samples at a time. Each block is transformed, multiplied against every
 * stored filter partition and overlap-added. The oversampler keeps per-branch allpass state across
 * calls, so up4x and down4x must each be called once per sample, in order.
 */
#include "import/CloneChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

void runBiquad (const double coefficients[5], BiquadState& state, const float* in, float* out, int count)
{
    const double b0 = coefficients[0], b1 = coefficients[1], b2 = coefficients[2];
    const double a1 = coefficients[3], a2 = coefficients[4];
    for (int i = 0; i < count; ++i)
    {
        // Direct form II: the feedback terms form w first, then the feedforward terms use w and
        // the two older values before they shift. The ×1000 here and the ×0.001 below cancel,
        // giving unity overall gain.
        state.w = 1000.0 * (double) in[i] - a1 * state.s1 - a2 * state.s2;
        const double y = b0 * state.w + b1 * state.s1 + b2 * state.s2;
        state.s2 = state.s1;
        state.s1 = state.w;
        out[i] = (float) ((double) (float) y * 0.001);
    }
}

float asymmetricWaveshaper (float gainPos, float gainNeg, float slopePos, float slopeNeg, float x)
{
    // x = 0 takes the negative branch, which gives gainNeg (1 − 1) = 0, so the curve passes
    // through the origin. For example, gainPos = slopePos = 1 and x = 1 give 1 − e^−1 ≈ 0.632.
    if (x > 0.0f)
        return gainPos * (1.0f - std::exp (-slopePos * x));
    return gainNeg * (std::exp (slopeNeg * x) - 1.0f);
}

// --- HalfBandOversampler --------------------------------------------------------------------

namespace
{
// One list per stage in stages order (up 1->2, up 2->4, down 4->2, down 2->1). The lists have 7,
// 5, 4 and 6 entries, and Stage::c holds at most 7.
const std::vector<float> oversamplerCoefficients[4] = {
    { 0.045728147f, 0.3325011f, 0.66320205f, 0.93385583f, 0.16808754f, 0.5044857f, 0.80378085f },
    { 0.05423078f, 0.39879698f, 0.86291784f, 0.19969958f, 0.62109685f },
    { 0.07076595f, 0.51316756f, 0.2578531f, 0.81731737f },
    { 0.054217525f, 0.38308734f, 0.74872094f, 0.19679797f, 0.5731364f, 0.9142937f },
};
}

HalfBandOversampler::HalfBandOversampler()
{
    reset();
}

void HalfBandOversampler::reset()
{
    for (size_t i = 0; i < stages.size(); ++i)
    {
        auto& stage = stages[i];
        const auto& list = oversamplerCoefficients[i];
        stage.count = (int) list.size();
        // Branch 0 gets the larger half: 7 coefficients split 4/3, 5 split 3/2, 4 split 2/2 and 6
        // split 3/3.
        stage.split = stage.count - stage.count / 2;
        stage.c.fill (0.0f);
        // Entries past count stay at the zero written by the fill.
        std::copy (list.begin(), list.end(), stage.c.begin());
        stage.s.fill (0.0f);
        stage.delayed = 0.0f;
    }
    work.fill (0.0f);
}

std::array<int, 2> HalfBandOversampler::branchSizes (int stage) const
{
    const auto& s = stages[(size_t) stage];
    return { s.split, s.count - s.split };
}

float HalfBandOversampler::Stage::branch (int first, int last, float u)
{
    for (int i = first; i < last; ++i)
    {
        // Each coefficient is one first-order allpass section, y = c u + s and s = u − c y; the
        // sections run in series along the branch.
        const float y = c[(size_t) i] * u + s[(size_t) i];
        s[(size_t) i] = u - c[(size_t) i] * y;
        u = y;
    }
    return u;
}

void HalfBandOversampler::up4x (float x, float out[4])
{
    auto& first = stages[0];
    auto& second = stages[1];
    // The first stage's two branches give the two phases at twice the rate. The second stage
    // splits each of those again, and its state carries from the a call to the b call, so it
    // advances at the doubled rate.
    const float a = first.branch0 (x);
    const float b = first.branch1 (x);
    out[0] = second.branch0 (a);
    out[1] = second.branch1 (a);
    out[2] = second.branch0 (b);
    out[3] = second.branch1 (b);
}

float HalfBandOversampler::down4x (const float in[4])
{
    auto& first = stages[2];
    auto& second = stages[3];
    auto down = [] (Stage& stage, float u0, float u1)
    {
        // The output averages branch 0 of the even sample with branch 1 of the odd sample from the
        // previous call; delayed holds that one-sample offset between the branches.
        const float y = 0.5f * (stage.branch0 (u0) + stage.delayed);
        stage.delayed = stage.branch1 (u1);
        return y;
    };
    // Two pairs of 4x samples become two 2x samples, and those become one output sample.
    const float p0 = down (first, in[0], in[1]);
    const float p1 = down (first, in[2], in[3]);
    return down (second, p0, p1);
}

// --- Fft128 -----------------------------------------------------------------------------------

Fft128::Fft128()
{
    // 7-bit reversal for 128 points; for example, 1 maps to 64 and 3 maps to 96.
    for (int i = 0; i < 128; ++i)
    {
        int r = 0;
        for (int bit = 0; bit < 7; ++bit)
            if (i & (1 << bit))
                r |= 1 << (6 - bit);
        bitReverse[(size_t) i] = r;
        sine[(size_t) i] = (float) std::sin (6.283185307179586 * i / 128.0);
    }
    size_t at = 0;
    // Passes are laid out one after another: half 1 at index 0, half 2 at 1..2, half 4 at 3..6,
    // and so on. t = k·64/half gives the angle 2πk/(2·half) in 128ths of a turn.
    for (int half = 1; half < 128; half *= 2)
        for (int k = 0; k < half; ++k, ++at)
        {
            const int t = k * (64 / half);
            // A quarter-turn shift turns sine into cosine, and &127 wraps negative indices. For
            // example, t = 48 reads index 112, and sin(2π·112/128) = cos(2π·48/128) = −0.707.
            passCos[at] = sine[(size_t) ((32 - t) & 127)];     // cos(2 pi t / 128)
            passSin[at] = sine[(size_t) t];
        }
}

void Fft128::transform (float* re, float* im, bool inverse) const
{
    for (int i = 0; i < 128; ++i)
    {
        const int j = bitReverse[(size_t) i];
        if (j > i)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }
    const float sign = inverse ? 1.0f : -1.0f;
    // The first two passes have the twiddles 1 and -+j: done without multiplications.
    for (int start = 0; start < 128; start += 4)
    {
        float* r = re + start;
        float* m = im + start;
        const float r0 = r[0] + r[1], r1 = r[0] - r[1], r2 = r[2] + r[3], r3 = r[2] - r[3];
        const float m0 = m[0] + m[1], m1 = m[0] - m[1], m2 = m[2] + m[3], m3 = m[2] - m[3];
        // (r3, m3) times -j (forward) or +j (inverse)
        const float xr = inverse ? -m3 : m3;
        const float xi = inverse ? r3 : -r3;
        r[0] = r0 + r2;
        m[0] = m0 + m2;
        r[2] = r0 - r2;
        m[2] = m0 - m2;
        r[1] = r1 + xr;
        m[1] = m1 + xi;
        r[3] = r1 - xr;
        m[3] = m1 - xi;
    }
    // Offset 3 skips the entries of the half 1 and half 2 passes, which the multiplication-free
    // pass above has already covered.
    const float* wrs = passCos.data() + 3;
    const float* wis = passSin.data() + 3;
    for (int half = 4; half < 128; half *= 2)
    {
        for (int start = 0; start < 128; start += 2 * half)
        {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + half;
            float* bi = ai + half;
            for (int k = 0; k < half; ++k)
            {
                // Forward transforms use e^(−jθ) and the inverse uses e^(+jθ); flipping the sine's
                // sign switches between them.
                const float wr = wrs[k], wi = sign * wis[k];
                const float xr = br[k] * wr - bi[k] * wi;
                const float xi = br[k] * wi + bi[k] * wr;
                br[k] = ar[k] - xr;
                bi[k] = ai[k] - xi;
                ar[k] += xr;
                ai[k] += xi;
            }
        }
        wrs += half;
        wis += half;
    }
    // Scaling only on the inverse makes a forward transform followed by an inverse return the
    // input.
    if (inverse)
        for (int i = 0; i < 128; ++i)
        {
            re[i] /= 128.0f;
            im[i] /= 128.0f;
        }
}

// --- PartitionedConvolver ---------------------------------------------------------------------

void PartitionedConvolver::init (const float* taps, int length)
{
    // count is at least 1, so an empty filter still yields one all-zero partition and the % count
    // in processBlock never divides by zero. For example, 130 taps give 3 partitions.
    length = std::clamp (length, 0, maxPartitions * blockSize);
    count = std::max (1, (length + blockSize - 1) / blockSize);
    newest = 0;
    filterRe.assign ((size_t) (count * halfBins), 0.0f);
    filterIm.assign ((size_t) (count * halfBins), 0.0f);
    ringRe.assign ((size_t) (count * halfBins), 0.0f);
    ringIm.assign ((size_t) (count * halfBins), 0.0f);
    overlap.fill (0.0f);
    float re[fftSize], im[fftSize];
    for (int p = 0; p < count; ++p)
    {
        // Each 64-tap partition is zero-padded to 128 points, so its product with a zero-padded
        // 64-sample block (at most 127 samples of linear result) does not wrap around.
        std::fill (re, re + fftSize, 0.0f);
        std::fill (im, im + fftSize, 0.0f);
        for (int i = 0; i < blockSize && p * blockSize + i < length; ++i)
            re[i] = taps[p * blockSize + i];
        fft.transform (re, im, false);
        std::copy (re, re + halfBins, filterRe.begin() + p * halfBins);
        std::copy (im, im + halfBins, filterIm.begin() + p * halfBins);
    }
}

void PartitionedConvolver::processBlock (float* block)
{
    float re[fftSize], im[fftSize];
    std::copy (block, block + blockSize, re);
    std::fill (re + blockSize, re + fftSize, 0.0f);
    std::fill (im, im + fftSize, 0.0f);
    fft.transform (re, im, false);
    // The slot overwritten here held the spectrum from count blocks ago, which no partition needs
    // any more.
    std::copy (re, re + halfBins, ringRe.begin() + newest * halfBins);
    std::copy (im, im + halfBins, ringIm.begin() + newest * halfBins);

    float accRe[halfBins] = {}, accIm[halfBins] = {};
    for (int p = 0; p < count; ++p)
    {
        // Partition p pairs with the block received p blocks ago; for example, with count = 3 and
        // newest = 0, partition 1 reads slot 2.
        const int slot = (newest - p + count) % count;
        const float* hr = filterRe.data() + p * halfBins;
        const float* hi = filterIm.data() + p * halfBins;
        const float* xr = ringRe.data() + slot * halfBins;
        const float* xi = ringIm.data() + slot * halfBins;
        for (int k = 0; k < halfBins; ++k)
        {
            accRe[k] += hr[k] * xr[k] - hi[k] * xi[k];
            accIm[k] += hr[k] * xi[k] + hi[k] * xr[k];
        }
    }
    // Both the input and the taps are real: the upper half is the mirror image.
    for (int k = 0; k < halfBins; ++k)
    {
        re[k] = accRe[k];
        im[k] = accIm[k];
    }
    // halfBins covers bins 0..64; bins 65..127 are the conjugates of bins 63..1.
    for (int k = halfBins; k < fftSize; ++k)
    {
        re[k] = accRe[fftSize - k];
        im[k] = -accIm[fftSize - k];
    }
    fft.transform (re, im, true);
    // The first 64 samples get the previous block's tail added; the second 64 become the tail for
    // the next block.
    for (int i = 0; i < blockSize; ++i)
    {
        block[i] = re[i] + overlap[(size_t) i];
        overlap[(size_t) i] = re[blockSize + i];
    }
    // Advancing after use means the next block lands in the slot of the oldest spectrum.
    newest = (newest + 1) % count;
}

void convolveFir (const float* taps, int length, const float* in, int count, float* out)
{
    // A fresh convolver per call, so filtering always starts from silence.
    auto convolver = std::make_unique<PartitionedConvolver>();
    convolver->init (taps, length);
    float block[PartitionedConvolver::blockSize];
    constexpr int size = PartitionedConvolver::blockSize;
    int pos = 0;
    for (; pos + size <= count; pos += size)
    {
        // Each block is copied out of in before its output is written, and later input positions
        // have not been written yet, so in may equal out.
        std::copy (in + pos, in + pos + size, block);
        convolver->processBlock (block);
        std::copy (block, block + size, out + pos);
    }
    const int rest = count - pos;
    if (rest > 0)
    {
        // The partial last block is zero-padded, and only rest samples are written back, so
        // nothing past count is touched.
        std::fill (block, block + size, 0.0f);
        std::copy (in + pos, in + pos + rest, block);
        convolver->processBlock (block);
        std::copy (block, block + rest, out + pos);
    }
}
