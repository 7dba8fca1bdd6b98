/*
 * Fits a model that turns a 70 s reference signal into a given output signal, and packs the fitted
 * values into a CloneBlock. The model runs a biquad, an optional pre FIR, a 4x oversampled
 * asymmetric waveshaper, a second biquad and an optional post FIR. buildBlock drives the stages in
 * a fixed order, and each stage writes member state that the next one reads: waveshaper fit, base
 * and corrected responses, three refinement passes that rebuild both FIRs, then an output filter
 * and a level match. prepare must run first so buffers, plan and coefficients match the rate, and
 * both signals must be loaded before buildBlock.
 */
#include "import/CloneAnalyser.h"

#include "import/CloneSpectral.h"
#include "import/Resample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double regulariser = 1.0 / 8388608.0;    // 2^-23

// Kernels of fifty taps, picked by exact sample rate in cloneCorrectionFilter and convolved with
// the reference in measureCorrectedResponse.
const float correction44100[50] = {
    2.36821f, 3.57428f, 3.09571f, -0.392399f, -3.15095f, -3.83071f, -2.21564f, -0.882995f, -0.212944f, -0.19314f,
    0.223962f, 0.404028f, 0.378322f, 0.0894064f, 0.193556f, 0.283547f, 0.343945f, 0.0529306f, -0.0379725f, -0.0676139f,
    0.0733583f, -0.026489f, -0.0229163f, 0.0236044f, 0.085259f, -0.00927979f, 0.0438198f, 0.0233258f, 0.134895f, 0.00628684f,
    -0.0259122f, -0.0195527f, 0.085313f, -0.0184778f, -0.0766421f, -0.0785639f, 0.0335091f, 0.027296f, -0.0993169f, -0.0953475f,
    0.0532825f, 0.034274f, -0.0936421f, -0.0669773f, -0.0113531f, 0.0399198f, -0.0771979f, -0.0979806f, 0.0020322f, 0.0430493f
};

const float correction48000[50] = {
    2.369809f, 3.5321994f, 3.3860064f, 0.5711528f, -2.494512f, -3.8503819f, -3.163845f, -1.5117537f, -0.5816931f, -0.1761656f,
    -0.1537622f, 0.2662706f, 0.405162f, 0.3895485f, 0.1137829f, 0.1536728f, 0.2604696f, 0.356199f, 0.202283f, -0.0178811f,
    -0.0592595f, -0.030526f, 0.0732804f, -0.038794f, -0.0205725f, 0.0209499f, 0.0891723f, -0.0006699f, 0.0329804f, 0.0190768f,
    0.0951995f, 0.093973f, -0.0269184f, -0.028186f, 0.0035336f, 0.0851882f, -0.0284808f, -0.0766185f, -0.0821704f, 0.0129757f,
    0.0508529f, -0.0622743f, -0.1223427f, -0.0220811f, 0.0803613f, -0.020143f, -0.0981329f, -0.0581544f, -0.0032509f, 0.039266f
};

const float correction96000[50] = {
    2.369809f, 3.1448822f, 3.5321994f, 3.6847987f, 3.3860066f, 2.297139f, 0.5711528f, -1.1757426f, -2.494512f, -3.369891f,
    -3.850382f, -3.7951086f, -3.163845f, -2.2703547f, -1.5117538f, -0.987195f, -0.5816932f, -0.282492f, -0.1761656f, -0.2019508f,
    -0.1537622f, 0.0479569f, 0.2662706f, 0.374003f, 0.405162f, 0.4213505f, 0.3895485f, 0.2569816f, 0.1137829f, 0.08148f,
    0.1536728f, 0.2281782f, 0.2604696f, 0.3036419f, 0.356199f, 0.3322631f, 0.202283f, 0.0537629f, -0.0178811f, -0.0349936f,
    -0.0592595f, -0.0757692f, -0.030526f, 0.0492308f, 0.0732804f, 0.0194605f, -0.038794f, -0.044024f, -0.0205725f, -0.0043203f
};

// This must equal the length of each correction table.
constexpr int correctionTaps = 50;
// Both signals must last at least this long, and every segment buildBlock uses ends by this point,
// since start50 plus seconds20 is 70 s.
constexpr float analysisSeconds = 70.0f;
// Latency is searched over this many samples after the 6 s mark. The buffers are this much longer
// than 70 s, so an output shifted by up to this latency still holds a full 70 s.
constexpr int latencySearch = 600;

// A filter that passes the signal unchanged: tap 0 is 1 and every other tap is 0.
void unitImpulse (std::vector<float>& fir, int length)
{
    fir.assign ((size_t) length, 0.0f);
    fir[0] = 1.0f;
}

