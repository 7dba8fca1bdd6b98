/*
 * Provides the JSON readers, weight stream, memory budget and multiply-accumulate kernels that the
 * model builders share. The readers turn a missing, null or wrongly typed value into a ModelError
 * whose message names the key's dotted path, built by keyPath and indexPath. WeightReader converts
 * the whole weights list to floats up front; loaders call require() before reading, and
 * Budget::take charges each allocation against kMaxFloats. Dense and CausalConv keep their weights
 * in GroupedTaps parts, and at run time each part becomes MacTerm inputs to multiplyAdd, which
 * uses a fixed-row kernel for common row counts and Eigen's products otherwise.
 */
#include "import/nam/NamParts.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace nam
{
// Every reader reports through this, so each load error is a ModelError.
void fail (const std::string& message)
{
    throw ModelError (message);
}

// keyPath("", "bias") gives "bias" and keyPath("layers[0]", "bias") gives "layers[0].bias".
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

// Null counts as absent, so an optional key given as null takes its fallback and a required one
// fails as missing. A non-object gives nullptr rather than throwing.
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
        // Unsigned values are clamped to high + 1 before the signed conversion, so a huge value
        // such as 2^64 - 1 fails the range check instead of wrapping to a negative number.
        const auto v = value.is_number_unsigned() ? (long long) std::min<std::uint64_t> (value.get<std::uint64_t>(), (std::uint64_t) high + 1)
                                                  : value.get<long long>();
        if (v < low || v > high)
            bad();
        return (int) v;
    }
    if (value.is_number_float())
    {
        const double v = value.get<double>();
        // Floats are accepted only when whole and in range: 3.0 gives 3 and 2.5 fails. The negated
        // comparison also rejects NaN.
        if (! (v >= low && v <= high) || v != std::floor (v))
            bad();
        return (int) v;
    }
    // Strings, booleans and every other type fail here. The return below is not reached, because
    // fail throws.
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
    // Absent or null gives the fallback, while a present value must still be in range.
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
    // Rejects values beyond float's largest finite value, and NaN, so that the cast cannot produce
    // an infinity.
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

