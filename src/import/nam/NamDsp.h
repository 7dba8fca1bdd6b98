#pragma once

#include <Eigen/Dense>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nam
{
/** A model file that cannot be loaded: bad JSON shape, unsupported version, wrong weights. */
class ModelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The expected sample rate of a model whose file names none. */
constexpr double NAM_UNKNOWN_EXPECTED_SAMPLE_RATE = -1.0;

/** Choices made when a model is built; they hold for the model and the models nested in it. */
struct DspLoadOptions
{
    /** Activations named "Tanh" (and the LSTM's gates) use the fast approximations. */
    bool fastTanh = false;
    /** Reset() runs prewarm() unless this is false. */
    bool prewarm = true;
};

class Budget;

/** Channel-by-time sample matrices the models pass between each other. */
using Block = Eigen::Ref<Eigen::MatrixXf>;
using ConstBlock = Eigen::Ref<const Eigen::MatrixXf>;

/** A loaded model: reset it, then process blocks of at most the size given to Reset(). */
class DSP
{
public:
    virtual ~DSP() = default;

    /** The file's sample rate, or NAM_UNKNOWN_EXPECTED_SAMPLE_RATE when it has none. */
    double GetExpectedSampleRate() const { return expectedSampleRate; }
    int NumInputChannels() const { return numInputs; }
    int NumOutputChannels() const { return numOutputs; }
    /** Warnings met while loading (a newer patch version, for example). */
    const std::vector<std::string>& GetLoadWarnings() const { return loadWarnings; }

    /** Allocates the buffers for blocks of up to maxBufferSize frames, clears the convolution
        history and prewarms when prewarm-on-reset is set. Throws std::invalid_argument for a
        block size outside 1 ... kMaxBlockSize, ModelError when the buffers would be too large. */
    void Reset (double sampleRate, int maxBufferSize);
    /** Whether Reset() prewarms. */
    void SetPrewarmOnReset (bool prewarm) { prewarmOnReset = prewarm; }
    /** The prewarm length the model reports. */
    virtual long long GetPrewarmSamples() const = 0;
    /** Runs zeros through the model in whole maximum blocks until the prewarm length is reached.
        Returns false, with the prewarm unfinished, when cancel is set before a block. */
    bool prewarm (const std::atomic<bool>* cancel = nullptr);
    /** Processes numFrames frames of input[channel][frame] into output[channel][frame]; state
        carries over from call to call. Throws std::invalid_argument before Reset() and for more
        frames than the maximum block size. */
    void process (const float* const* input, float* const* output, int numFrames);

    /** The largest block size Reset() accepts. */
    static constexpr int kMaxBlockSize = 1 << 16;

    // Building blocks of nested models; callers use the calls above.
    /** The number of zero samples prewarm() runs at least. */
    virtual long long prewarmLength() const { return GetPrewarmSamples(); }
    /** Allocates and clears the processing state for blocks of up to maxBlock frames. */
    virtual void resetState (int maxBlock, Budget& budget) = 0;
    /** Processes in (inputs x n) into out (outputs x n), n at most the reset block size. */
    virtual void processBlock (const ConstBlock& in, Block out) = 0;

protected:
    DSP (double expectedRate, int inputs, int outputs, const DspLoadOptions& options)
        : expectedSampleRate (expectedRate), numInputs (inputs), numOutputs (outputs),
          prewarmOnReset (options.prewarm)
    {
    }

private:
    void allocate (int maxBlock);

    friend std::unique_ptr<DSP> buildDsp (const nlohmann::json&, const DspLoadOptions&, int, const std::string&);

    double expectedSampleRate;
    int numInputs;
    int numOutputs;
    bool prewarmOnReset;
    int maxBlockSize = 0;
    Eigen::MatrixXf inputBuffer, outputBuffer;
    std::vector<std::string> loadWarnings;
};

/** Builds a model from a parsed ".nam" file. Throws ModelError with a readable message for
    anything the model cannot be built from. */
std::unique_ptr<DSP> get_dsp (const nlohmann::json& config, const DspLoadOptions& options = {});

/** The fast approximation of tanh, in float arithmetic: within 4.4e-4 of tanh, tending to
    +-1.00808 for large |x|. */
inline float fastTanh (float x)
{
    const float ax = x < 0.0f ? -x : x;
    const float x2 = x * x;
    const float inner = x + 0.814642734961073f * x * ax;
    return (x * (2.45550750702956f + 2.45550750702956f * ax + (0.893229853513558f + 0.821226666969744f * ax) * x2))
         / (2.44506634652299f + (2.44506634652299f + x2) * (inner < 0.0f ? -inner : inner));
}

/** The fast logistic sigmoid: 0.5 (fastTanh (x / 2) + 1). */
inline float fastSigmoid (float x)
{
    return 0.5f * (fastTanh (0.5f * x) + 1.0f);
}
} // namespace nam
