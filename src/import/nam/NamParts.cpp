#include "import/nam/NamParts.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace nam
{
void fail (const std::string& message)
{
    throw ModelError (message);
}

std::string keyPath (const std::string& path, const char* key)
{
    return path.empty() ? std::string (key) : path + "." + key;
}

std::string indexPath (const std::string& path, std::size_t index)
{
    return path + "[" + std::to_string (index) + "]";
}

namespace
{
std::string quoted (const std::string& path)
{
    return "\"" + path + "\"";
}
} // namespace

const nlohmann::json* findKey (const nlohmann::json& object, const char* key)
{
    if (! object.is_object())
        return nullptr;
    const auto it = object.find (key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const nlohmann::json& requireKey (const nlohmann::json& object, const char* key, const std::string& path)
{
    if (! object.is_object())
        fail (quoted (path) + " must be an object");
    const auto* value = findKey (object, key);
    if (value == nullptr)
        fail ("missing key " + quoted (keyPath (path, key)));
    return *value;
}

int readInt (const nlohmann::json& value, const std::string& path, int low, int high)
{
    const auto bad = [&] {
        fail (quoted (path) + " must be an integer from " + std::to_string (low) + " to " + std::to_string (high));
    };
    if (value.is_number_integer())
    {
        const auto v = value.is_number_unsigned() ? (long long) std::min<std::uint64_t> (value.get<std::uint64_t>(), (std::uint64_t) high + 1)
                                                  : value.get<long long>();
        if (v < low || v > high)
            bad();
        return (int) v;
    }
    if (value.is_number_float())
    {
        const double v = value.get<double>();
        if (! (v >= low && v <= high) || v != std::floor (v))
            bad();
        return (int) v;
    }
    bad();
    return 0;
}

int intKey (const nlohmann::json& object, const char* key, const std::string& path, int low, int high)
{
    return readInt (requireKey (object, key, path), keyPath (path, key), low, high);
}

int intKeyOr (const nlohmann::json& object, const char* key, const std::string& path, int low, int high, int fallback)
{
    const auto* value = findKey (object, key);
    return value == nullptr ? fallback : readInt (*value, keyPath (path, key), low, high);
}

bool boolKey (const nlohmann::json& object, const char* key, const std::string& path)
{
    const auto& value = requireKey (object, key, path);
    if (! value.is_boolean())
        fail (quoted (keyPath (path, key)) + " must be true or false");
    return value.get<bool>();
}

bool boolKeyOr (const nlohmann::json& object, const char* key, const std::string& path, bool fallback)
{
    return findKey (object, key) == nullptr ? fallback : boolKey (object, key, path);
}

double readNumber (const nlohmann::json& value, const std::string& path)
{
    if (! value.is_number())
        fail (quoted (path) + " must be a number");
    return value.get<double>();
}

float readFloat (const nlohmann::json& value, const std::string& path)
{
    const double v = readNumber (value, path);
    if (! (std::abs (v) <= (double) std::numeric_limits<float>::max()))
        fail (quoted (path) + " is out of the float range");
    return (float) v;
}

float floatKeyOr (const nlohmann::json& object, const char* key, const std::string& path, float fallback)
{
    const auto* value = findKey (object, key);
    return value == nullptr ? fallback : readFloat (*value, keyPath (path, key));
}

const nlohmann::json& objectKey (const nlohmann::json& object, const char* key, const std::string& path)
{
    const auto& value = requireKey (object, key, path);
    if (! value.is_object())
        fail (quoted (keyPath (path, key)) + " must be an object");
    return value;
}

const nlohmann::json& arrayKey (const nlohmann::json& object, const char* key, const std::string& path)
{
    const auto& value = requireKey (object, key, path);
    if (! value.is_array())
        fail (quoted (keyPath (path, key)) + " must be a list");
    return value;
}

std::string stringOf (const nlohmann::json& value, const std::string& path)
{
    if (! value.is_string())
        fail (quoted (path) + " must be a text");
    return value.get<std::string>();
}

void multiply (Block out, const ConstBlock& weights, const ConstBlock& in, bool accumulate)
{
    // Eigen packs depth x columns of the right-hand side; 16384 floats (64 KB) stay well below
    // its limit for stack buffers. Each tap is its own product: packing its columns costs less
    // than stacking the taps into one matrix first.
    const auto depth = std::max<Eigen::Index> (1, in.rows());
    const auto slice = std::max<Eigen::Index> (16, (16384 / depth) / 16 * 16);
    for (Eigen::Index start = 0; start < in.cols(); start += slice)
    {
        const auto count = std::min (slice, in.cols() - start);
        if (accumulate)
            out.middleCols (start, count).noalias() += weights * in.middleCols (start, count);
        else
            out.middleCols (start, count).noalias() = weights * in.middleCols (start, count);
    }
}

void addTo (Block dst, const ConstBlock& src)
{
    if (isContiguous (dst) && (src.outerStride() == src.rows() || src.cols() == 1))
        Span (dst.data(), dst.size()) += Eigen::Map<const Eigen::ArrayXf> (src.data(), src.size());
    else
        dst += src;
}

//==============================================================================
void Budget::take (std::uint64_t count, const std::string& what)
{
    if (count > kMaxFloats || total + count > kMaxFloats)
        fail (what + " needs more memory than a model may use (" + std::to_string (kMaxFloats * sizeof (float) >> 20) + " MB)");
    total += count;
}

//==============================================================================
WeightReader::WeightReader (const nlohmann::json& weights, const std::string& path)
{
    if (! weights.is_array())
        fail (quoted (path) + " must be a list of numbers");
    values.reserve (weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        values.push_back (readFloat (weights[i], indexPath (path, i)));
}

void WeightReader::require (std::uint64_t count, const std::string& what) const
{
    if (count > remaining())
        fail ("Weight mismatch: too few weights (" + what + " needs " + std::to_string (count) + ", "
              + std::to_string (remaining()) + " left of " + std::to_string (values.size()) + ")");
}

void WeightReader::finish (const std::string& architecture) const
{
    if (remaining() != 0)
        fail ("Weight mismatch: " + std::to_string (remaining()) + " weights left over after the " + architecture
              + " model took " + std::to_string (position) + " of " + std::to_string (values.size()));
}

//==============================================================================
namespace
{
void checkGroups (int inputs, int outputs, int groups, const std::string& what)
{
    if (groups < 1 || inputs % groups != 0 || outputs % groups != 0)
        fail (what + ": groups (" + std::to_string (groups) + ") must divide the input (" + std::to_string (inputs)
              + ") and output (" + std::to_string (outputs) + ") channels");
}
} // namespace

void Dense::load (BuildContext& context, int inputs, int outputs, bool withBias, int groups, const std::string& what)
{
    checkGroups (inputs, outputs, groups, what);
    const int inPer = inputs / groups, outPer = outputs / groups;
    context.weights.require ((std::uint64_t) outputs * inPer + (withBias ? outputs : 0), what);
    context.budget.take ((std::uint64_t) outputs * inputs + outputs, what);
    weights = Eigen::MatrixXf::Zero (outputs, inputs);
    for (int g = 0; g < groups; ++g)
        for (int o = 0; o < outPer; ++o)
            for (int i = 0; i < inPer; ++i)
                weights (g * outPer + o, g * inPer + i) = context.weights.next();
    hasBias = withBias;
    bias = Eigen::VectorXf::Zero (outputs);
    if (withBias)
        for (int o = 0; o < outputs; ++o)
            bias (o) = context.weights.next();
}

Dense Dense::rows (int begin, int count) const
{
    Dense part;
    part.weights = weights.middleRows (begin, count);
    part.bias = bias.segment (begin, count);
    part.hasBias = hasBias;
    return part;
}

void Dense::apply (const ConstBlock& in, Block out) const
{
    multiply (out, weights, in, false);
    if (hasBias)
        out.colwise() += bias;
}

void Dense::accumulate (const ConstBlock& in, Block out) const
{
    multiply (out, weights, in, true);
    if (hasBias)
        out.colwise() += bias;
}

//==============================================================================
void CausalConv::load (BuildContext& context, int numInputs, int outputs, int kernelSize, int dilationSize, bool withBias,
                       int groups, const std::string& what)
{
    checkGroups (numInputs, outputs, groups, what);
    if (kernelSize < 1 || kernelSize > kMaxKernelSize || dilationSize < 1 || dilationSize > kMaxDilation)
        fail (what + ": kernel size and dilation out of range");
    inputs = numInputs;
    kernel = kernelSize;
    dilation = dilationSize;
    hasBias = withBias;
    const int inPer = inputs / groups, outPer = outputs / groups;
    context.weights.require ((std::uint64_t) outputs * inPer * kernel + (withBias ? outputs : 0), what);
    context.budget.take ((std::uint64_t) outputs * inputs * kernel + outputs, what);
    taps = Eigen::MatrixXf::Zero (outputs, (Eigen::Index) kernel * inputs);
    for (int g = 0; g < groups; ++g)
        for (int o = 0; o < outPer; ++o)
            for (int i = 0; i < inPer; ++i)
                for (int k = 0; k < kernel; ++k)
                    taps (g * outPer + o, (Eigen::Index) k * inputs + g * inPer + i) = context.weights.next();
    bias = Eigen::VectorXf::Zero (outputs);
    if (withBias)
        for (int o = 0; o < outputs; ++o)
            bias (o) = context.weights.next();
}

void CausalConv::appendInput (const Eigen::MatrixXf& weights)
{
    Eigen::MatrixXf joined (taps.rows(), taps.cols() + weights.cols());
    joined << taps, weights;
    taps.swap (joined);
    extraRows += (int) weights.cols();
}

void CausalConv::resetState (int maxBlock, Budget& budget)
{
    if (kernel == 1)
        return;
    // Room for several blocks past the history, so that it is moved back only now and then.
    const auto back = lookback();
    const auto room = std::max<long long> (4LL * maxBlock, back);
    budget.take ((std::uint64_t) inputs * (std::uint64_t) (back + room), "the convolution history");
    history.setZero (inputs, (Eigen::Index) (back + room));
    position = (Eigen::Index) back;
}

void CausalConv::apply (const ConstBlock& in, Block out, const ConstBlock* extra)
{
    const auto n = in.cols();
    if (kernel == 1)
    {
        multiply (out, taps, in, false);
        if (hasBias)
            out.colwise() += bias;
        return;
    }
    const auto back = (Eigen::Index) lookback();
    if (position + n > history.cols())
    {
        // Move the last `back` columns to the front; the ranges may overlap.
        std::memmove (history.data(), history.data() + (position - back) * inputs, sizeof (float) * (std::size_t) (back * inputs));
        position = back;
    }
    history.middleCols (position, n) = in;
    const auto own = (Eigen::Index) kernel * inputs;
    if (hasBias)
        out.colwise() = bias;
    else
        out.setZero();
    for (int k = 0; k < kernel; ++k)
    {
        const auto offset = (Eigen::Index) dilation * (kernel - 1 - k);
        multiply (out, taps.middleCols ((Eigen::Index) k * inputs, inputs), history.middleCols (position - offset, n), true);
    }
    if (extraRows > 0)
        multiply (out, taps.middleCols (own, extraRows), *extra, true);
    position += n;
}
} // namespace nam
