/*
 * Spectral helpers for fitting the clone filters: a windowed cross-spectral transfer-function
 * estimate, mel-domain smoothing of a magnitude curve, and minimum-phase FIR design through the
 * folded real cepstrum. The direct O(n²) DFTs share tables from makeSinCosTables, where index k
 * stands for the angle 2πk/n. Each transform steps that index by k modulo n instead of calling sin
 * or cos. applyCorrectionFilter chains the rest: melSmoothMagnitude reduces a ratio curve to 256
 * points, minimumPhaseFir turns those into taps, and the taps are convolved into an existing FIR.
 */
#include "import/CloneSpectral.h"

#include "import/RealFft.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Added to a power denominator or a log argument, so a zero gives a large finite value instead of
// a division by zero or log(0).
constexpr double regulariser = 1.0 / 8388608.0;    // 2^-23

std::vector<float> sinCos (int n, std::vector<float>& cosTable)
{
    std::vector<float> sinTable ((size_t) n);
    cosTable.assign ((size_t) n, 0.0f);
    makeSinCosTables (n, sinTable.data(), cosTable.data());
    return sinTable;
}
}

float hzToMel (float hz)
{
    // hzToMel (700) = 2595 log10 (2) ≈ 781; melToHz below is its exact inverse.
    return 2595.0f * std::log10 (1.0f + hz / 700.0f);
}

float melToHz (float mel)
{
    return (std::pow (10.0f, mel / 2595.0f) - 1.0f) * 700.0f;
}

void fillRamp (float a, float b, int count, float* out)
{
    if (count <= 0)
        return;
    // The ramp is built by repeated adds, and b is then written exactly so rounding never moves
    // the endpoint. For example, 0 to 1 over 5 points gives 0, 0.25, 0.5, 0.75, 1; with count = 1
    // the single value is b.
    out[0] = a;
    if (count > 1)
    {
        const float step = (b - a) / (float) (count - 1);
        for (int i = 1; i < count; ++i)
            out[i] = out[i - 1] + step;
    }
    out[count - 1] = b;
}

void makeSinCosTables (int n, float* sinTable, float* cosTable)
{
    // For even n, only the first half is computed; the second half uses sin(θ + π) = −sin θ, and
    // the same for cosine.
    const int half = (int) ((float) n * 0.5f);
    const float step = 6.2831855f / (float) n;
    for (int k = 0; k < half; ++k)
    {
        const double angle = (double) k * (double) step;
        sinTable[k] = (float) std::sin (angle);
        cosTable[k] = (float) std::cos (angle);
    }
    for (int k = half; k < n; ++k)
    {
        sinTable[k] = -sinTable[k - half];
        cosTable[k] = -cosTable[k - half];
    }
}

void realDft (const float* x, ComplexF* out, int n, const float* sinTable, const float* cosTable, int outCount)
{
    // An out-of-range outCount means all n bins. Each bin sums x[i] e^(−j2πik/n) in double, with
    // index = i·k mod n kept incrementally.
    if (outCount < 0 || outCount > n)
        outCount = n;
    for (int k = 0; k < outCount; ++k)
    {
        double re = 0.0, im = 0.0;
        int index = 0;
        for (int i = 0; i < n; ++i)
        {
            re += (double) x[i] * cosTable[index];
            im -= (double) x[i] * sinTable[index];
            index += k;
            if (index >= n)
                index -= n;
        }
        out[k] = ComplexF ((float) re, (float) im);
    }
}

// The exponent here is positive and the result is divided by n, which makes this an inverse DFT of
// a real input; minimumPhaseSpectrum uses it to get the cepstrum.
void realDftScaled (const float* x, ComplexF* out, int n, const float* sinTable, const float* cosTable)
{
    for (int k = 0; k < n; ++k)
    {
        double re = 0.0, im = 0.0;
        int index = 0;
        for (int i = 0; i < n; ++i)
        {
            re += (double) x[i] * cosTable[index];
            im += (double) x[i] * sinTable[index];
            index += k;
            if (index >= n)
                index -= n;
        }
        out[k] = ComplexF ((float) (re / n), (float) (im / n));
    }
}