bool allFinite (const float* values, size_t count)
{
    return std::all_of (values, values + count, [] (float v) { return std::isfinite (v); });
}

/** Resamples a filter to 44100 Hz into its region of firData, cut to the region's length. */
void writeFir (CloneBlock& block, const std::vector<float>& fir, float fs, uint32_t offset, uint32_t length)
{
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, (int) fir.size());
    buffer->copyFrom (0, 0, fir.data(), (int) fir.size());
    const auto resampled = resampleBuffer (std::move (buffer), fs, 44100.0f);
    float* region = block.firData + offset;
    // The region is cleared first, so a resampled filter shorter than the region ends in zeros,
    // while a longer one is cut at the region's length.
    std::fill (region, region + length, 0.0f);
    const int taps = std::min (resampled->getNumSamples(), (int) length);
    std::copy (resampled->getReadPointer (0), resampled->getReadPointer (0) + taps, region);
}
}

// Turns the rate into the sample counts the stages use. At 48000 Hz, segmentLength is 6000,
// signalLength 3,360,000, bufferLength 3,360,600, seconds5 240,000 and start6 288,000.
CloneAnalysisPlan cloneAnalysisPlan (float fs)
{
    CloneAnalysisPlan p;
    p.fs = fs;
    const float nyquist = fs * 0.5f;
    const float inverseNyquist = 1.0f / nyquist;
    p.segmentLength = (int) (fs * 0.125f + 0.5f);
    // exponentStart is the bin lying 80/nyquist of the way through bins, rounded down; buildBlock
    // starts the exponent ramp there.
    p.exponentStart = (int) (80.0f * inverseNyquist * (float) CloneAnalyser::bins);
    p.frameLength = (int) std::ceil (0.1f * fs);
    // The real DFT of one frame yields frameLength / 2 + 1 bins (rounded down), and frameBins
    // holds that count.
    p.frameBins = (int) ((float) p.frameLength * 0.5f + 1.0f);
    p.signalLength = (int) (analysisSeconds * fs);
    p.bufferLength = p.signalLength + latencySearch;
    p.seconds5 = (int) (5.0f * fs);
    p.seconds15 = (int) (15.0f * fs);
    p.seconds20 = (int) (20.0f * fs);
    const int whole = (int) fs;
    p.start6 = 6 * whole;
    p.start23 = 23 * whole;
    p.start30 = 30 * whole;
    p.start50 = 50 * whole;
    return p;
}

// Fills a second-order high-pass. The three leading terms share fs²/d in the pattern 1, -2, 1, so
// they sum to zero and the filter has no gain at DC. The last two terms are scaled by the same d.
void cloneHighPass (float fs, double coefficients[5])
{
    const float fs2 = fs * fs;
    const float d = fs2 + 177.7158f * fs + 15791.452f;
    coefficients[0] = fs2 / d;
    coefficients[1] = -2.0f * fs2 / d;
    coefficients[2] = fs2 / d;
    coefficients[3] = -(2.0f * fs2 - 31582.904f) / d;
    coefficients[4] = (fs2 - 177.7158f * fs + 15791.452f) / d;
}

// Rejects a block with any non-finite biquad, shaper or FIR value, or with a zero shaper gain.
// buildBlock runs this on the sealed block before returning it.
bool isCloneBlockUsable (const CloneBlock& block)
{
    for (int i = 0; i < 5; ++i)
        if (! std::isfinite (block.preBiquad[i]) || ! std::isfinite (block.postBiquad[i]))
            return false;
    const float shaper[4] = { block.shaperGainPos, block.shaperGainNeg, block.shaperSlopePos, block.shaperSlopeNeg };
    return allFinite (shaper, 4) && allFinite (block.firData, sizeof (block.firData) / sizeof (float))
           && block.shaperGainPos != 0.0f && block.shaperGainNeg != 0.0f;
}

// The comparison is exact, so only these three rates get a kernel. Any other rate, even a nearby
// one, gets nullptr, which makes buildBlock and analyseClone fail.
const float* cloneCorrectionFilter (float fs)
{
    if (fs == 44100.0f)
        return correction44100;
    if (fs == 48000.0f)
        return correction48000;
    if (fs == 96000.0f)
        return correction96000;
    return nullptr;
}

// Steps from 0.8 up to 1.2 by 0.05, adding in double and rounding to float each time. The loop
// tests the rounded value, so whether 1.2 itself is reached depends on that rounding.
std::vector<float> shaperScaleSteps()
{
    std::vector<float> steps;
    for (float scale = 0.8f; (double) scale <= 1.2; scale = (float) ((double) scale + 0.05))
        steps.push_back (scale);
    return steps;
}