namespace
{
using Index = Eigen::Index;

/** multiplyAdd for a row count known at compile time: `columns` output columns at a time are
    kept in registers while every term is added. */
template <int rows>
void multiplyAddFixed (float* out, Index outStride, Index n, const float* bias, bool accumulate, const MacTerm* terms, int count)
{
    using Column = Eigen::Matrix<float, rows, 1>;
    using In = Eigen::Map<const Column>;
    using Out = Eigen::Map<Column>;
    // Runs four columns of sums at a time for up to 8 rows and two for more rows. With n 10 and
    // rows 8, columns 0 to 3 and 4 to 7 go through the main loop and 8 and 9 through the tail.
    constexpr int columns = rows <= 8 ? 4 : 2;
    // The bias is the starting value of every column, and zero when bias is null.
    const Column start = bias != nullptr ? Column (In (bias)) : Column (Column::Zero());

    const auto addTerms = [&] (Column* sums, Index t, int width) {
        for (int c = 0; c < count; ++c)
        {
            const auto& term = terms[c];
            const float* x = term.input + t * term.inputStride;
            // Depth 0 is a diagonal term: each output row multiplies only its own input row, with
            // one weight per row.
            if (term.depth == 0)
            {
                const In w (term.weights);
                for (int j = 0; j < width; ++j)
                    sums[j] += w.cwiseProduct (In (x + j * term.inputStride));
                continue;
            }
            // Otherwise the weights are depth columns of rows floats, and column i is scaled by
            // input row i of the current column.
            for (int i = 0; i < term.depth; ++i)
            {
                const In w (term.weights + (std::size_t) i * rows);
                for (int j = 0; j < width; ++j)
                    sums[j] += w * x[j * term.inputStride + i];
            }
        }
    };

    Index t = 0;
    for (; t + columns <= n; t += columns)
    {
        Column sums[columns];
        for (int j = 0; j < columns; ++j)
            sums[j] = accumulate ? Column (Out (out + (t + j) * outStride) + start) : start;
        addTerms (sums, t, columns);
        for (int j = 0; j < columns; ++j)
            Out (out + (t + j) * outStride) = sums[j];
    }
    for (; t < n; ++t)
    {
        Column sums[1] = { accumulate ? Column (Out (out + t * outStride) + start) : start };
        addTerms (sums, t, 1);
        Out (out + t * outStride) = sums[0];
    }
}

/** multiplyAdd for any row count, with Eigen's products in column slices small enough for their
    packing buffers to stay on the stack (Eigen takes larger ones from the heap). */
void multiplyAddGeneral (float* out, Index outStride, int rows, Index n, const float* bias, bool accumulate, const MacTerm* terms, int count)
{
    using Stride = Eigen::OuterStride<>;
    // Output columns are outStride floats apart, so that a row range of a larger matrix can be
    // written in place.
    Eigen::Map<Eigen::MatrixXf, 0, Stride> y (out, rows, n, Stride (outStride));
    if (! accumulate)
        y.setZero();
    if (bias != nullptr)
        y.colwise() += Eigen::Map<const Eigen::VectorXf> (bias, rows);
    for (int c = 0; c < count; ++c)
    {
        const auto& term = terms[c];
        const auto depth = std::max (term.depth, 1);
        // A diagonal term reads rows input rows, and any other term reads depth input rows.
        const Eigen::Map<const Eigen::MatrixXf, 0, Stride> x (term.input, term.depth == 0 ? rows : depth, n, Stride (term.inputStride));
        if (term.depth == 0)
        {
            y.array() += x.array().colwise() * Eigen::Map<const Eigen::ArrayXf> (term.weights, rows);
            continue;
        }
        const Eigen::Map<const Eigen::MatrixXf> w (term.weights, rows, depth);
        // Eigen packs depth x columns of the right-hand side; 16384 floats (64 KB) stay well below
        // its limit for stack buffers.
        const auto slice = std::max<Index> (16, (16384 / depth) / 16 * 16);
        // Slices are 16384 / depth columns rounded down to a multiple of 16, and at least 16:
        // depth 64 gives slices of 256 columns, and depth 3000 gives 16.
        for (Index start = 0; start < n; start += slice)
        {
            const auto width = std::min (slice, n - start);
            y.middleCols (start, width).noalias() += w * x.middleCols (start, width);
        }
    }
}
// For each column t: scale = scaleBias + scaleWeights times condition, and out = in times scale
// elementwise, plus shiftBias + shiftWeights times condition when shiftWeights is not null. The
// weights are depth columns of rows floats, and condition column t starts at condition + t *
// conditionStride.
template <int rows>
void filmFixed (const float* in, Index inStride, float* out, Index outStride, Index n, const float* scaleWeights, const float* scaleBias,
                const float* shiftWeights, const float* shiftBias, int depth, const float* condition, Index conditionStride)
{
    using Column = Eigen::Matrix<float, rows, 1>;
    using In = Eigen::Map<const Column>;
    const In sBias (scaleBias);
    for (Index t = 0; t < n; ++t)
    {
        const float* c = condition + t * conditionStride;
        Column scale = sBias;
        for (int i = 0; i < depth; ++i)
            scale += In (scaleWeights + (std::size_t) i * rows) * c[i];
        Column y = In (in + t * inStride).cwiseProduct (scale);
        if (shiftWeights != nullptr)
        {
            Column shift = In (shiftBias);
            for (int i = 0; i < depth; ++i)
                shift += In (shiftWeights + (std::size_t) i * rows) * c[i];
            y += shift;
        }
        Eigen::Map<Column> (out + t * outStride) = y;
    }
}

/** Calls run.template operator()<R> () for the row counts with a fixed form; false for others. */
template <typename Run>
bool withFixedRows (int rows, Run&& run)
{
    switch (rows)
    {
        case 1: run (std::integral_constant<int, 1>()); return true;
        case 2: run (std::integral_constant<int, 2>()); return true;
        case 3: run (std::integral_constant<int, 3>()); return true;
        case 4: run (std::integral_constant<int, 4>()); return true;
        case 6: run (std::integral_constant<int, 6>()); return true;
        case 8: run (std::integral_constant<int, 8>()); return true;
        case 12: run (std::integral_constant<int, 12>()); return true;
        case 16: run (std::integral_constant<int, 16>()); return true;
        default: return false;
    }
}
} // namespace

void multiplyAdd (float* out, Index outStride, int rows, Index n, const float* bias, bool accumulate, const MacTerm* terms, int count)
{
    // Rows 1, 2, 3, 4, 6, 8, 12 and 16 go to the fixed kernel, and any other count, such as 5, to
    // the Eigen form.
    if (! withFixedRows (rows, [&] (auto fixed) { multiplyAddFixed<decltype (fixed)::value> (out, outStride, n, bias, accumulate, terms, count); }))
        multiplyAddGeneral (out, outStride, rows, n, bias, accumulate, terms, count);
}