void complexDft (const ComplexF* in, ComplexF* out, int n, const float* sinTable, const float* cosTable)
{
    for (int k = 0; k < n; ++k)
    {
        double re = 0.0, im = 0.0;
        int index = 0;
        for (int i = 0; i < n; ++i)
        {
            const double c = cosTable[index], s = sinTable[index];
            // in[i] * (c - j s)
            re += (double) in[i].real() * c + (double) in[i].imag() * s;
            im += (double) in[i].imag() * c - (double) in[i].real() * s;
            index += k;
            if (index >= n)
                index -= n;
        }
        out[k] = ComplexF ((float) re, (float) im);
    }
}

// Only the real part of the inverse DFT is formed, divided by n.
void inverseDft (const ComplexF* in, float* out, int n, const float* sinTable, const float* cosTable)
{
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        int index = 0;
        for (int k = 0; k < n; ++k)
        {
            sum += (double) in[k].real() * cosTable[index] - (double) in[k].imag() * sinTable[index];
            index += i;
            if (index >= n)
                index -= n;
        }
        out[i] = (float) (sum / n);
    }
}

int estimateResponse (float fs, const float* x, const float* y, int count, int L, int N, int bins,
                      float* magnitudeOut, float* frequencyOut)
{
    // The return value counts segments, so 0 signals rejected sizes: N and bins must agree, and
    // the signal must hold at least one segment.
    if (N < 2 || bins != N / 2 + 1 || L < 2 || count < L)
        return 0;

    std::vector<float> window ((size_t) L);
    // Hamming window over the L points of a segment.
    for (int i = 0; i < L; ++i)
        window[(size_t) i] = 0.54f - 0.46f * std::cos (6.2831855f * (float) i / (float) (L - 1));

    RealFft fft (N);
    std::vector<float> sx ((size_t) L), sy ((size_t) L), fx ((size_t) N), fy ((size_t) N);
    std::vector<float> xr ((size_t) bins), xi ((size_t) bins), yr ((size_t) bins), yi ((size_t) bins);
    std::vector<double> sxx ((size_t) bins, 0.0), sxyRe ((size_t) bins, 0.0), sxyIm ((size_t) bins, 0.0);

    // Scales by 1000, removes the segment mean, applies the window, then folds modulo N. For
    // example, with L = 4096 and N = 2048, samples i and i + 2048 add into one slot, giving an
    // N-point spectrum.
    auto prepare = [&] (const float* source, std::vector<float>& segment, std::vector<float>& folded)
    {
        double sum = 0.0;
        for (int i = 0; i < L; ++i)
        {
            segment[(size_t) i] = (float) ((double) source[i] * 1000.0);
            sum += segment[(size_t) i];
        }
        const float mean = (float) (sum / L);
        for (int i = 0; i < L; ++i)
            segment[(size_t) i] = (segment[(size_t) i] - mean) * window[(size_t) i];
        std::fill (folded.begin(), folded.end(), 0.0f);
        for (int i = 0; i < L; ++i)
            folded[(size_t) (i % N)] += segment[(size_t) i];
    };

    // hop is ceil(L/2), for about 50% overlap; for example, L = 5 gives hop 3.
    const int hop = L - L / 2;
    int segments = 0;
    int start = 0;
    for (;;)
    {
        // The final segment is aligned to the end of the signal so the tail is covered. For
        // example, count 10, L 4 and hop 2 use starts 0, 2, 4 and 6, then stop.
        const bool last = count - L <= start;
        const int segmentStart = last ? count - L : start;
        prepare (x + segmentStart, sx, fx);
        prepare (y + segmentStart, sy, fy);
        fft.forward (fx.data(), xr.data(), xi.data());
        fft.forward (fy.data(), yr.data(), yi.data());
        for (int k = 0; k < bins; ++k)
        {
            const double ar = xr[(size_t) k], ai = xi[(size_t) k], br = yr[(size_t) k], bi = yi[(size_t) k];
            // The power of X and the cross spectrum conj(X)·Y are accumulated in double over all
            // segments.
            sxx[(size_t) k] += ar * ar + ai * ai;
            sxyRe[(size_t) k] += ar * br + ai * bi;
            sxyIm[(size_t) k] += ar * bi - ai * br;
        }
        ++segments;
        start = segmentStart + hop;
        if (last || start >= count)
            break;
    }

    for (int k = 0; k < bins; ++k)
    {
        // |Sxy| / Sxx is the magnitude of the averaged transfer estimate, and bin k lies at k·fs/N
        // Hz.
        const double cross = std::sqrt (sxyRe[(size_t) k] * sxyRe[(size_t) k] + sxyIm[(size_t) k] * sxyIm[(size_t) k]);
        magnitudeOut[k] = (float) (cross / (sxx[(size_t) k] + regulariser));
        frequencyOut[k] = (float) k / (float) N * fs;
    }
    return segments;
}

