/*
 * Implements the lifecycle every NAM architecture shares, and the loader that builds one from the
 * model's JSON. Reset checks the block size and calls allocate, which charges a Budget and sizes
 * the architecture's state and the input and output buffers. process then copies the caller's
 * channels into inputBuffer, runs processBlock on the first numFrames columns and copies
 * outputBuffer back. process refuses a model that was never allocated, while prewarm allocates
 * 4096 frames itself. buildDsp checks the version and dispatches on "architecture" to a factory.
 */
#include "import/nam/NamParts.h"

#include <cmath>
#include <limits>

namespace nam
{
void DSP::allocate (int maxBlock)
{
    // Cleared first so that, if a later step throws, the model still reads as unallocated and
    // process refuses it.
    maxBlockSize = 0;
    Budget budget;
    // Counts samples, not bytes: one input and one output at 4096 frames take 8192.
    budget.take ((std::uint64_t) (numInputs + numOutputs) * (std::uint64_t) maxBlock, "the model's input and output blocks");
    resetState (maxBlock, budget);
    inputBuffer.setZero (numInputs, maxBlock);
    outputBuffer.setZero (numOutputs, maxBlock);
    maxBlockSize = maxBlock;
}

void DSP::Reset (double /*sampleRate: not used for processing*/, int maxBufferSize)
{
    if (maxBufferSize < 1 || maxBufferSize > kMaxBlockSize)
        throw std::invalid_argument ("maximum block size " + std::to_string (maxBufferSize) + " is outside 1 to "
                                     + std::to_string (kMaxBlockSize));
    allocate (maxBufferSize);
    if (prewarmOnReset)
        prewarm();
}

bool DSP::prewarm (const std::atomic<bool>* cancel)
{
    if (maxBlockSize == 0)
        allocate (4096);
    const long long samples = prewarmLength();
    if (samples <= 0)
        return true;
    inputBuffer.setZero();
    // Steps in whole blocks, so the length is rounded up: 10000 samples at a block of 4096 run
    // three blocks, 12288 samples. cancel is checked before each block, and a stop returns false.
    for (long long done = 0; done < samples; done += maxBlockSize)
    {
        if (cancel != nullptr && cancel->load())
            return false;
        processBlock (inputBuffer, outputBuffer);
    }
    return true;
}

void DSP::process (const float* const* input, float* const* output, int numFrames)
{
    if (maxBlockSize == 0)
        throw std::invalid_argument ("the model is processed before it was reset");
    if (numFrames < 0 || numFrames > maxBlockSize)
        throw std::invalid_argument ("a block of " + std::to_string (numFrames) + " frames is larger than the maximum block size "
                                     + std::to_string (maxBlockSize) + " given to the reset");
    // Zero frames return before the pointer check, so null channel arrays are accepted in that
    // case.
    if (numFrames == 0)
        return;
    if (input == nullptr || output == nullptr)
        throw std::invalid_argument ("no channel pointers given to the model");
    for (int c = 0; c < numInputs; ++c)
        for (int i = 0; i < numFrames; ++i)
            inputBuffer (c, i) = input[c][i];
    // The leftCols views keep processing inside the buffers sized by the reset, with no allocation
    // per call.
    processBlock (inputBuffer.leftCols (numFrames), outputBuffer.leftCols (numFrames));
    for (int c = 0; c < numOutputs; ++c)
        for (int i = 0; i < numFrames; ++i)
            output[c][i] = outputBuffer (c, i);
}

//==============================================================================
namespace
{
/** Checks the format version, returning a warning for a newer patch or throwing. */
std::string checkVersion (const std::string& version)
{
    long long parts[3] = {};
    int part = 0;
    std::size_t digits = 0;
    bool wellFormed = ! version.empty();
    for (const char ch : version)
    {
        if (ch >= '0' && ch <= '9')
        {
            // Each part is capped at 1000000 so a long run of digits cannot overflow.
            parts[part] = std::min (parts[part] * 10 + (ch - '0'), 1000000LL);
            ++digits;
        }
        else if (ch == '.' && digits > 0 && part < 2)
        {
            ++part;
            digits = 0;
        }
        else
            wellFormed = false;
    }
    // Exactly three non-empty digit groups are needed: "0.5.", "0..5" and "0.5" all fail here.
    if (! wellFormed || part != 2 || digits == 0)
        fail ("Model config version \"" + version + "\" is not of the form MAJOR.MINOR.PATCH.");
    const long long major = parts[0], minor = parts[1], patch = parts[2];
    // Accepted versions run from 0.5.0 to 0.7.x. For example, "0.8.0" and "1.0.0" fail, "0.6.12"
    // passes, and "0.7.3" loads with the warning below.
    if (major > 0 || minor > 7)
        fail ("Model config is an unsupported version " + version + ".");
    if (minor < 5)
        fail ("Model config version " + version + " is older than the oldest supported version 0.5.0.");
    if (minor == 7 && patch > 0)
        return "Model config is a partially-supported version " + version + " (newer than 0.7.0 in its patch number); loading continues.";
    return {};
}
} // namespace

std::unique_ptr<DSP> buildDsp (const nlohmann::json& object, const DspLoadOptions& options, int depth, const std::string& path)
{
    if (depth > kMaxNesting)
        fail ("models are nested deeper than " + std::to_string (kMaxNesting) + " levels");
    if (! object.is_object())
        fail (path.empty() ? std::string ("the model file is not a JSON object") : "\"" + path + "\" must be a model object");

    // All four keys are required before the architecture is looked at, so even a
    // SlimmableContainer needs a "weights" array.
    const auto& versionValue = requireKey (object, "version", path);
    const auto& architectureValue = requireKey (object, "architecture", path);
    const auto& config = objectKey (object, "config", path);
    const auto& weights = arrayKey (object, "weights", path);

    const auto warning = checkVersion (stringOf (versionValue, keyPath (path, "version")));
    const auto architecture = stringOf (architectureValue, keyPath (path, "architecture"));

    // A model without "sample_rate" keeps this constant as its rate.
    double rate = NAM_UNKNOWN_EXPECTED_SAMPLE_RATE;
    if (const auto* value = findKey (object, "sample_rate"))
        rate = readFloat (*value, keyPath (path, "sample_rate"));

    const auto configPath = keyPath (path, "config");
    std::unique_ptr<DSP> dsp;
    if (architecture == "SlimmableContainer")
        dsp = makeSlimmableContainer (config, configPath, options, rate, depth);
    else
    {
        // Each non-container model gets its own weight reader and Budget. finish runs only after
        // the factory has made all its reads.
        WeightReader reader (weights, keyPath (path, "weights"));
        Budget budget;
        BuildContext context { options, reader, budget };
        if (architecture == "WaveNet")
            dsp = makeWaveNet (config, configPath, context, rate, depth);
        else if (architecture == "LSTM")
            dsp = makeLstm (config, configPath, context, rate);
        else if (architecture == "ConvNet")
            dsp = makeConvNet (config, configPath, context, rate);
        else if (architecture == "Linear")
            dsp = makeLinear (config, configPath, context, rate);
        else
            fail ("No config parser registered for architecture: " + architecture);
        reader.finish (architecture);
    }
    // The version warning goes only on the DSP this call returns.
    if (! warning.empty())
        dsp->loadWarnings.push_back (warning);
    return dsp;
}

std::unique_ptr<DSP> get_dsp (const nlohmann::json& config, const DspLoadOptions& options)
{
    // Depth 0 and an empty path mark the model file's own top object.
    return buildDsp (config, options, 0, {});
}
} // namespace nam
