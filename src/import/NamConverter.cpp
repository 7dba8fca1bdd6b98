/*
 * Runs a neural amp model over an audio file and hands the result to the clone analysis.
 * namConverterCloData calls getNamOutput, which loads and checks the model: one channel each way,
 * a rate of 44100, 48000 or 96000 Hz, and a bounded prewarm. It then resamples the input when the
 * model rate differs from 44100, prewarms, processes 1024-sample blocks scaled by a fixed gain,
 * and writes the output file. It returns the model rate, -1 on failure or -2 on cancel. On a
 * positive rate, the input resampled to that rate is analysed against the output.
 */
#include "import/NamConverter.h"

#include "import/CloneAnalyser.h"
#include "import/WavConvert.h"
#include "import/nam/NamDsp.h"
#include "platform/DebugLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

namespace
{
// Block length given to Reset and the most samples per process call; progress is counted in these
// blocks.
constexpr int blockSize = 1024;
// Each model output sample is multiplied by this before the finiteness check and the peak, so a
// model output of 1.0 is written as 0.31.
constexpr float outputGain = 0.31f;
/** Real model files are a few megabytes; larger ones are refused before they are parsed. */
constexpr juce::int64 maxModelFileBytes = 64 * 1024 * 1024;
/** Real models prewarm well under a second; longer prewarms are refused. */
constexpr double maxPrewarmSeconds = 10.0;

void log (const juce::String& line)
{
    DebugLogger::getInstance().info (line);
}

// Lets unique_ptr release a SampleArray through freeSampleArray.
struct SampleArrayDeleter
{
    void operator() (SampleArray* array) const { freeSampleArray (array); }
};
using SampleArrayPtr = std::unique_ptr<SampleArray, SampleArrayDeleter>;

/** The model file built with the fast tanh and without prewarm on reset, or null after
    logging why. */
std::unique_ptr<nam::DSP> loadModel (const std::string& namPath)
{
    // Any exception from reading, JSON parsing or get_dsp is caught below, logged and turned into
    // a null return.
    try
    {
        const juce::String pathText (juce::CharPointer_UTF8 (namPath.c_str()));
        // A relative path resolves against the current working directory; an absolute path is used
        // as it is.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (pathText);
        // Refused before anything is read (a missing file has size 0).
        if (file.getSize() > maxModelFileBytes)
        {
            log ("[NAM] ERROR nam file is too large: " + juce::String (file.getSize()) + " bytes");
            return nullptr;
        }
        if (pathText.isEmpty() || ! file.existsAsFile())
        {
            log ("[NAM] ERROR nam file not found: " + pathText);
            return nullptr;
        }
        const auto text = file.loadFileAsString();
        if (text.isEmpty())
        {
            log ("[NAM] ERROR nam file is empty");
            return nullptr;
        }
        nam::DspLoadOptions options;
        options.fastTanh = true;
        // The prewarm is left to getNamOutput, which runs it after Reset so the cancel flag can
        // stop it.
        options.prewarm = false;
        auto model = nam::get_dsp (nlohmann::json::parse (text.toStdString()), options);
        if (model == nullptr)
            log ("[NAM] ERROR get_dsp returned null");
        return model;
    }
    catch (const std::exception& e)
    {
        log ("[NAM] ERROR get_dsp failed: " + juce::String (e.what()));
    }
    catch (...)
    {
        log ("[NAM] ERROR get_dsp failed: unknown exception");
    }
    return nullptr;
}
} // namespace

// Whole numbers below 1e15 are written without a decimal point, so 48000.0 becomes 48000; anything
// else, including NaN and infinities, uses six significant digits, so 0.5 stays 0.5.
juce::String namNumberText (double value)
{
    if (std::isfinite (value) && value == std::floor (value) && std::abs (value) < 1e15)
        return juce::String ((juce::int64) value);
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", value);
    return juce::String (text);
}

// The comparisons are exact, and each rate is exactly representable: a model reporting 44100
// passes, while 44099.5 does not.
bool isSupportedNamRate (float rate)
{
    return rate == 44100.0f || rate == 48000.0f || rate == 96000.0f;
}