void gaussianSmooth (const float* in, float* out, int count, int n)
{
    if (count <= 0)
        return;
    if (n <= 1)
    {
        std::copy (in, in + count, out);
        return;
    }
    // Odd n gives a symmetric span; even n takes one extra tap on the negative side, so n = 4
    // spans m = −2..1.
    const int first = (n % 2 == 1) ? -(n - 1) / 2 : -(n / 2);
    const int last = (n % 2 == 1) ? (n - 1) / 2 : n / 2 - 1;
    std::vector<double> weights;
    double total = 0.0;
    for (int m = first; m <= last; ++m)
    {
        // z = 5m/n makes the window reach about ±2.5 standard deviations at its ends.
        const double z = 5.0 * m / n;
        weights.push_back (std::exp (-0.5 * z * z));
        total += weights.back();
    }
    for (auto& w : weights)
        w /= total;

    // Working from a copy lets in equal out.
    std::vector<float> source (in, in + count);
    for (int i = 0; i < count; ++i)
    {
        double sum = 0.0, weight = 0.0;
        for (int m = first; m <= last; ++m)
        {
            const int j = i + m;
            // Near the edges, the missing taps are skipped and the sum is divided by the weights
            // actually used, which renormalises.
            if (j < 0 || j >= count)
                continue;
            const double w = weights[(size_t) (m - first)];
            sum += w * source[(size_t) j];
            weight += w;
        }
        out[i] = (float) (sum / weight);
    }
}

void interpolateLinear (const float* xs, int n, const float* ys, const float* queries, int m, float* out)
{
    // FLT_MAX marks a query with no value.
    if (n <= 0)
    {
        std::fill (out, out + m, FLT_MAX);
        return;
    }
    // Each breakpoint stores the line to its successor, and the last breakpoint repeats the final
    // line so queries above the range extrapolate. With n = 1, every query gets ys[0].
    std::vector<double> slope ((size_t) n, 0.0), intercept ((size_t) n, (double) ys[0]);
    for (int i = 0; i + 1 < n; ++i)
    {
        slope[(size_t) i] = ((double) ys[i + 1] - ys[i]) / ((double) xs[i + 1] - xs[i]);
        intercept[(size_t) i] = ys[i] - slope[(size_t) i] * xs[i];
    }
    if (n > 1)
    {
        slope[(size_t) n - 1] = slope[(size_t) n - 2];
        intercept[(size_t) n - 1] = intercept[(size_t) n - 2];
    }
    for (int j = 0; j < m; ++j)
    {
        const float q = queries[j];
        auto it = std::upper_bound (xs, xs + n, q);     // first breakpoint above q
        // A query below the first breakpoint gets FLT_MAX.
        if (it == xs)
        {
            out[j] = FLT_MAX;
            continue;
        }
        const float at = *(it - 1);
        const int i = (int) (std::lower_bound (xs, it, at) - xs);   // first of equal breakpoints
        out[j] = (float) (slope[(size_t) i] * q + intercept[(size_t) i]);
    }
}