bool filmApply (const float* in, Index inStride, float* out, Index outStride, int rows, Index n, const float* scaleWeights,
                const float* scaleBias, const float* shiftWeights, const float* shiftBias, int depth, const float* condition,
                Index conditionStride)
{
    // There is no general form: for a row count without a fixed form it writes nothing and returns
    // false.
    return withFixedRows (rows, [&] (auto fixed) {
        filmFixed<decltype (fixed)::value> (in, inStride, out, outStride, n, scaleWeights, scaleBias, shiftWeights, shiftBias, depth, condition,
                                            conditionStride);
    });
}

// full holds outputs x (taps * inputs) weights, with tap k of input i at column k * inputs + i.
// firstRow is full's first row within the whole layer, so that group boundaries stay where they
// were for the row slices Dense::rows makes.
void GroupedTaps::build (const Eigen::MatrixXf& full, int taps, int inputs, int groups, int outPerGroup, int firstRow)
{
    parts.clear();
    const int inPer = inputs / groups;
    const auto rows = (int) full.rows();
    const bool diagonal = groups > 1 && inPer == 1 && outPerGroup == 1;
    for (int g = 0; g < groups; ++g)
    {
        // The group's rows within this slice.
        const int begin = std::max (0, g * outPerGroup - firstRow), end = std::min (rows, (g + 1) * outPerGroup - firstRow);
        if (begin >= end)
            continue;
        // Depthwise layers, with one input and one output per group, merge adjacent groups into
        // one depth-0 part while both output and input rows run on. Four such groups over rows 0
        // to 3 become a single part of 4 rows.
        if (diagonal && ! parts.empty() && parts.back().outRow + parts.back().rows == begin
            && parts.back().inRow + parts.back().rows == g * inPer)
        {
            ++parts.back().rows; // one more channel of the diagonal
            continue;
        }
        Part part;
        part.outRow = begin;
        part.rows = end - begin;
        part.inRow = g * inPer;
        part.depth = diagonal ? 0 : inPer;
        parts.push_back (part);
    }
    // Weights are packed tap by tap, each tap as depth columns of rows floats, the layout
    // multiplyAdd reads. A depth-0 part stores one weight per row, taken from the input column
    // that matches the row.
    for (auto& part : parts)
    {
        const int depth = std::max (part.depth, 1);
        part.weights.resize ((std::size_t) taps * (std::size_t) part.rows * (std::size_t) depth);
        float* w = part.weights.data();
        for (int k = 0; k < taps; ++k)
            for (int i = 0; i < depth; ++i)
                for (int r = 0; r < part.rows; ++r)
                    *w++ = full (part.outRow + r, (Eigen::Index) k * inputs + part.inRow + (part.depth == 0 ? r : i));
    }
}

void addTo (Block dst, const ConstBlock& src)
{
    // Adds flat when both sides are unbroken runs of floats: dst passes isContiguous, and src's
    // columns are packed or it has a single column. Otherwise Eigen adds through the strides.
    if (isContiguous (dst) && (src.outerStride() == src.rows() || src.cols() == 1))
        Span (dst.data(), dst.size()) += Eigen::Map<const Eigen::ArrayXf> (src.data(), src.size());
    else
        dst += src;
}

//==============================================================================
void Budget::take (std::uint64_t count, const std::string& what)
{
    // count is checked alone first, so that total + count, with both at most kMaxFloats, cannot
    // overflow. The message gives the limit in megabytes: kMaxFloats times sizeof(float), shifted
    // right by 20.
    if (count > kMaxFloats || total + count > kMaxFloats)
        fail (what + " needs more memory than a model may use (" + std::to_string (kMaxFloats * sizeof (float) >> 20) + " MB)");
    // total only grows here, summing every take on this budget.
    total += count;
}

