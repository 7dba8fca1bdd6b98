#pragma once

// The parts the model classes are built from: reading the config and the weights, activations,
// 1x1 and dilated causal convolutions.
#include "import/nam/NamDsp.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nam
{
// Bounds on what a file may ask for, so that a broken file meets an error before an allocation.
constexpr int kMaxChannels = 4096;
constexpr int kMaxKernelSize = 4096;
constexpr int kMaxDilation = 1 << 20;
constexpr int kMaxLayers = 4096;
constexpr int kMaxNesting = 8;
/** Floats of weights and processing state one model may hold (256 MB). */
constexpr std::uint64_t kMaxFloats = std::uint64_t (1) << 26;
/** The prewarm length an LSTM's rate may give; with what nested WaveNets add it stays a long long. */
constexpr long long kMaxPrewarmSamples = 1LL << 62;

[[noreturn]] void fail (const std::string& message);

// Config access: each throws ModelError naming the key's path when the value is missing or
// of the wrong kind. A key whose value is null counts as absent.
const nlohmann::json* findKey (const nlohmann::json& object, const char* key);
const nlohmann::json& requireKey (const nlohmann::json& object, const char* key, const std::string& path);
int readInt (const nlohmann::json& value, const std::string& path, int low, int high);
int intKey (const nlohmann::json& object, const char* key, const std::string& path, int low, int high);
int intKeyOr (const nlohmann::json& object, const char* key, const std::string& path, int low, int high, int fallback);
bool boolKey (const nlohmann::json& object, const char* key, const std::string& path);
bool boolKeyOr (const nlohmann::json& object, const char* key, const std::string& path, bool fallback);
double readNumber (const nlohmann::json& value, const std::string& path);
/** A number that must fit a float (a weight, a slope). */
float readFloat (const nlohmann::json& value, const std::string& path);
float floatKeyOr (const nlohmann::json& object, const char* key, const std::string& path, float fallback);
const nlohmann::json& objectKey (const nlohmann::json& object, const char* key, const std::string& path);
const nlohmann::json& arrayKey (const nlohmann::json& object, const char* key, const std::string& path);
std::string stringOf (const nlohmann::json& value, const std::string& path);
std::string keyPath (const std::string& path, const char* key);
std::string indexPath (const std::string& path, std::size_t index);

/** Counts floats held by one model against kMaxFloats. */
class Budget
{
public:
    /** Adds count floats for what, throwing ModelError past the bound. */
    void take (std::uint64_t count, const std::string& what);
    std::uint64_t used() const { return total; }

private:
    std::uint64_t total = 0;
};

/** The flat weight list, read front to back with a check before every read. */
class WeightReader
{
public:
    WeightReader (const nlohmann::json& weights, const std::string& path);
    /** Throws unless count more weights remain for what. */
    void require (std::uint64_t count, const std::string& what) const;
    float next() { return values[position++]; }
    std::size_t remaining() const { return values.size() - position; }
    /** Throws when weights are left over. */
    void finish (const std::string& architecture) const;

private:
    std::vector<float> values;
    std::size_t position = 0;
};

/** What every part is built with. */
struct BuildContext
{
    const DspLoadOptions& options;
    WeightReader& weights;
    Budget& budget;
};

using Span = Eigen::Map<Eigen::ArrayXf>;

/** fastTanh() over an array, in place, with the same operations in the same order. */
template <typename Values>
void fastTanhInPlace (Values&& v)
{
    v = v * (2.45550750702956f + 2.45550750702956f * v.abs() + (0.893229853513558f + 0.821226666969744f * v.abs()) * v.square())
      / (2.44506634652299f + (2.44506634652299f + v.square()) * (v + 0.814642734961073f * v * v.abs()).abs());
}

/** Whether a block's columns follow each other in memory, so that it can be treated as one span. */
inline bool isContiguous (const Block& x)
{
    return x.outerStride() == x.rows() || x.cols() == 1;
}

/** Calls f with the block as spans: one for a contiguous block, else one per column. */
template <typename Function>
void forEachSpan (Block x, Function&& f)
{
    if (isContiguous (x))
        f (Span (x.data(), x.size()));
    else
        for (Eigen::Index c = 0; c < x.cols(); ++c)
            f (Span (x.col (c).data(), x.rows()));
}

/** One product term of multiplyAdd(): a rows x depth weight matrix (column-major) times depth
    rows of an input whose columns are inputStride floats apart; depth 0 means a diagonal of rows
    weights times rows input rows. */
struct MacTerm
{
    const float* weights;
    int depth;
    const float* input;
    Eigen::Index inputStride;
};

/** out = (out if accumulate, else nothing) + bias + the sum of the terms, over n columns of rows
    floats that lie outStride apart; bias may be null. Small row counts take one pass over the
    columns with the terms in registers; others take Eigen's products. */
void multiplyAdd (float* out, Eigen::Index outStride, int rows, Eigen::Index n, const float* bias, bool accumulate, const MacTerm* terms,
                  int count);

/** FiLM over n columns of rows floats: out = in * (S c + s) + (T c + t), with the scale map S
    (rows x depth, column-major) and bias s, the shift map T and bias t (both null for none) and c
    the depth condition rows of each column. out may be in. False, doing nothing, for a row count
    it has no fixed form for. */
bool filmApply (const float* in, Eigen::Index inStride, float* out, Eigen::Index outStride, int rows, Eigen::Index n, const float* scaleWeights,
                const float* scaleBias, const float* shiftWeights, const float* shiftBias, int depth, const float* condition,
                Eigen::Index conditionStride);

/** The weights of a grouped map with one or more taps, laid out for multiplyAdd(): one part per
    group (a single part without groups, a diagonal for one input per output). */
struct GroupedTaps
{
    struct Part
    {
        int outRow = 0, rows = 0, inRow = 0, depth = 0; // depth 0: diagonal
        std::vector<float> weights;                     // tap after tap, each rows x depth (rows when diagonal)
        const float* tap (int k) const { return weights.data() + (std::size_t) k * (std::size_t) rows * (std::size_t) std::max (depth, 1); }
    };

    /** From full (outputs x taps * inputs, tap k in columns k * inputs ...), block-diagonal in
        groups of outPer rows and inputs / groups columns; row 0 of full is row firstRow of the
        group pattern (for a slice of rows). */
    void build (const Eigen::MatrixXf& full, int taps, int inputs, int groups, int outPer, int firstRow);

    std::vector<Part> parts;
};

/** dst += src, as one span when both are contiguous. */
void addTo (Block dst, const ConstBlock& src);

/** An elementwise (or per-channel) function applied in place. */
class Activation
{
public:
    virtual ~Activation() = default;
    virtual void apply (Block x) const
    {
        forEachSpan (x, [this] (Span span) { applySpan (span); });
    }

protected:
    virtual void applySpan (Span) const {}
};

/** The activation of a spec (a name or an object with type and parameters) for blocks of the
    given number of rows. */
std::unique_ptr<Activation> makeActivation (const nlohmann::json& spec, const std::string& path, bool fastTanh, int rows);

/** A 1x1 convolution: out = W * in (+ bias), W block-diagonal by groups. */
class Dense
{
public:
    void load (BuildContext& context, int inputs, int outputs, bool bias, int groups, const std::string& what);
    /** out = W * in (+ bias), out is outputs x n. */
    void apply (const ConstBlock& in, Block out) const;
    /** out += W * in (+ bias). */
    void accumulate (const ConstBlock& in, Block out) const;
    int outputs() const { return (int) weights.rows(); }
    /** The map of output rows begin ... begin + count - 1 alone. */
    Dense rows (int begin, int count) const;
    const Eigen::MatrixXf& matrix() const { return weights; }
    const Eigen::VectorXf& biases() const { return bias; }
    bool grouped() const { return groups > 1; }

private:
    void run (const ConstBlock& in, Block out, bool accumulate) const;

    Eigen::MatrixXf weights; // the whole map, zero outside the groups
    Eigen::VectorXf bias;
    bool hasBias = false;
    int groups = 1, outPer = 0, firstRow = 0;
    GroupedTaps parts;
};

/** A causal convolution with kernel K and dilation d: tap k multiplies x[t - d (K - 1 - k)].
    It keeps its own input history. */
class CausalConv
{
public:
    void load (BuildContext& context, int inputs, int outputs, int kernel, int dilation, bool bias, int groups, const std::string& what);
    /** Adds a 1x1 map (outputs x rows, no bias) of a second input to the output: apply() then
        takes that input as extra. Only for kernels above 1. */
    void appendInput (const Eigen::MatrixXf& weights);
    bool takesExtraInput() const { return extraRows > 0; }
    void resetState (int maxBlock, Budget& budget);
    /** out = conv (in) (+ the appended map of *extra), pushing in onto the history. */
    void apply (const ConstBlock& in, Block out, const ConstBlock* extra = nullptr);
    /** The samples it looks back: d (K - 1). */
    long long lookback() const { return (long long) dilation * (kernel - 1); }
    int outputs() const { return (int) bias.size(); }

private:
    int inputs = 0, kernel = 1, dilation = 1, extraRows = 0;
    bool hasBias = false;
    GroupedTaps grouped, appended;
    std::vector<MacTerm> terms;
    Eigen::VectorXf bias;
    Eigen::MatrixXf history; // inputs x (lookback + room)
    Eigen::Index position = 0;
};

/** Builds a model from its JSON object; path names the object in messages ("" at top level). */
std::unique_ptr<DSP> buildDsp (const nlohmann::json& object, const DspLoadOptions& options, int depth, const std::string& path);

// The architectures: each reads its config (at path) and its weights and returns the model.
std::unique_ptr<DSP> makeLinear (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate);
std::unique_ptr<DSP> makeConvNet (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate);
std::unique_ptr<DSP> makeLstm (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate);
std::unique_ptr<DSP> makeWaveNet (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate, int depth);
std::unique_ptr<DSP> makeSlimmableContainer (const nlohmann::json& config, const std::string& path, const DspLoadOptions& options,
                                             double rate, int depth);
} // namespace nam