void melSmoothMagnitude (const float* magnitude, const float* frequencies, int d, int end,
                         float* out, float* outFrequencies)
{
    if (d <= 0 || end <= 0)
        return;
    const float lo = frequencies[0], hi = frequencies[d - 1];
    const float melLo = hzToMel (lo), melHi = hzToMel (hi);

    std::vector<float> gridAMel ((size_t) d), gridAHz ((size_t) d), gridBMel ((size_t) end), gridBHz ((size_t) end);
    fillRamp (melLo, melHi, d, gridAMel.data());
    fillRamp (melLo, melHi, end, gridBMel.data());
    for (int i = 0; i < d; ++i)
        gridAHz[(size_t) i] = melToHz (gridAMel[(size_t) i]);
    for (int i = 0; i < end; ++i)
        gridBHz[(size_t) i] = melToHz (gridBMel[(size_t) i]);
    // Pinning the endpoints undoes the mel round trip's rounding. Without it, lo could land just
    // above frequencies[0], and a query at lo would fall below the first breakpoint.
    gridAHz.front() = lo;
    gridAHz.back() = hi;
    gridBHz.front() = lo;
    gridBHz.back() = hi;
    fillRamp (lo, hi, end, outFrequencies);

    std::vector<float> db ((size_t) d), onA ((size_t) d), onB ((size_t) end);
    for (int i = 0; i < d; ++i)
        db[(size_t) i] = 20.0f * std::log10 (magnitude[i]);
    // The first smoothing width is 0.2% of d; for example, d = 1025 gives n = 2.
    gaussianSmooth (db.data(), db.data(), d, (int) ((float) d * 0.002f));
    interpolateLinear (frequencies, d, db.data(), gridAHz.data(), d, onA.data());
    // The second smoothing runs on mel-spaced points with width 2·(d/end); for example, 1025 bins
    // and 256 points give 8.
    gaussianSmooth (onA.data(), onA.data(), d, 2 * (d / end));
    if (end != d)
        interpolateLinear (gridAMel.data(), d, onA.data(), gridBMel.data(), end, onB.data());
    else
        onB = onA;
    // Converts from the mel-spaced frequencies to the linear-Hz output grid, then back from dB to
    // magnitude with 10^(dB/20).
    interpolateLinear (gridBHz.data(), end, onB.data(), outFrequencies, end, out);
    for (int i = 0; i < end; ++i)
        out[i] = std::pow (10.0f, out[i] * 0.05f);
}

void geometricSmooth (float inverseNyquist, float* magnitude, int n, float limitHz)
{
    // c is the bin index of limitHz. For example, 500 Hz with a Nyquist of 24000 Hz and n = 1025
    // gives 21. Each bin uses its already-smoothed left neighbour.
    const int c = std::min ((int) (limitHz * inverseNyquist * (float) n), n - 1);
    if (c <= 1)
        return;
    // The new value is m^(1/2) times (left·right)^(1/4), a geometric blend of the bin with its
    // neighbours.
    magnitude[0] = std::sqrt (std::sqrt (magnitude[0] * magnitude[1]) * magnitude[0]);
    for (int i = 1; i < c; ++i)
        magnitude[i] = std::sqrt (std::sqrt (magnitude[i - 1] * magnitude[i + 1]) * magnitude[i]);
}

void averageFrames (const float* x, int count, int frameLength, float* out)
{
    if (frameLength <= 0)
        return;
    // A partial trailing frame is ignored, and each output is the sum over frames, not their mean.
    const int frames = count / frameLength;
    for (int k = 0; k < frameLength; ++k)
    {
        double sum = 0.0;
        for (int f = 0; f < frames; ++f)
            sum += x[f * frameLength + k];
        out[k] = (float) sum;
    }
}

void clampToFloorDb (const float* in, int n, float dB, float* out)
{
    std::copy (in, in + n, out);
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (in[i]));
    if (peak == 0.0f || dB >= 0.0f)
        return;
    // For example, −100 dB sets the floor at peak·1e−5; any value smaller in size, negative ones
    // included, is replaced by the positive floor.
    const float floor = peak * std::pow (10.0f, dB * 0.05f);
    for (int i = 0; i < n; ++i)
        if (std::abs (out[i]) < floor)
            out[i] = floor;
}

void foldCepstrum (const ComplexF* c, int n, ComplexF* out)
{
    if (n < 3)
    {
        std::copy (c, c + n, out);
        return;
    }
    std::fill (out, out + n, ComplexF());
    out[0] = c[0];
    // Folding doubles the causal part of the cepstrum: c[0] is kept, bins below n/2 take c[k] plus
    // conj(c[n−k]), and the rest stay zero. For example, n = 8 fills bins 1..3 and bin 4 and
    // leaves 5..7 at zero.
    const int upper = (n % 2 == 0) ? n / 2 : (n + 1) / 2;
    for (int k = 1; k < upper; ++k)
        out[k] = c[k] + std::conj (c[n - k]);
    if (n % 2 == 0)
        out[n / 2] = std::conj (c[n / 2]);
}

