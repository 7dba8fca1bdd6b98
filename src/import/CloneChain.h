#pragma once

#include <array>
#include <vector>

/** Biquad state: the newest intermediate value and the two delayed ones. */
struct BiquadState
{
    double w = 0.0, s1 = 0.0, s2 = 0.0;
};

/** Runs a biquad (b0, b1, b2, a1, a2) over count samples, in may equal out. The input is
    scaled by 1000 into the direct form II recursion and the output by 0.001, in double
    precision, the output rounded to float before and after the scaling. */
void runBiquad (const double coefficients[5], BiquadState& state, const float* in, float* out, int count);

/** The asymmetric exponential waveshaper: gainPos (1 - e^(-slopePos x)) for x > 0, else
    gainNeg (e^(slopeNeg x) - 1), in single precision. */
float asymmetricWaveshaper (float gainPos, float gainNeg, float slopePos, float slopeNeg, float x);

/** 4x oversampling by two cascaded polyphase allpass half-band stages, and back. */
class HalfBandOversampler
{
public:
    HalfBandOversampler();

    /** Clears every state value, both delayed values and the work buffer; reloads the coefficients. */
    void reset();

    /** One input sample to four samples at four times the rate. */
    void up4x (float x, float out[4]);

    /** Four samples at four times the rate to one sample. */
    float down4x (const float in[4]);

    /** The four current oversampled values, as the model run uses them. */
    float* workBuffer() { return work.data(); }

    /** Number of coefficients in branch 0 and branch 1 of a stage (0: up 1->2, 1: up 2->4,
        2: down 4->2, 3: down 2->1). */
    std::array<int, 2> branchSizes (int stage) const;

private:
    struct Stage
    {
        std::array<float, 7> c {};
        std::array<float, 7> s {};
        int count = 0, split = 0;
        float delayed = 0.0f;

        float branch (int first, int last, float u);
        float branch0 (float u) { return branch (0, split, u); }
        float branch1 (float u) { return branch (split, count, u); }
    };

    std::array<Stage, 4> stages;
    std::array<float, 4> work {};
};

/** A 128-point complex radix-2 FFT in single precision, in place; the inverse divides by 128. */
class Fft128
{
public:
    Fft128();
    void transform (float* re, float* im, bool inverse) const;

private:
    std::array<int, 128> bitReverse {};
    std::array<float, 128> sine {};      // sin(2 pi k / 128)
    // Per pass, the twiddles of its butterflies in order (1 + 2 + ... + 64 entries).
    std::array<float, 127> passCos {}, passSin {};
};

/** Uniformly partitioned overlap-add convolver: 64-tap partitions on 128-point transforms. */
class PartitionedConvolver
{
public:
    static constexpr int blockSize = 64;
    static constexpr int fftSize = 128;
    static constexpr int maxPartitions = 32;

    /** Takes a filter of up to 2048 taps (longer ones are cut); clears the history. */
    void init (const float* taps, int length);

    /** Filters 64 samples in place. */
    void processBlock (float* block);

    int partitions() const { return count; }

private:
    static constexpr int halfBins = fftSize / 2 + 1;    // real signals: the rest by symmetry
    Fft128 fft;
    int count = 0;
    int newest = 0;
    std::vector<float> filterRe, filterIm;              // count x halfBins
    std::vector<float> ringRe, ringIm;                  // count x halfBins
    std::array<float, blockSize> overlap {};
};

/** Causal linear convolution of count samples with the taps, cut to count samples, from
    silence; in and out may be the same buffer. */
void convolveFir (const float* taps, int length, const float* in, int count, float* out);