//==============================================================================
WeightReader::WeightReader (const nlohmann::json& weights, const std::string& path)
{
    if (! weights.is_array())
        fail (quoted (path) + " must be a list of numbers");
    // Every value is converted at construction, and a failure names its index, as path[12].
    values.reserve (weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        values.push_back (readFloat (weights[i], indexPath (path, i)));
}

void WeightReader::require (std::uint64_t count, const std::string& what) const
{
    // Checked before a loader reads, so a short list fails with the loader's name and the counts
    // rather than partway through.
    if (count > remaining())
        fail ("Weight mismatch: too few weights (" + what + " needs " + std::to_string (count) + ", "
              + std::to_string (remaining()) + " left of " + std::to_string (values.size()) + ")");
}

void WeightReader::finish (const std::string& architecture) const
{
    // Run once the whole model is read: any weight left over is also an error.
    if (remaining() != 0)
        fail ("Weight mismatch: " + std::to_string (remaining()) + " weights left over after the " + architecture
              + " model took " + std::to_string (position) + " of " + std::to_string (values.size()));
}

//==============================================================================
namespace
{
void checkGroups (int inputs, int outputs, int groups, const std::string& what)
{
    // groups must be at least 1 and divide both counts. 4 inputs, 6 outputs and 2 groups pass; 3
    // groups fail.
    if (groups < 1 || inputs % groups != 0 || outputs % groups != 0)
        fail (what + ": groups (" + std::to_string (groups) + ") must divide the input (" + std::to_string (inputs)
              + ") and output (" + std::to_string (outputs) + ") channels");
}
} // namespace

void Dense::load (BuildContext& context, int inputs, int outputs, bool withBias, int groupCount, const std::string& what)
{
    checkGroups (inputs, outputs, groupCount, what);
    const int inPer = inputs / groupCount;
    groups = groupCount;
    outPer = outputs / groupCount;
    // The file lists only the in-group weights, outputs * inPer of them. The budget is charged for
    // the full outputs x inputs matrix, which is stored with zeros outside the groups' blocks.
    context.weights.require ((std::uint64_t) outputs * inPer + (withBias ? outputs : 0), what);
    context.budget.take ((std::uint64_t) outputs * inputs + outputs, what);
    weights = Eigen::MatrixXf::Zero (outputs, inputs);
    // Group g's block starts at row g * outPer and column g * inPer. The file order is group, then
    // output, then input.
    for (int g = 0; g < groups; ++g)
        for (int o = 0; o < outPer; ++o)
            for (int i = 0; i < inPer; ++i)
                weights (g * outPer + o, g * inPer + i) = context.weights.next();
    hasBias = withBias;
    // bias is allocated as zeros even without a bias, and hasBias decides whether run passes it.
    bias = Eigen::VectorXf::Zero (outputs);
    if (withBias)
        for (int o = 0; o < outputs; ++o)
            bias (o) = context.weights.next();
    // Built as a single tap. run uses the parts, and the weights matrix is kept so that rows() can
    // slice it.
    parts.build (weights, 1, inputs, groups, outPer, 0);
}

// Copies count output rows starting at begin, and keeps every input column. firstRow adds up over
// nested slices, so that build still finds the group boundaries of the original layer.
Dense Dense::rows (int begin, int count) const
{
    Dense part;
    part.weights = weights.middleRows (begin, count);
    part.bias = bias.segment (begin, count);
    part.hasBias = hasBias;
    part.groups = groups;
    part.outPer = outPer;
    part.firstRow = firstRow + begin;
    part.parts.build (part.weights, 1, (int) weights.cols(), groups, outPer, part.firstRow);
    return part;
}

void Dense::run (const ConstBlock& in, Block out, bool accumulate) const
{
    for (const auto& part : parts.parts)
    {
        // Each part reads its input rows from inRow and writes its rows from outRow, in one
        // multiplyAdd over every column.
        const MacTerm term { part.tap (0), part.depth, in.data() + part.inRow, in.outerStride() };
        multiplyAdd (out.data() + part.outRow, out.outerStride(), part.rows, out.cols(), hasBias ? bias.data() + part.outRow : nullptr,
                     accumulate, &term, 1);
    }
}

void Dense::apply (const ConstBlock& in, Block out) const
{
    run (in, out, false);
}

void Dense::accumulate (const ConstBlock& in, Block out) const
{
    run (in, out, true);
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
    // As in Dense, the file holds only the in-group weights, but the budget pays for the full
    // matrix. Per output the inputs come in order, and each input lists its kernel taps oldest
    // first.
    context.weights.require ((std::uint64_t) outputs * inPer * kernel + (withBias ? outputs : 0), what);
    context.budget.take ((std::uint64_t) outputs * inputs * kernel + outputs, what);
    Eigen::MatrixXf taps = Eigen::MatrixXf::Zero (outputs, (Eigen::Index) kernel * inputs);
    for (int g = 0; g < groups; ++g)
        for (int o = 0; o < outPer; ++o)
            for (int i = 0; i < inPer; ++i)
                for (int k = 0; k < kernel; ++k)
                    taps (g * outPer + o, (Eigen::Index) k * inputs + g * inPer + i) = context.weights.next();
    bias = Eigen::VectorXf::Zero (outputs);
    if (withBias)
        for (int o = 0; o < outputs; ++o)
            bias (o) = context.weights.next();
    grouped.build (taps, kernel, inputs, groups, outPer, 0);
    // Leaves room for every tap plus the appended term, so that apply's push_back calls do not
    // reallocate.
    terms.reserve ((std::size_t) kernel + 1);
}

// Adds an ungrouped 1x1 map from weights.cols() extra input rows to the output rows, after which
// apply needs an extra block.
void CausalConv::appendInput (const Eigen::MatrixXf& weights)
{
    appended.build (weights, 1, (int) weights.cols(), 1, (int) weights.rows(), 0);
    extraRows = (int) weights.cols();
}

void CausalConv::resetState (int maxBlock, Budget& budget)
{
    // A kernel of 1 reads the block directly and keeps no history.
    if (kernel == 1)
        return;
    // Room for several blocks past the history, so that it is moved back only now and then.
    const auto back = lookback();
    const auto room = std::max<long long> (4LL * maxBlock, back);
    budget.take ((std::uint64_t) inputs * (std::uint64_t) (back + room), "the convolution history");
    // Cleared, so the past before the first block is silence; unlike Linear's, this history does
    // not survive a reset.
    history.setZero (inputs, (Eigen::Index) (back + room));
    position = (Eigen::Index) back;
}

void CausalConv::apply (const ConstBlock& in, Block out, const ConstBlock* extra)
{
    const auto n = in.cols();
    const float* source = in.data();
    Eigen::Index stride = in.outerStride();
    if (kernel > 1)
    {
        const auto back = (Eigen::Index) lookback();
        // The history is column-major with inputs floats per column, so the move starts at offset
        // (position - back) * inputs.
        if (position + n > history.cols())
        {
            // Move the last `back` columns to the front; the ranges may overlap.
            std::memmove (history.data(), history.data() + (position - back) * inputs, sizeof (float) * (std::size_t) (back * inputs));
            position = back;
        }
        // Packed input columns go in with one memcpy, and strided ones go through Eigen.
        if (in.outerStride() == inputs)
            std::memcpy (history.col (position).data(), in.data(), sizeof (float) * (std::size_t) (n * inputs));
        else
            history.middleCols (position, n) = in;
        source = history.data();
        stride = inputs;
    }
    // Every tap of a group (and the appended map, without groups) in one pass over the columns.
    const bool joinAppended = extraRows > 0 && grouped.parts.size() == 1;
    for (const auto& part : grouped.parts)
    {
        terms.clear();
        for (int k = 0; k < kernel; ++k)
        {
            // Tap k reads dilation * (kernel - 1 - k) columns before the block's start. With
            // kernel 2 and dilation 4, tap 0 reads 4 columns back and tap 1 reads the block
            // itself.
            const auto column = kernel == 1 ? 0 : position - (Eigen::Index) dilation * (kernel - 1 - k);
            terms.push_back ({ part.tap (k), part.depth, source + column * stride + part.inRow, stride });
        }
        if (joinAppended)
            terms.push_back ({ appended.parts[0].tap (0), extraRows, extra->data(), extra->outerStride() });
        multiplyAdd (out.data() + part.outRow, out.outerStride(), part.rows, n, hasBias ? bias.data() + part.outRow : nullptr, false,
                     terms.data(), (int) terms.size());
    }
    // With several parts, the appended term runs afterwards over all bias.size() output rows. It
    // accumulates onto the parts' results and adds no second bias.
    if (extraRows > 0 && ! joinAppended)
    {
        const MacTerm term { appended.parts[0].tap (0), extraRows, extra->data(), extra->outerStride() };
        multiplyAdd (out.data(), out.outerStride(), (int) bias.size(), n, nullptr, true, &term, 1);
    }
    // Advances only after the taps have read, so the next block's taps reach into this one.
    if (kernel > 1)
        position += n;
}
} // namespace nam
