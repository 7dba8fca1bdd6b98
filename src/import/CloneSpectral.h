#pragma once

#include <complex>

/** Magnitude-curve tools of the clone analysis: plain DFTs on sine and cosine tables, a
    Welch transfer-function estimator, Gaussian and mel-scale smoothing, linear interpolation
    and the cepstral minimum-phase FIR design. Single-precision arrays; no shared state. */

using ComplexF = std::complex<float>;

float hzToMel (float hz);
float melToHz (float mel);

/** out[0] = a, each next entry the previous plus (b - a) / (count - 1) in single precision,
    out[count - 1] = b exactly. */
void fillRamp (float a, float b, int count, float* out);

/** sin and cos of k * (2 pi / n) for k < n/2; the upper half holds the negated lower half. */
void makeSinCosTables (int n, float* sinTable, float* cosTable);

/** Unscaled forward DFT of a real signal, bins k < outCount (n by default). */
void realDft (const float* x, ComplexF* out, int n, const float* sinTable, const float* cosTable, int outCount = -1);

/** (1/n) sum x[i] (cos, +sin): the inverse DFT of a real sequence. */
void realDftScaled (const float* x, ComplexF* out, int n, const float* sinTable, const float* cosTable);

/** Unscaled forward DFT of a complex sequence. */
void complexDft (const ComplexF* in, ComplexF* out, int n, const float* sinTable, const float* cosTable);

/** Real part of the inverse DFT, scaled by 1/n. */
void inverseDft (const ComplexF* in, float* out, int n, const float* sinTable, const float* cosTable);

/** Magnitude of the transfer function from x to y by averaged, windowed, 50 % overlapping
    segments of L samples folded to N points. Writes bins values and their frequencies k/N fs;
    writes nothing when bins != N/2 + 1, L < 2 or count < L. Returns the number of segments. */
int estimateResponse (float fs, const float* x, const float* y, int count, int L, int N, int bins,
                      float* magnitudeOut, float* frequencyOut);

/** Smooths count values with an n-tap Gaussian kernel renormalised at the ends; n <= 1 copies.
    in and out may be the same array. */
void gaussianSmooth (const float* in, float* out, int count, int n);

/** Piecewise-linear evaluation at m queries through n breakpoints (ascending xs); a query below
    every breakpoint gives 3.4028235e38, one beyond the last extrapolates. */
void interpolateLinear (const float* xs, int n, const float* ys, const float* queries, int m, float* out);

/** Smooths a d-point magnitude curve on the mel scale and resamples it to `end` points on the
    linear grid from frequencies[0] to frequencies[d - 1] (written to outFrequencies). */
void melSmoothMagnitude (const float* magnitude, const float* frequencies, int d, int end,
                         float* out, float* outFrequencies);

/** In-place geometric smoothing of the bins below limitHz. */
void geometricSmooth (float inverseNyquist, float* magnitude, int n, float limitHz);

/** out[k] = sum over the whole frames of x of frame[k], k < frameLength. */
void averageFrames (const float* x, int count, int frameLength, float* out);

/** Copies in to out, raising every magnitude below peak * 10^(dB/20) to that floor. */
void clampToFloorDb (const float* in, int n, float dB, float* out);

/** The minimum-phase folding of an n-point cepstrum. */
void foldCepstrum (const ComplexF* c, int n, ComplexF* out);

/** The minimum-phase complex spectrum for a full, symmetric n-point magnitude. */
void minimumPhaseSpectrum (const float* magnitude, int n, ComplexF* out);

/** A minimum-phase FIR of `taps` taps (at most 2a - 2) following the a-point half spectrum,
    mean removed, with the energy of the full 2a - 2 point response. */
void minimumPhaseFir (const float* halfMagnitude, int a, int taps, float* out);

/** Multiplies the response of a `length`-tap FIR by the mel-smoothed correction curve. */
void applyCorrectionFilter (float* fir, const float* ratio, const float* frequencies, int count, int length);