// --- Set-up and loading -----------------------------------------------------------------------

void CloneAnalyser::prepare (float rate)
{
    // Resets every fitted value and drops loaded signals, so prepare must run again before
    // analysing at another rate.
    fs = rate;
    nyquist = fs * 0.5f;
    inverseNyquist = 1.0f / nyquist;
    sizes = cloneAnalysisPlan (fs);

    unitImpulse (preFir, preFirLength);
    unitImpulse (postFir, postFirLength);
    shaperGainPos = shaperGainNeg = shaperSlopePos = shaperSlopeNeg = 1.0f;

    reference.assign ((size_t) std::max (0, sizes.bufferLength), 0.0f);
    output.assign ((size_t) std::max (0, sizes.bufferLength), 0.0f);
    referenceLoaded = outputLoaded = false;

    cloneHighPass (fs, highPassCoefficients);

    const double identity[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    std::copy (identity, identity + 5, preCoefficients);
    // The pre biquad starts as identity and the post biquad as the high-pass.
    std::copy (highPassCoefficients, highPassCoefficients + 5, postCoefficients);

    melGrid.assign (melPoints, 0.0f);
    // Gives melPoints frequencies evenly spaced in mel from 80 Hz to 10 kHz. The ends are set back
    // to exact values afterwards, because the round trip through mel may not reproduce them.
    fillRamp (hzToMel (80.0f), hzToMel (10000.0f), melPoints, melGrid.data());
    for (auto& m : melGrid)
        m = melToHz (m);
    melGrid.front() = 80.0f;
    melGrid.back() = 10000.0f;

    balance.assign (bins, 1.0f);
    exponent.assign (bins, 1.0f);

    oversampler.reset();
    preState = {};
    postState = {};
}

bool CloneAnalyser::fill (const float* samples, int count, std::vector<float>& buffer, bool& loaded)
{
    // loaded is cleared first, so a failed call leaves the signal marked missing. Input shorter
    // than 70 s is rejected without touching the buffer. Only the first 70 s are copied, so the
    // latency margin at the end stays zero.
    loaded = false;
    if (buffer.empty() || (float) count < analysisSeconds * fs)
        return false;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    for (int i = 0; (float) i < analysisSeconds * fs; ++i)
        buffer[(size_t) i] = samples[i];
    loaded = true;
    return true;
}

bool CloneAnalyser::load (const juce::File& file, std::vector<float>& buffer, bool& loaded)
{
    loaded = false;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // Rejects a file that fails to open, has a different rate from the one prepare used, has no
    // channel, lasts under 70 s, or has more samples than an int can index.
    if (reader == nullptr || reader->sampleRate != (double) fs || reader->numChannels < 1
        || (float) reader->lengthInSamples / (float) reader->sampleRate < analysisSeconds
        || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;
    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples (1, length);
    // Only the reader's left, or first, channel is read into the one-channel buffer.
    if (! reader->read (&samples, 0, length, 0, true, false))
        return false;
    return fill (samples.getReadPointer (0), length, buffer, loaded);
}

bool CloneAnalyser::loadReferenceWav (const juce::File& file) { return load (file, reference, referenceLoaded); }
bool CloneAnalyser::loadOutputWav (const juce::File& file) { return load (file, output, outputLoaded); }
bool CloneAnalyser::setReference (const float* samples, int count) { return fill (samples, count, reference, referenceLoaded); }
bool CloneAnalyser::setOutput (const float* samples, int count) { return fill (samples, count, output, outputLoaded); }

// --- The model chain --------------------------------------------------------------------------

float CloneAnalyser::processModelSample (float x)
{
    // Each input sample becomes four samples at four times the rate, each of those goes through
    // the waveshaper, and down4x returns a single sample. runCloneModel resets the oversampler
    // before each run.
    float* work = oversampler.workBuffer();
    oversampler.up4x (x, work);
    for (int i = 0; i < 4; ++i)
        work[i] = asymmetricWaveshaper (shaperGainPos, shaperGainNeg, shaperSlopePos, shaperSlopeNeg, work[i]);
    return oversampler.down4x (work);
}

void CloneAnalyser::convolve (const float* taps, int length, const float* in, int count, float* out)
{
    convolveFir (taps, length, in, count, out);
}

// Each run clears both biquad states and the oversampler first, so repeated runs on the same input
// give the same output. in and out may be the same buffer, as measureCorrectedResponse passes.
void CloneAnalyser::runCloneModel (const float* in, int count, float* out, bool withPreFir, bool withPostFir)
{
    preState = {};
    runBiquad (preCoefficients, preState, in, out, count);
    if (withPreFir)
        convolve (preFir.data(), (int) preFir.size(), out, count, out);
    oversampler.reset();
    for (int i = 0; i < count; ++i)
        out[i] = processModelSample (out[i]);
    postState = {};
    runBiquad (postCoefficients, postState, out, out, count);
    if (withPostFir)
        convolve (postFir.data(), (int) postFir.size(), out, count, out);
}

int CloneAnalyser::estimateResponse (const float* x, const float* y, int count, int L, int N, int binCount,
                                     float* magnitudeOut, float* frequencyOut) const
{
    return ::estimateResponse (fs, x, y, count, L, N, binCount, magnitudeOut, frequencyOut);
}

void CloneAnalyser::geometricSmooth (float* magnitude, int n, float limitHz) const
{
    ::geometricSmooth (inverseNyquist, magnitude, n, limitHz);
}

// Returns the offset from the 6 s mark of the first sample whose magnitude exceeds 0.01. If y[6·fs
// + 37] is the first, the result is 37; if none appears within 600 samples, the result is 600.
int CloneAnalyser::measureLatency (const float* y, float fs)
{
    const int start = 6 * (int) fs;
    for (int i = start; i < start + latencySearch; ++i)
        if (std::abs (y[i]) > 0.01f)
            return i - start;
    return latencySearch;
}

void CloneAnalyser::stage (const char* name)
{
    if (onStage)
        onStage (name);
}

// --- Stages -----------------------------------------------------------------------------------

void CloneAnalyser::fitWaveshaper (const float* x, const float* y, int count)
{
    // Blocks are 100 ms long, so at 48000 Hz a 5 s segment gives 50 blocks of 4800 samples.
    const float b = fs * 0.1f;
    const int blocks = (int) ((float) count / b);
    std::vector<float> peak ((size_t) blocks), high ((size_t) blocks), low ((size_t) blocks);
    for (int i = 0; i < blocks; ++i)
    {
        const int from = (int) ((float) i * b);
        const int to = std::min (count, (int) ((float) (i + 1) * b));
        // h and l both start at 0, so high is never negative and low is never positive, even for a
        // block that is all one sign.
        float p = 0.0f, h = 0.0f, l = 0.0f;
        for (int j = from; j < to; ++j)
        {
            p = std::max (p, std::abs (x[j]));
            h = std::max (h, y[j]);
            l = std::min (l, y[j]);
        }
        peak[(size_t) i] = p;
        high[(size_t) i] = h;
        low[(size_t) i] = l;
    }
    float gainPos = 0.0f, gainNeg = 0.0f;
    // The shaper gains are the largest positive and negative output excursions over all blocks.
    for (int i = 0; i < blocks; ++i)
    {
        gainPos = std::max (gainPos, high[(size_t) i]);
        gainNeg = std::max (gainNeg, -low[(size_t) i]);
    }

    // Takes the least-squares slope through the origin of block extremes against input peaks, then
    // divides it by gain. It uses the blocks up to and including the first whose extreme reaches
    // half the gain. For peaks 0.1 and 0.2 with extremes 0.2 and 0.4 and gain 0.8, the slope is
    // 0.1 / 0.05 = 2, and dividing by the gain gives 2.5.
    auto slopeEstimate = [&] (const std::vector<float>& extreme, float gain, double sign)
    {
        int c = blocks;
        for (int i = 0; i < blocks; ++i)
            if (sign * extreme[(size_t) i] >= 0.5 * gain)
            {
                c = i + 1;
                break;
            }
        double product = 0.0, power = 0.0;
        for (int i = 0; i < c; ++i)
        {
            product += sign * (double) extreme[(size_t) i] * peak[(size_t) i];
            power += (double) peak[(size_t) i] * peak[(size_t) i];
        }
        return product / power / gain;
    };
    const double slopeEstPos = slopeEstimate (high, gainPos, 1.0);
    const double slopeEstNeg = slopeEstimate (low, gainNeg, -1.0);

    // The points run from the largest negative peak to the largest positive one, pairing -peak
    // with low and peak with high, so together they trace the measured transfer curve across both
    // signs.
    std::vector<float> px, py;
    for (int i = blocks - 1; i >= 0; --i)
    {
        px.push_back (-peak[(size_t) i]);
        py.push_back (low[(size_t) i]);
    }
    for (int i = 0; i < blocks; ++i)
    {
        px.push_back (peak[(size_t) i]);
        py.push_back (high[(size_t) i]);
    }

    // Grid-searches shaperScaleSteps for the scale with the least squared error between the
    // measured curve and the shaper. Because the test is <=, a tie goes to the later, larger
    // scale.
    auto bestScale = [&] (auto slopes)
    {
        double bestError = std::numeric_limits<double>::infinity();
        float best = 1.0f;
        for (float scale : shaperScaleSteps())
        {
            const auto [pos, neg] = slopes (scale);
            double error = 0.0;
            for (size_t i = 0; i < px.size(); ++i)
            {
                const double e = (double) py[i] - asymmetricWaveshaper (gainPos, gainNeg, pos, neg, px[i]);
                error += e * e;
            }
            if (error <= bestError)
            {
                bestError = error;
                best = scale;
            }
        }
        return best;
    };

    // The positive slope is fitted first, with the negative slope held at its estimate. The
    // negative fit then uses the fitted positive slope, so these two lines must stay in this
    // order.
    const float slopePos = (float) (slopeEstPos * bestScale ([&] (float scale) {
        return std::pair<float, float> ((float) (scale * slopeEstPos), (float) slopeEstNeg);
    }));
    const float slopeNeg = (float) (slopeEstNeg * bestScale ([&] (float scale) {
        return std::pair<float, float> (slopePos, (float) (scale * slopeEstNeg));
    }));

    shaperGainPos = gainPos;
    shaperGainNeg = gainNeg;
    shaperSlopePos = slopePos;
    shaperSlopeNeg = slopeNeg;
}

// Runs the bare model, with biquads and shaper but no FIRs, and measures the response from its
// output to the recorded output.
void CloneAnalyser::measureBaseResponse (const float* x, const float* y, int count, float* base)
{
    std::vector<float> s ((size_t) count), frequencies (bins);
    runCloneModel (x, count, s.data(), false, false);
    estimateResponse (s.data(), y, count, sizes.segmentLength, fftSize, bins, base, frequencies.data());
}

void CloneAnalyser::measureCorrectedResponse (const float* x, const float* y, int count, const float* base,
                                              float* target, float* corrected, float* grid)
{
    std::vector<float> s ((size_t) count);
    // The reference passes through the rate's correction kernel before the model, which then works
    // in place on the same buffer.
    convolve (cloneCorrectionFilter (fs), correctionTaps, x, count, s.data());
    runCloneModel (s.data(), count, s.data(), false, false);
    estimateResponse (s.data(), y, count, sizes.segmentLength, fftSize, bins, corrected, grid);
    // Two Gaussian passes, with widths of 0.1% and 0.5% of the bins.
    gaussianSmooth (corrected, corrected, bins, (int) ((float) bins * 0.001f));
    gaussianSmooth (corrected, corrected, bins, (int) ((float) bins * 0.005f));

    // Applies a soft floor at e, a thousandth of the base peak. Below 2e, a value c becomes
    // c²/(4e) + e, which equals 2e at c = 2e and e at c = 0, so the curve joins smoothly and never
    // reaches zero.
    const float e = 0.001f * *std::max_element (base, base + bins);
    for (int k = 0; k < bins; ++k)
        if (corrected[k] < 2.0f * e)
            corrected[k] = corrected[k] * corrected[k] / (4.0f * e) + e;
    for (int k = 0; k < bins; ++k)
        target[k] = (float) ((double) base[k] * 1.0e6 / ((double) corrected[k] * 1.0e6 + regulariser));
}

// Each iteration turns balance into a weight, folds it into corrected and target, and rebuilds the
// pre FIR from target and the post FIR from the new response. It scores the result as the mean
// absolute log of the response on the mel grid, where 0 means a flat unity response. At the end
// the best-scoring FIRs, target and corrected are restored, and the per-iteration errors are
// returned.
std::vector<float> CloneAnalyser::refineFilters (const float* x, const float* y, int count, int iterations,
                                                 float* target, float* corrected, float* grid)
{
    std::fill (balance.begin(), balance.end(), 1.0f);
    auto& w = balance;
    // bestError starts at 100, so the first iteration is kept unless its error exceeds that.
    double bestError = 100.0;
    double f = 1.0;
    std::vector<float> bestW = w, bestPre = preFir, bestPost = postFir;
    std::vector<float> bestT (target, target + bins), bestC (corrected, corrected + bins);
    std::vector<float> s ((size_t) count), h (bins), h2 (bins), frequencies (bins), ratio (bins),
        smoothed (bins), smoothedGrid (bins), target128 (preFirLength), grid128 (preFirLength), onMel (melPoints);
    std::vector<float> errors;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // Each weight is raised to f times its bin's exponent and clamped to 0.2 to 5. Since f
        // shrinks by 0.9 each iteration, later updates move less: w = 4 with f = 0.81 and exponent
        // 1 becomes about 3.07.
        for (int k = 0; k < bins; ++k)
            w[(size_t) k] = std::clamp ((float) std::pow ((double) w[(size_t) k], f * exponent[(size_t) k]), 0.2f, 5.0f);
        f *= 0.9;

        // Smoothing onto the mel grid and back again leaves w on its original grid.
        melSmoothMagnitude (w.data(), grid, bins, bins, smoothed.data(), smoothedGrid.data());
        melSmoothMagnitude (smoothed.data(), smoothedGrid.data(), bins, bins, w.data(), grid);

        for (int k = 0; k < bins; ++k)
        {
            corrected[k] *= w[(size_t) k];
            target[k] /= w[(size_t) k];
        }
        geometricSmooth (target, bins, 60.0f);

        // target is resampled to preFirLength points before the minimum-phase design, which gives
        // the pre FIR preFirLength taps.
        melSmoothMagnitude (target, grid, bins, preFirLength, target128.data(), grid128.data());
        minimumPhaseFir (target128.data(), preFirLength, preFirLength, preFir.data());

        runCloneModel (x, count, s.data(), true, false);
        estimateResponse (s.data(), y, count, sizes.segmentLength, fftSize, bins, h.data(), frequencies.data());
        // The ratio of the new response to corrected, after mel smoothing, becomes the next
        // iteration's balance.
        for (int k = 0; k < bins; ++k)
            ratio[(size_t) k] = (float) ((double) h[(size_t) k] * 1.0e6 / ((double) corrected[k] * 1.0e6 + regulariser));
        melSmoothMagnitude (ratio.data(), grid, bins, bins, w.data(), smoothedGrid.data());

        // The post FIR is designed from the new response h. s is then filtered through it in
        // place, so h2 measures the model with both FIRs.
        minimumPhaseFir (h.data(), bins, postFirLength, postFir.data());
        convolve (postFir.data(), postFirLength, s.data(), count, s.data());
        estimateResponse (s.data(), y, count, sizes.segmentLength, fftSize, bins, h2.data(), frequencies.data());
        interpolateLinear (frequencies.data(), bins, h2.data(), melGrid.data(), melPoints, onMel.data());
        double sum = 0.0;
        for (float v : onMel)
            sum += std::abs (std::log ((double) v + regulariser));
        const double error = sum / melPoints;
        errors.push_back ((float) error);

        // An improvement is stored. An error over 1.2 times the best rolls back weights, FIRs,
        // target and corrected, and halves f: with a best of 0.5, a new error of 0.65 rolls back,
        // while 0.55 just moves on.
        if (error < bestError)
        {
            bestError = error;
            bestW = w;
            bestPre = preFir;
            bestPost = postFir;
            bestT.assign (target, target + bins);
            bestC.assign (corrected, corrected + bins);
        }
        else if (error > 1.2 * bestError)
        {
            w = bestW;
            preFir = bestPre;
            postFir = bestPost;
            std::copy (bestT.begin(), bestT.end(), target);
            std::copy (bestC.begin(), bestC.end(), corrected);
            f *= 0.5;
        }
    }
    preFir = bestPre;
    postFir = bestPost;
    std::copy (bestT.begin(), bestT.end(), target);
    std::copy (bestC.begin(), bestC.end(), corrected);
    return errors;
}

// Matches the post FIR to the recording's spectrum. The model output through the post FIR and the
// recording are each reduced to one frame-length signal by averageFrames, then mean-removed,
// Hamming-windowed and transformed. The mel-smoothed ratio of recording to model magnitude goes to
// applyCorrectionFilter, and the post FIR is finally scaled so the model's energy matches the
// recording's.
void CloneAnalyser::fitOutputFilter (const float* x, const float* y, int count)
{
    const int frame = sizes.frameLength;
    const int k = sizes.frameBins;
    std::vector<float> s ((size_t) count), m ((size_t) count);
    runCloneModel (x, count, s.data(), true, false);
    convolve (postFir.data(), postFirLength, s.data(), count, m.data());

    std::vector<float> a ((size_t) frame), b ((size_t) frame);
    averageFrames (m.data(), count, frame, a.data());
    averageFrames (y, count, frame, b.data());
    for (auto* v : { &a, &b })
    {
        double sum = 0.0;
        for (float value : *v)
            sum += value;
        const float mean = (float) (sum / frame);
        for (int i = 0; i < frame; ++i)
        {
            // Hamming window over the frame.
            const float window = 0.54f - 0.46f * std::cos (6.2831855f * (float) i / (float) (frame - 1));
            (*v)[(size_t) i] = ((*v)[(size_t) i] - mean) * window;
        }
    }

    std::vector<float> sinTable ((size_t) frame), cosTable ((size_t) frame);
    makeSinCosTables (frame, sinTable.data(), cosTable.data());
    std::vector<ComplexF> spectrum ((size_t) k);
    std::vector<float> grid ((size_t) k), magA ((size_t) k), magB ((size_t) k), smoothA ((size_t) k),
        smoothB ((size_t) k), outGrid ((size_t) k), ratio ((size_t) k);
    // grid holds k evenly spaced frequencies from 0 to Nyquist, one per DFT bin.
    fillRamp (0.0f, nyquist, k, grid.data());
    for (auto [signal, magnitude, smooth] : { std::tuple (&a, &magA, &smoothA), std::tuple (&b, &magB, &smoothB) })
    {
        realDft (signal->data(), spectrum.data(), frame, sinTable.data(), cosTable.data(), k);
        for (int i = 0; i < k; ++i)
            (*magnitude)[(size_t) i] = std::abs (spectrum[(size_t) i]);
        melSmoothMagnitude (magnitude->data(), grid.data(), k, k, smooth->data(), outGrid.data());
    }
    for (int i = 0; i < k; ++i)
        ratio[(size_t) i] = std::clamp ((float) ((double) smoothB[(size_t) i] * 1.0e6
                                                 / ((double) smoothA[(size_t) i] * 1.0e6 + regulariser)),
                                        0.1f, 10.0f);
    // The Gaussian width is 10% of the bins. The clamp is repeated so the 0.1 to 10 range also
    // holds after smoothing.
    gaussianSmooth (ratio.data(), ratio.data(), k, (int) ((float) k * 0.1f));
    for (auto& v : ratio)
        v = std::clamp (v, 0.1f, 10.0f);

    applyCorrectionFilter (postFir.data(), ratio.data(), grid.data(), k, postFirLength);

    // s still holds the model output without a post FIR, so convolving it with the adjusted post
    // FIR gives the signal whose level is matched.
    convolve (postFir.data(), postFirLength, s.data(), count, s.data());
    double outputEnergy = 0.0, modelEnergy = 0.0;
    for (int i = 0; i < count; ++i)
    {
        outputEnergy += (double) y[i] * y[i];
        modelEnergy += (double) s[(size_t) i] * s[(size_t) i];
    }
    // The gain is the ratio of RMS levels: an output energy of 4 against a model energy of 1 gives
    // 2.
    const double gain = std::sqrt (outputEnergy) / std::sqrt (modelEnergy);
    for (auto& tap : postFir)
        tap = (float) (tap * gain);
}

// --- The block --------------------------------------------------------------------------------

std::unique_ptr<CloneBlock> CloneAnalyser::buildBlock()
{
    // Fails unless both signals are loaded and the rate has a correction kernel.
    if (! referenceLoaded || ! outputLoaded || cloneCorrectionFilter (fs) == nullptr)
        return nullptr;

    // 1, 2: mean and linear trend of the output, single-precision sums in index order.
    float* y = output.data();
    const int total = sizes.bufferLength;
    float sum = 0.0f;
    for (int i = 0; i < total; ++i)
        sum += y[i];
    const float mean = sum / (float) total;
    // The output buffer is detrended in place.
    for (int i = 0; i < total; ++i)
        y[i] -= mean;
    float sx = 0.0f, sy = 0.0f, sxy = 0.0f, sxx = 0.0f;
    for (int i = 0; i < total; ++i)
    {
        const float xi = (float) (i + 1);
        sx += xi;
        sy += y[i];
        sxy += xi * y[i];
        sxx += xi * xi;
    }
    const float m = (float) total;
    // Fits an ordinary least-squares line over positions 1 to total. Values -1, 0, 1 give slope 1
    // and intercept -2, which fits each of them exactly.
    const float slope = (m * sxy - sy * sx) / (m * sxx - sx * sx);
    const float intercept = (sy - slope * sx) / m;
    for (int i = 0; i < total; ++i)
        y[i] -= slope * (float) (i + 1) + intercept;

    // 3, 4: latency and segments.
    const int latency = measureLatency (y, fs);
    const float* x = reference.data();
    // out starts latency samples later so it lines up with x. Because latency is at most 600 and
    // the buffer has 600 spare samples, out still holds a full 70 s.
    const float* out = y + latency;

    // 5, 6
    const double identity[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    std::copy (identity, identity + 5, preCoefficients);
    std::copy (highPassCoefficients, highPassCoefficients + 5, postCoefficients);
    // The stages start from an identity pre biquad, the high-pass post biquad and a unit post FIR.
    // The pre FIR keeps its current contents.
    unitImpulse (postFir, postFirLength);

    // 7: a model whose output stays at zero has nothing to fit.
    fitWaveshaper (x, out, sizes.seconds5);
    stage ("waveshaper fit");
    if (shaperGainPos == 0.0f || shaperGainNeg == 0.0f)
        return nullptr;

    // 8, 9
    std::vector<float> base (bins), target (bins), corrected (bins), grid (bins);
    measureBaseResponse (x + sizes.start6, out + sizes.start6, sizes.seconds15, base.data());
    stage ("base response");
    measureCorrectedResponse (x + sizes.start23, out + sizes.start23, sizes.seconds5, base.data(),
                              target.data(), corrected.data(), grid.data());
    stage ("corrected response");

    // 10
    std::fill (balance.begin(), balance.end(), 1.0f);
    std::fill (exponent.begin(), exponent.end(), 1.0f);
    // exponent stays 1 below bin j - 1 and falls from 1 to 0.5 across the remaining bins, so
    // higher bins get smaller balance updates. j is at least 1, so the ramp never starts before
    // bin 0.
    const int j = std::max (1, sizes.exponentStart);
    fillRamp (1.0f, 0.5f, bins - j + 1, exponent.data() + (j - 1));

    // 11
    refineFilters (x + sizes.start23, out + sizes.start23, sizes.seconds5, 3, target.data(), corrected.data(), grid.data());
    stage ("refinement 23 s");
    refineFilters (x + sizes.start6, out + sizes.start6, sizes.seconds15, 2, target.data(), corrected.data(), grid.data());
    stage ("refinement 6 s");
    refineFilters (x + sizes.start30, out + sizes.start30, sizes.seconds20, 5, target.data(), corrected.data(), grid.data());
    stage ("refinement 30 s");

    // 12, 13
    fitOutputFilter (x + sizes.start50, out + sizes.start50, sizes.seconds20);
    for (auto& tap : postFir)
        tap *= 4.0f;
    stage ("output filter");

    // 14
    auto block = std::make_unique<CloneBlock>();
    // Zeroing the whole block clears any padding, and any FIR space beyond both filters, before
    // the fields are set.
    std::memset (block.get(), 0, sizeof (CloneBlock));
    block->payloadBytes = clonePayloadBytes;
    std::copy (preCoefficients, preCoefficients + 5, block->preBiquad);
    std::copy (postCoefficients, postCoefficients + 5, block->postBiquad);
    block->shaperGainPos = shaperGainPos;
    block->shaperGainNeg = shaperGainNeg;
    block->shaperSlopePos = shaperSlopePos;
    block->shaperSlopeNeg = shaperSlopeNeg;
    block->preFirOffset = 0;
    block->preFirLength = preFirLength;
    // The post FIR follows the pre FIR in firData.
    block->postFirOffset = preFirLength;
    block->postFirLength = postFirLength;
    writeFir (*block, preFir, fs, block->preFirOffset, block->preFirLength);
    writeFir (*block, postFir, fs, block->postFirOffset, block->postFirLength);
    sealCloneBlock (*block);
    stage ("block");
    if (! isCloneBlockUsable (*block))
        return nullptr;
    return block;
}

bool analyseClone (const juce::String& referencePath, const juce::String& outputPath, uint8_t* result,
                   float rate, const std::function<void (int, int)>& progress)
{
    // Correction filters exist for these rates only; other rates would leave the analysis
    // without a kernel, a segment length or a ramp start.
    if (cloneCorrectionFilter (rate) == nullptr || result == nullptr)
        return false;
    auto analyser = std::make_unique<CloneAnalyser>();
    analyser->prepare (rate);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Load results are not checked here, because buildBlock returns nullptr when either signal is
    // missing. Relative paths resolve against the working directory.
    analyser->loadReferenceWav (cwd.getChildFile (referencePath));
    analyser->loadOutputWav (cwd.getChildFile (outputPath));
    const auto block = analyser->buildBlock();
    analyser.reset();
    if (block == nullptr)
        return false;
    // result must hold sizeof(CloneBlock) bytes, because the block is copied byte for byte.
    std::memcpy (result, block.get(), sizeof (CloneBlock));
    // progress is called once, with -1 and -1, and only after success.
    if (progress)
        progress (-1, -1);
    return true;
}