void minimumPhaseSpectrum (const float* magnitude, int n, ComplexF* out)
{
    std::vector<float> cosTable;
    const auto sinTable = sinCos (n, cosTable);
    std::vector<float> logMagnitude ((size_t) n);
    // The −100 dB floor keeps the log finite where the magnitude is zero.
    clampToFloorDb (magnitude, n, -100.0f, logMagnitude.data());
    for (auto& v : logMagnitude)
        v = (float) std::log ((double) v + regulariser);
    std::vector<ComplexF> cepstrum ((size_t) n), folded ((size_t) n);
    realDftScaled (logMagnitude.data(), cepstrum.data(), n, sinTable.data(), cosTable.data());
    foldCepstrum (cepstrum.data(), n, folded.data());
    // The forward DFT of the folded cepstrum gives the log spectrum: its real part is the log
    // magnitude and its imaginary part the phase, which std::polar combines.
    complexDft (folded.data(), out, n, sinTable.data(), cosTable.data());
    for (int k = 0; k < n; ++k)
        out[k] = std::polar (std::exp (out[k].real()), out[k].imag());
}

void minimumPhaseFir (const float* halfMagnitude, int a, int taps, float* out)
{
    // a half-spectrum bins (0 to Nyquist) mirror into n = 2a − 2; for example, a = 256 gives n =
    // 510.
    const int n = 2 * a - 2;
    if (n < 1 || taps < 1)
        return;
    taps = std::min (taps, n);
    std::vector<float> full ((size_t) n);
    std::copy (halfMagnitude, halfMagnitude + a, full.begin());
    // The mirror leaves out DC and Nyquist, so for a = 256, full[256] = half[254] up to full[509]
    // = half[1].
    for (int j = 0; a + j < n; ++j)
        full[(size_t) (a + j)] = halfMagnitude[a - 2 - j];

    std::vector<ComplexF> spectrum ((size_t) n);
    minimumPhaseSpectrum (full.data(), n, spectrum.data());
    std::vector<float> cosTable;
    const auto sinTable = sinCos (n, cosTable);
    std::vector<float> response ((size_t) n);
    inverseDft (spectrum.data(), response.data(), n, sinTable.data(), cosTable.data());

    double energy = 0.0;
    for (float v : response)
        energy += (double) v * v;
    // Removing the mean of the kept taps sets their sum to zero; the scale below then restores the
    // full response's energy. It is skipped when nothing is left.
    double mean = 0.0;
    for (int i = 0; i < taps; ++i)
        mean += response[(size_t) i];
    mean /= taps;
    double kept = 0.0;
    for (int i = 0; i < taps; ++i)
    {
        out[i] = (float) (response[(size_t) i] - mean);
        kept += (double) out[i] * out[i];
    }
    if (kept > 0.0)
    {
        const double scale = std::sqrt (energy) / std::sqrt (kept);
        for (int i = 0; i < taps; ++i)
            out[i] = (float) (out[i] * scale);
    }
}

void applyCorrectionFilter (float* fir, const float* ratio, const float* frequencies, int count, int length)
{
    constexpr int points = 256;
    float smoothed[points], grid[points], correction[points];
    melSmoothMagnitude (ratio, frequencies, count, points, smoothed, grid);
    // 256 mel-smoothed points become 256 minimum-phase taps, through a 510-point spectrum.
    minimumPhaseFir (smoothed, points, points, correction);

    std::vector<double> full ((size_t) length, 0.0);
    // The linear convolution, cut to length, goes into a double buffer so fir is not overwritten
    // while it is still being read.
    for (int i = 0; i < length; ++i)
        for (int j = 0; j < points && i + j < length; ++j)
            full[(size_t) (i + j)] += (double) fir[i] * correction[j];
    double mean = 0.0;
    for (int i = 0; i < length; ++i)
    {
        fir[i] = (float) full[(size_t) i];
        mean += fir[i];
    }
    // Subtracting the mean leaves the corrected taps summing to zero.
    mean /= length;
    for (int i = 0; i < length; ++i)
        fir[i] = (float) (fir[i] - mean);
}