// Returns the model rate once the output is written, -1 on any failure and -2 on cancel. A cancel
// set after the last block still returns the rate but skips the write.
double getNamOutput (const std::string& namPath, const juce::String& inputPathIn, const juce::String& outputPath,
                     const NamProgress& progress, const std::atomic<bool>* cancel)
{
    log ("[NAM] ========== getNamOutput start ==========");
    log ("[NAM] namFile: " + juce::String (juce::CharPointer_UTF8 (namPath.c_str())));
    log ("[NAM] inputFile: " + inputPathIn);
    log ("[NAM] outputFile: " + outputPath);

    auto model = loadModel (namPath);
    if (model == nullptr)
        return -1.0;

    float rate = (float) model->GetExpectedSampleRate();
    log ("[NAM] model sampleRate: " + namNumberText (rate) + " in_channels=" + juce::String (model->NumInputChannels())
         + " out_channels=" + juce::String (model->NumOutputChannels()));
    // The run hands the model one channel each way.
    if (model->NumInputChannels() != 1 || model->NumOutputChannels() != 1)
    {
        log ("[NAM] ERROR unsupported channels: in_channels=" + juce::String (model->NumInputChannels())
             + " out_channels=" + juce::String (model->NumOutputChannels()));
        return -1.0;
    }
    // A model that reports no positive rate is run at 48000 Hz, which then passes the rate check.
    if (rate <= 0.0f)
    {
        log ("[NAM] WARN sampleRate<=0, using 48000");
        rate = 48000.0f;
    }
    // The rate sizes the resampled reference and every buffer of the analysis, and only these
    // rates have an analysis: anything else is refused before any of it is allocated.
    if (! isSupportedNamRate (rate))
    {
        log ("[NAM] ERROR unsupported sampleRate: " + namNumberText (rate));
        return -1.0;
    }
    // prewarmLength is in samples, so at 48000 Hz the limit is 480000 samples.
    if ((double) model->prewarmLength() > maxPrewarmSeconds * rate)
    {
        log ("[NAM] ERROR prewarm too long: " + namNumberText ((double) model->prewarmLength()) + " samples at "
             + namNumberText (rate));
        return -1.0;
    }

    auto inputPath = inputPathIn;
    // The input is resampled only when the model rate is not 44100 Hz. If the resampled path comes
    // back empty, nothing is read and the empty-input error follows.
    if (rate != 44100.0f)
    {
        log ("[NAM] converting input sampleRate to " + namNumberText (rate));
        inputPath = resampleWavToRate (inputPath, rate);
    }

    try
    {
        // The model is sized for 1024-sample blocks, which matches the process calls below; Reset
        // must come before prewarm and processing.
        model->Reset (rate, blockSize);
    }
    catch (const std::exception& e)
    {
        log ("[NAM] ERROR get_dsp failed: " + juce::String (e.what()));
        return -1.0;
    }

    AudioReadResult read;
    if (inputPath.isNotEmpty())
        read = audioread (juce::File::getCurrentWorkingDirectory().getChildFile (inputPath).getFullPathName());
    // Owns the read samples, so every early return below frees them.
    const SampleArrayPtr input (read.samples);
    const int n = input != nullptr ? input->count : -1;
    log ("[NAM] audioread: fs=" + namNumberText (read.sampleRate) + " samples=" + juce::String (n));
    if (input == nullptr || n <= 0)
    {
        log ("[NAM] ERROR inputData is empty or null");
        return -1.0;
    }

    const SampleArrayPtr output (makeSampleArray (n));
    float peakIn = 0.0f;
    // Only the first 1000 samples feed the logged input peak.
    for (int i = 0; i < std::min (n, 1000); ++i)
        peakIn = std::max (peakIn, std::abs (input->samples[i]));
    log ("[NAM] input peak (first 1000): " + namNumberText (peakIn));

    // The reset's prewarm, here where the cancel flag can end it between its blocks.
    try
    {
        // A false return means the cancel flag ended the prewarm, which is reported as a cancel
        // rather than a failure.
        if (! model->prewarm (cancel))
        {
            log ("[NAM] cancelled");
            return -2.0;
        }
    }
    catch (const std::exception& e)
    {
        log ("[NAM] ERROR get_dsp failed: " + juce::String (e.what()));
        return -1.0;
    }

    std::array<float, blockSize> inBlock {}, outBlock {};
    float peakOut = 0.0f;
    for (int start = 0; start < n; start += blockSize)
    {
        // Cancel is polled before each block, so at most one block runs after the flag is set.
        if (cancel != nullptr && cancel->load())
        {
            log ("[NAM] cancelled");
            return -2.0;
        }
        // The last block may be short: for n = 2500 the blocks are 1024, 1024 and 452 samples.
        const int count = std::min (start + blockSize, n) - start;
        std::copy (input->samples + start, input->samples + start + count, inBlock.begin());
        try
        {
            const float* in = inBlock.data();
            float* out = outBlock.data();
            model->process (&in, &out, count);
        }
        catch (const std::exception& e)
        {
            log ("[NAM] ERROR process failed at frame " + juce::String (start) + ": " + juce::String (e.what()));
            return -1.0;
        }
        for (int i = 0; i < count; ++i)
        {
            // A single non-finite sample fails the whole run, and no output file is written.
            const float y = outBlock[(size_t) i] * outputGain;
            if (! std::isfinite (y))
            {
                log ("[NAM] ERROR output is not finite at frame " + juce::String (start + i));
                return -1.0;
            }
            output->samples[start + i] = y;
            peakOut = std::max (peakOut, std::abs (y));
        }
        // The call passes the index of the finished block and n / 1024 rounded down; for n = 2500
        // the last call is (2, 2).
        if (progress)
            progress (start / blockSize, n / blockSize);
    }

    log ("[NAM] output peak: " + namNumberText (peakOut));
    if (peakOut < 1e-10f)
        log ("[NAM] WARN output is silent (all zeros)");
    // A cancel that arrives during the final block still skips the write, even though the rate is
    // returned.
    if (cancel == nullptr || ! cancel->load())
    {
        audiowrite (outputPath, output.get(), read.sampleRate);
        log ("[NAM] audiowrite done: " + outputPath);
    }
    log ("[NAM] ========== getNamOutput end ==========");
    return rate;
}

// Returns false when getNamOutput fails or is cancelled (-1 or -2). It returns true with result
// untouched when cancel is set after a finished run; otherwise it returns the analysis's result.
bool namConverterCloData (const juce::String& inputPath, const juce::String& outputPath, const std::string& namPath,
                          uint8_t* result, const NamProgress& progress, const std::atomic<bool>* cancel)
{
    const double rate = getNamOutput (namPath, inputPath, outputPath, progress, cancel);
    if (rate <= 0.0)
    {
        log ("[NAM] namConverterCloData abort: fs=" + namNumberText (rate));
        return false;
    }
    if (cancel != nullptr && cancel->load())
        return true;
    // The reference is the original input resampled to the model rate, so it matches the output's
    // rate for the analysis.
    const auto reference = resampleWavToRate (inputPath, rate);
    return analyseClone (reference, outputPath, result, (float) rate, progress);
}
