#pragma once

#include "import/CloneBlock.h"
#include "import/CloneChain.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** Sizes and segment positions of the clone analysis at one rate. */
struct CloneAnalysisPlan
{
    float fs = 0.0f;
    int segmentLength = 0;      // L, the estimator's segment length
    int exponentStart = 0;      // J: the exponent curve's ramp starts at bin J - 1
    int frameLength = 0;        // F, the output filter's frame
    int frameBins = 0;          // K
    int bufferLength = 0;       // 70 fs + 600
    int signalLength = 0;       // 70 fs
    int seconds5 = 0, seconds15 = 0, seconds20 = 0;
    int start6 = 0, start23 = 0, start30 = 0, start50 = 0;
};

/** The analysis plan for a rate. */
CloneAnalysisPlan cloneAnalysisPlan (float fs);

/** The 50 correction taps for fs, or null when fs is not 44100, 48000 or 96000. */
const float* cloneCorrectionFilter (float fs);

/** The post-filter high-pass at fs (3 dB down at 40 Hz), computed in single precision. */
void cloneHighPass (float fs, double coefficients[5]);

/** A sealed block may go to the unit: every field and tap a finite number and both shaper
    gains non-zero (a silent model gives gains of 0 and filters of NaN, which the CRC and the
    upload check would let through). */
bool isCloneBlockUsable (const CloneBlock& block);

/** The scales the waveshaper fit tries, in order. */
std::vector<float> shaperScaleSteps();

/** Fits a clone block's chain (waveshaper, pre and post FIR, fixed high-pass) to a model's
    rendering of the reference recording. One analyser serves one analysis. */
class CloneAnalyser
{
public:
    static constexpr int bins = 1025;
    static constexpr int fftSize = 2048;
    static constexpr int preFirLength = 128;
    static constexpr int postFirLength = 2048;
    static constexpr int melPoints = 512;

    /** Readies a fresh analyser for the rate: sizes, filters and waveshaper at their defaults,
        both signals unloaded. */
    void prepare (float rate);

    /** Fills the reference signal from a WAV file; false when it is missing, unreadable, at
        another rate or shorter than 70 s. */
    bool loadReferenceWav (const juce::File& file);

    /** The same for the model's output. */
    bool loadOutputWav (const juce::File& file);

    /** Fills the signals directly (each needs at least 70 fs samples). */
    bool setReference (const float* samples, int count);
    bool setOutput (const float* samples, int count);

    /** The sealed block, or none when a signal is missing, the rate has no correction filter,
        or the result is unusable (a silent output, a value that is not a finite number). */
    std::unique_ptr<CloneBlock> buildBlock();

    /** One sample through the oversampled waveshaper. */
    float processModelSample (float x);

    /** Causal convolution of count samples with the taps, cut to count; in may equal out. */
    static void convolve (const float* taps, int length, const float* in, int count, float* out);

    /** The chain over count samples: pre biquad, [pre FIR], oversampled waveshaper, post
        biquad, [post FIR]. in may equal out. */
    void runCloneModel (const float* in, int count, float* out, bool withPreFir, bool withPostFir);

    /** Transfer-function estimate at the analysis rate (see the free estimateResponse). */
    int estimateResponse (const float* x, const float* y, int count, int L, int N, int binCount,
                          float* magnitudeOut, float* frequencyOut) const;

    /** Geometric smoothing below limitHz at the analysis rate. */
    void geometricSmooth (float* magnitude, int n, float limitHz) const;

    /** The latency step: samples from 6 s to the first |y| above 0.01, or 600. */
    static int measureLatency (const float* y, float fs);

    // Chain settings, as the block carries them.
    double preCoefficients[5] {};
    double postCoefficients[5] {};
    float shaperGainPos = 1.0f, shaperGainNeg = 1.0f, shaperSlopePos = 1.0f, shaperSlopeNeg = 1.0f;
    std::vector<float> preFir, postFir;

    /** The post-filter high-pass at the analysis rate. */
    const double* highPass() const { return highPassCoefficients; }

    const CloneAnalysisPlan& plan() const { return sizes; }

    /** Called after each stage of buildBlock with its name (for timing). */
    std::function<void (const char*)> onStage;

    // Stages of buildBlock, public for tests.
    void fitWaveshaper (const float* x, const float* y, int count);
    void measureBaseResponse (const float* x, const float* y, int count, float* base);
    void measureCorrectedResponse (const float* x, const float* y, int count, const float* base,
                                   float* target, float* corrected, float* grid);
    /** Returns the error of each iteration. */
    std::vector<float> refineFilters (const float* x, const float* y, int count, int iterations,
                                      float* target, float* corrected, float* grid);
    void fitOutputFilter (const float* x, const float* y, int count);

private:
    bool load (const juce::File& file, std::vector<float>& buffer, bool& loaded);
    bool fill (const float* samples, int count, std::vector<float>& buffer, bool& loaded);
    void stage (const char* name);

    BiquadState preState, postState;
    HalfBandOversampler oversampler;
    float fs = 0.0f, nyquist = 0.0f, inverseNyquist = 0.0f;
    CloneAnalysisPlan sizes;
    double highPassCoefficients[5] {};
    std::vector<float> melGrid;
    std::vector<float> balance, exponent;
    bool referenceLoaded = false, outputLoaded = false;
    std::vector<float> reference, output;
};

/** Analyses a model's output (outputPath) against the reference recording at the model's rate
    (referencePath) into result (8840 bytes). True with the block in result, after reporting
    (-1, -1) through progress; false, result untouched and nothing reported, otherwise. Only
    44100, 48000 and 96000 Hz are analysed. */
bool analyseClone (const juce::String& referencePath, const juce::String& outputPath, uint8_t* result,
                   float rate, const std::function<void (int, int)>& progress);
