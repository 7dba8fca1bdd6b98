// Linear, ConvNet, LSTM and the slimmable container.
#include "import/nam/NamParts.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace nam
{
namespace
{
// Reads an optional channel count: an absent or null key gives 1, and any other value must be an
// integer from 1 to kMaxChannels.
int channelsKey (const nlohmann::json& config, const char* key, const std::string& path)
{
    return intKeyOr (config, key, path, 1, kMaxChannels, 1);
}

//==============================================================================
/** An FIR filter applied to each channel on its own: y[n] = bias + sum h[k] x[n - k]. */
class Linear final : public DSP
{
public:
    Linear (double rate, int inputs, int outputs, const DspLoadOptions& options) : DSP (rate, inputs, outputs, options) {}

    // Checks that enough weights remain, charges the budget, then reads taps weights and, when
    // withBias is set, one bias. The file lists the taps newest sample first, and they are stored
    // reversed so that reversed(k) pairs with x[i + k] in processBlock. With taps 3 and weights a,
    // b, c, reversed holds c, b, a and y[n] = a x[n] + b x[n-1] + c x[n-2] + bias.
    void load (BuildContext& context, int taps, bool withBias)
    {
        context.weights.require ((std::uint64_t) taps + (withBias ? 1 : 0), "the Linear model's taps");
        context.budget.take ((std::uint64_t) taps, "the Linear model's taps");
        reversed.resize (taps);
        for (int k = 0; k < taps; ++k)
            reversed (taps - 1 - k) = context.weights.next();
        bias = withBias ? context.weights.next() : 0.0f;
    }

    long long GetPrewarmSamples() const override { return 0; }

    // Keeps back = taps - 1 past samples per channel ahead of room for at least four maximum
    // blocks, so processBlock moves the history only when a block would run past the end. With
    // taps 3 and maxBlock 64 that is 2 + 256 = 258 rows. Only min(inputs, outputs) channels are
    // filtered.
    void resetState (int maxBlock, Budget& budget) override
    {
        // The input history is kept across resets, as the model was built with it.
        const auto back = reversed.size() - 1;
        const auto rows = back + std::max<Eigen::Index> (4 * (Eigen::Index) maxBlock, back);
        const auto channels = std::min (NumInputChannels(), NumOutputChannels());
        budget.take ((std::uint64_t) rows * (std::uint64_t) channels + (std::uint64_t) maxBlock, "the Linear model's history");
        scratch.setZero (maxBlock);
        Eigen::MatrixXf fresh = Eigen::MatrixXf::Zero (rows, channels);
        // A history with the same channel count hands its last back samples, the ones ending at
        // position, to the new buffer. The first reset starts from zeros because history is still
        // empty.
        if (history.cols() == channels && back > 0)
            fresh.topRows (back) = history.middleRows (position - back, back);
        history.swap (fresh);
        position = back;
    }

    void processBlock (const ConstBlock& in, Block out) override
    {
        const auto n = in.cols();
        const auto taps = reversed.size(), back = taps - 1;
        // Output channels past the filtered ones keep these zeros.
        out.setZero();
        // When the block would overrun, the last back samples of each channel move to the top and
        // writing restarts after them. memmove is used because the two ranges can overlap.
        if (position + n > history.rows())
        {
            for (Eigen::Index c = 0; c < history.cols(); ++c)
                std::memmove (history.col (c).data(), history.col (c).data() + position - back, sizeof (float) * (std::size_t) back);
            position = back;
        }
        auto sums = scratch.head (n);
        for (Eigen::Index c = 0; c < history.cols(); ++c)
        {
            // The block is stored before the sums so that the newest tap reads this block's own
            // samples: output i takes x[i + taps - 1], the sample at position + i.
            history.col (c).segment (position, n) = in.row (c).transpose();
            // Tap by tap over the whole block: x[i + k] is the sample tap k multiplies for output i.
            const float* x = history.col (c).data() + position - back;
            sums.setConstant (bias);
            using Span = Eigen::Map<const Eigen::ArrayXf>;
            Eigen::Index k = 0;
            for (; k + 4 <= taps; k += 4) // four taps a pass: fewer loads and stores of the sums
                sums += reversed (k) * Span (x + k, n) + reversed (k + 1) * Span (x + k + 1, n) + reversed (k + 2) * Span (x + k + 2, n)
                      + reversed (k + 3) * Span (x + k + 3, n);
            for (; k < taps; ++k)
                sums += reversed (k) * Span (x + k, n);
            out.row (c) = sums.matrix().transpose();
        }
        // Advances past the block so that the next call sees it as history.
        position += n;
    }

private:
    Eigen::VectorXf reversed; // taps, oldest first
    // Per-channel sums for one block, sized to maxBlock by resetState.
    Eigen::ArrayXf scratch;
    float bias = 0.0f;
    Eigen::MatrixXf history; // time x channel
    // Row where the next block is written; it is at least back, so the oldest tap can reach back
    // samples before it.
    Eigen::Index position = 0;
};

//==============================================================================
/** Blocks of kernel-2 dilated convolutions, optional batch norm and an activation, then a 1x1 head. */
class ConvNet final : public DSP
{
public:
    ConvNet (double rate, int inputs, int outputs, const DspLoadOptions& options) : DSP (rate, inputs, outputs, options) {}

    // One block: the dilated convolution, the folded batch-norm scale and offset applied per
    // channel row when batchnorm is set, and the activation applied in place.
    struct Stage
    {
        CausalConv conv;
        bool batchnorm = false;
        Eigen::VectorXf scale, offset;
        std::unique_ptr<Activation> activation;
    };

    long long GetPrewarmSamples() const override { return prewarmSamples; }

    // Each stage's convolution keeps its own history. The two ping-pong buffers of channels x
    // maxBlock hold the stage outputs.
    void resetState (int maxBlock, Budget& budget) override
    {
        for (auto& stage : stages)
            stage.conv.resetState (maxBlock, budget);
        budget.take (2 * (std::uint64_t) channels * (std::uint64_t) maxBlock, "the ConvNet's buffers");
        buffers[0].setZero (channels, maxBlock);
        buffers[1].setZero (channels, maxBlock);
    }

    void processBlock (const ConstBlock& in, Block out) override
    {
        const auto n = in.cols();
        // Stage s writes buffers[s % 2] and reads the other buffer, which holds stage s - 1's
        // output. With three stages the writes go to 0, 1, 0 and the head reads buffers[0]. Only
        // stage 0 reads the model input, whose channel count may differ.
        for (std::size_t s = 0; s < stages.size(); ++s)
        {
            auto& stage = stages[s];
            auto result = buffers[s % 2].leftCols (n);
            if (s == 0)
                stage.conv.apply (in, result);
            else
                stage.conv.apply (buffers[(s - 1) % 2].leftCols (n), result);
            if (stage.batchnorm)
                result.array() = (result.array().colwise() * stage.scale.array()).colwise() + stage.offset.array();
            stage.activation->apply (result);
        }
        // (stages.size() - 1) % 2 is the buffer the last stage wrote.
        head.apply (buffers[(stages.size() - 1) % 2].leftCols (n), out);
    }

    int channels = 0;
    // Starts at 1, and makeConvNet adds each dilation: dilations 1, 2, 4 give 1 + 1 + 2 + 4 = 8
    // samples, the receptive field of the kernel-2 stack.
    long long prewarmSamples = 1;
    std::vector<Stage> stages;
    Dense head;
    Eigen::MatrixXf buffers[2];
};

//==============================================================================
/** Stacked LSTM layers and a linear head; the state starts at the file's values and is kept
    across resets. */
class Lstm final : public DSP
{
public:
    Lstm (double rate, int inputs, int outputs, const DspLoadOptions& options)
        : DSP (rate, inputs, outputs, options), fast (options.fastTanh)
    {
    }

    // The weights are column-major, so each column of 4H gate rows is contiguous, and step() walks
    // it as one vector per input. hidden and cell are the running state, loaded from the file;
    // joined, gates and candidate are scratch.
    struct Layer
    {
        Eigen::MatrixXf weights; // 4H x (inputs + H), gates i, f, g, o
        Eigen::VectorXf bias, hidden, cell, joined;
        Eigen::ArrayXf gates, candidate;
        int inputs = 0;
    };

    // Half a second at the expected rate, so 24000 samples at 48000 Hz. With the unknown rate -1
    // the product truncates to 0, which gives 1.
    long long GetPrewarmSamples() const override
    {
        const auto samples = (long long) (0.5 * GetExpectedSampleRate());
        return samples <= 0 ? 1 : samples;
    }

    // Nothing to allocate: every buffer was sized at load, and the hidden and cell state carry
    // over resets unchanged.
    void resetState (int, Budget&) override {}

    /** Sets the per-gate constants once the layers are read: the fast sigmoid is
        0.5 (fastTanh (0.5 x) + 1), the fast tanh the same with 1, 1 and 0. */
    void prepare()
    {
        // Gate blocks are laid out i, f, g, o. The g block at 2h takes the tanh constants and the
        // other blocks the sigmoid ones. Every layer has the first layer's hidden size, so one set
        // of constants serves all layers.
        const auto h = (Eigen::Index) layers.front().hidden.size();
        inScale.setConstant (4 * h, 0.5f);
        outOffset.setConstant (4 * h, 1.0f);
        inScale.segment (2 * h, h).setConstant (1.0f);
        outOffset.segment (2 * h, h).setConstant (0.0f);
        outScale = inScale;
    }

    void processBlock (const ConstBlock& in, Block out) override
    {
        // Sample by sample: each layer consumes the previous layer's new hidden state for the same
        // t before the next sample starts.
        for (Eigen::Index t = 0; t < in.cols(); ++t)
        {
            for (std::size_t l = 0; l < layers.size(); ++l)
            {
                auto& layer = layers[l];
                // Column t of in holds that sample's channels contiguously. Layer 0 reads it, and
                // deeper layers read the hidden state just updated for this sample.
                const float* x = l == 0 ? in.col (t).data() : layers[l - 1].hidden.data();
                // Hidden sizes with a case get a fixed-size step that the compiler can unroll. Any
                // other size, such as 7, uses the dynamic form.
                switch (layer.hidden.size())
                {
                    case 1: step<1> (layer, x); break;
                    case 2: step<2> (layer, x); break;
                    case 3: step<3> (layer, x); break;
                    case 4: step<4> (layer, x); break;
                    case 5: step<5> (layer, x); break;
                    case 6: step<6> (layer, x); break;
                    case 8: step<8> (layer, x); break;
                    case 12: step<12> (layer, x); break;
                    case 16: step<16> (layer, x); break;
                    case 24: step<24> (layer, x); break;
                    case 32: step<32> (layer, x); break;
                    default: step<Eigen::Dynamic> (layer, x); break;
                }
            }
            // The head maps the top layer's hidden state to the output channels.
            out.col (t).noalias() = headWeights * layers.back().hidden;
            out.col (t) += headBias;
        }
    }

    std::vector<Layer> layers;
    Eigen::MatrixXf headWeights;
    Eigen::VectorXf headBias;

private:
    /** One sample through one layer of hidden size H (Eigen::Dynamic for sizes without a fixed
        form): x holds the layer's inputs. */
    template <int H>
    void step (Layer& layer, const float* x)
    {
        // G is the gate count 4H, or dynamic together with H.
        constexpr int G = H == Eigen::Dynamic ? Eigen::Dynamic : 4 * H;
        // Every vector here is Eigen's own, aligned; a column of the weights is when 4H is a
        // multiple of 4, as it always is.
        using Gates = Eigen::Map<Eigen::Array<float, G, 1>, Eigen::Aligned16>;
        using ConstGates = Eigen::Map<const Eigen::Array<float, G, 1>, Eigen::Aligned16>;
        using Hidden = Eigen::Map<Eigen::Array<float, H, 1>, Eigen::Aligned16>;
        const auto h = (Eigen::Index) layer.hidden.size();
        Gates z (layer.gates.data(), 4 * h);
        Hidden hidden (layer.hidden.data(), h), cell (layer.cell.data(), h), squashed (layer.candidate.data(), h);

        // z = W [x; h] + b: for fixed sizes column by column, over bands of rows whose sums stay
        // in registers; Eigen's product for other sizes.
        z = ConstGates (layer.bias.data(), 4 * h);
        // The dynamic form copies x and the previous hidden state into joined, so that one
        // matrix-vector product covers both halves of the weights.
        if constexpr (H == Eigen::Dynamic)
        {
            layer.joined.head (layer.inputs) = Eigen::Map<const Eigen::VectorXf> (x, layer.inputs);
            layer.joined.tail (h) = layer.hidden;
            z.matrix().noalias() += layer.weights * layer.joined;
        }
        else if constexpr (H % 4 == 0)
        {
            // Bands of 32 rows (8 vectors of sums) where they fit, else of 16.
            constexpr int band = (4 * H) % 32 == 0 ? 32 : 16;
            using Band = Eigen::Array<float, band, 1>;
            using ConstBand = Eigen::Map<const Band, Eigen::Aligned16>;
            // H 12 gives 48 gate rows, which is not a multiple of 32, so it runs three bands of
            // 16; H 8 gives one band of 32. Columns are 4H floats apart: the first layer.inputs
            // columns pair with x, the next H with the previous hidden state.
            for (int r = 0; r < 4 * H; r += band)
            {
                Band sums = ConstBand (z.data() + r);
                const float* w = layer.weights.data() + r;
                for (int c = 0; c < layer.inputs; ++c, w += 4 * H)
                    sums += ConstBand (w) * x[c];
                for (int c = 0; c < H; ++c, w += 4 * H)
                    sums += ConstBand (w) * hidden[c];
                // The band's finished sums replace the bias values they started from.
                Gates (z.data(), 4 * h).template segment<band> (r) = sums;
            }
        }
        else
        {
            // For hidden sizes not divisible by 4, each whole 4H column is scaled by its input and
            // added.
            const float* w = layer.weights.data();
            for (int c = 0; c < layer.inputs; ++c, w += 4 * H)
                z += ConstGates (w, 4 * h) * x[c];
            for (int c = 0; c < H; ++c, w += 4 * H)
                z += ConstGates (w, 4 * h) * hidden[c];
        }

        // Squashes all gates at once: with prepare()'s constants the i, f and o blocks become fast
        // sigmoids and the g block a fast tanh.
        if (fast)
        {
            z *= ConstGates (inScale.data(), 4 * h);
            fastTanhInPlace (z);
            z = ConstGates (outScale.data(), 4 * h) * (z + ConstGates (outOffset.data(), 4 * h));
        }
        else
        {
            // Exact path: the tanh of the g block is kept in the candidate scratch before the
            // logistic sigmoid overwrites every gate, and then it is put back.
            squashed = z.template segment<H> (2 * h, h).tanh();
            z = 1.0f / (1.0f + (-z).exp());
            z.template segment<H> (2 * h, h) = squashed;
        }
        const auto input = z.template segment<H> (0, h), forget = z.template segment<H> (h, h), candidate = z.template segment<H> (2 * h, h);
        // Computes cell = f * cell + i * g, then hidden = o * tanh(cell) below. hidden is
        // overwritten last because the gate sums above read its previous value.
        cell = forget * cell + input * candidate;
        if (fast)
        {
            squashed = cell;
            fastTanhInPlace (squashed);
        }
        else
            squashed = cell.tanh();
        hidden = z.template segment<H> (3 * h, h) * squashed;
    }

    // Set from DspLoadOptions::fastTanh when the model is built.
    bool fast;
    Eigen::ArrayXf inScale, outScale, outOffset;
};

//==============================================================================
/** Submodels for ranges of a size setting; it runs the last one. */
class SlimmableContainer final : public DSP
{
public:
    // The container has one input and one output, and makeSlimmableContainer rejects submodels
    // with other counts.
    SlimmableContainer (double rate, const DspLoadOptions& options) : DSP (rate, 1, 1, options) {}

    long long GetPrewarmSamples() const override { return submodels.back()->GetPrewarmSamples(); }
    // Forwards prewarmLength as well, so that a submodel which overrides it still sets the
    // prewarm.
    long long prewarmLength() const override { return submodels.back()->prewarmLength(); }
    // Only the last submodel, the one with the largest max_value, gets state and processes; this
    // class neither resets nor runs the others.
    void resetState (int maxBlock, Budget& budget) override { submodels.back()->resetState (maxBlock, budget); }
    void processBlock (const ConstBlock& in, Block out) override { submodels.back()->processBlock (in, out); }

    std::vector<std::unique_ptr<DSP>> submodels;
};
} // namespace

//==============================================================================
std::unique_ptr<DSP> makeLinear (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate)
{
    // receptive_field is the tap count.
    const int taps = intKey (config, "receptive_field", path, 1, kMaxDilation);
    const bool bias = boolKey (config, "bias", path);
    const int inputs = channelsKey (config, "in_channels", path);
    const int outputs = channelsKey (config, "out_channels", path);
    // The implementation name is checked against the known ones, but every accepted name builds
    // the same Linear.
    if (const auto* implementation = findKey (config, "implementation"))
    {
        const auto name = stringOf (*implementation, keyPath (path, "implementation"));
        if (name != "auto" && name != "direct" && name != "legacy" && name != "old" && name != "fft" && name != "partitioned_fft")
            fail ("Unknown Linear implementation \"" + name + "\"");
    }
    auto model = std::make_unique<Linear> (rate, inputs, outputs, context.options);
    // Weights are read from the shared stream only after every key has passed its checks.
    model->load (context, taps, bias);
    return model;
}

std::unique_ptr<DSP> makeConvNet (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate)
{
    const int channels = intKey (config, "channels", path, 1, kMaxChannels);
    const auto& dilations = arrayKey (config, "dilations", path);
    if (dilations.empty() || dilations.size() > (std::size_t) kMaxLayers)
        fail ("\"" + keyPath (path, "dilations") + "\" must list 1 to " + std::to_string (kMaxLayers) + " dilations");
    const bool batchnorm = boolKey (config, "batchnorm", path);
    const auto& activation = requireKey (config, "activation", path);
    // groups defaults to 1; CausalConv::load checks that it divides the channel counts.
    const int groups = intKeyOr (config, "groups", path, 1, kMaxChannels, 1);
    const int inputs = channelsKey (config, "in_channels", path);
    const int outputs = channelsKey (config, "out_channels", path);

    auto model = std::make_unique<ConvNet> (rate, inputs, outputs, context.options);
    model->channels = channels;
    // Weights are read block by block in this order: the convolution's taps, its bias only without
    // batch norm, then with batch norm the per-channel mean, variance, weight and bias plus one
    // epsilon (4C + 1 values).
    for (std::size_t b = 0; b < dilations.size(); ++b)
    {
        const auto blockPath = indexPath (keyPath (path, "dilations"), b);
        const int dilation = readInt (dilations[b], blockPath, 1, kMaxDilation);
        model->prewarmSamples += dilation;
        ConvNet::Stage stage;
        // Only the first block reads the model's inputs, and the rest map channels to channels.
        // With batch norm the convolution has no bias, because the batch-norm offset takes its
        // place.
        stage.conv.load (context, b == 0 ? inputs : channels, channels, 2, dilation, ! batchnorm, groups, "ConvNet block " + std::to_string (b));
        stage.batchnorm = batchnorm;
        if (batchnorm)
        {
            context.weights.require (4 * (std::uint64_t) channels + 1, "ConvNet block " + std::to_string (b) + " batch norm");
            Eigen::VectorXf values[4];
            for (auto& v : values)
            {
                v.resize (channels);
                for (int c = 0; c < channels; ++c)
                    v (c) = context.weights.next();
            }
            const float eps = context.weights.next();
            const auto& mean = values[0];
            const auto& var = values[1];
            const auto& weight = values[2];
            const auto& bias = values[3];
            // Folds batch norm: (y - mean) * weight / sqrt(var + eps) + bias = y * scale + offset.
            // With mean 1, var 3, eps 1, weight 2 and bias 0, this gives scale 1 and offset -1.
            stage.scale = weight.array() / (var.array() + eps).sqrt();
            stage.offset = bias.array() - stage.scale.array() * mean.array();
        }
        stage.activation = makeActivation (activation, keyPath (path, "activation"), context.options.fastTanh, channels);
        model->stages.push_back (std::move (stage));
    }
    // The head is an ungrouped 1x1 map from channels to outputs with a bias, read after every
    // block.
    model->head.load (context, channels, outputs, true, 1, "the ConvNet head");
    return model;
}

std::unique_ptr<DSP> makeLstm (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate)
{
    const int numLayers = intKey (config, "num_layers", path, 1, kMaxLayers);
    const int inputSize = intKey (config, "input_size", path, 1, kMaxChannels);
    const int hiddenSize = intKey (config, "hidden_size", path, 1, kMaxChannels);
    const int inputs = channelsKey (config, "in_channels", path);
    const int outputs = channelsKey (config, "out_channels", path);
    if (inputSize != inputs)
        fail ("LSTM input_size (" + std::to_string (inputSize) + ") differs from in_channels (" + std::to_string (inputs) + ")");
    // Keeps the half-second prewarm length below kMaxPrewarmSamples. The negated form also rejects
    // NaN, while the unknown rate -1 passes.
    if (! (std::abs (0.5 * rate) < (double) kMaxPrewarmSamples))
        fail ("LSTM sample_rate " + std::to_string (rate) + " gives a prewarm length beyond " + std::to_string (kMaxPrewarmSamples)
              + " samples");

    auto model = std::make_unique<Lstm> (rate, inputs, outputs, context.options);
    const auto h = (std::uint64_t) hiddenSize;
    for (int l = 0; l < numLayers; ++l)
    {
        const int layerInputs = l == 0 ? inputSize : hiddenSize;
        const auto what = "LSTM layer " + std::to_string (l);
        // Each layer reads, in order, the 4H x (inputs + H) matrix row by row, the 4H bias, then H
        // initial hidden values and H initial cell values.
        context.weights.require (4 * h * (layerInputs + h) + 4 * h + 2 * h, what);
        context.budget.take (4 * h * (layerInputs + h) + 8 * h + 2 * h + layerInputs, what);
        Lstm::Layer layer;
        layer.inputs = layerInputs;
        layer.weights.resize (4 * hiddenSize, layerInputs + hiddenSize);
        for (Eigen::Index r = 0; r < layer.weights.rows(); ++r)
            for (Eigen::Index c = 0; c < layer.weights.cols(); ++c)
                layer.weights (r, c) = context.weights.next();
        // The order bias, hidden, cell matches the file, and hidden and cell become the starting
        // state.
        for (auto* v : { &layer.bias, &layer.hidden, &layer.cell })
        {
            v->resize (v == &layer.bias ? 4 * hiddenSize : hiddenSize);
            for (Eigen::Index i = 0; i < v->size(); ++i)
                (*v) (i) = context.weights.next();
        }
        layer.joined.setZero (layerInputs + hiddenSize);
        layer.gates.setZero (4 * hiddenSize);
        layer.candidate.setZero (hiddenSize);
        model->layers.push_back (std::move (layer));
    }
    // Head weights row by row (outputs x H), then one bias per output.
    context.weights.require ((std::uint64_t) outputs * (h + 1), "the LSTM head");
    context.budget.take ((std::uint64_t) outputs * (h + 1), "the LSTM head");
    model->headWeights.resize (outputs, hiddenSize);
    for (int o = 0; o < outputs; ++o)
        for (int c = 0; c < hiddenSize; ++c)
            model->headWeights (o, c) = context.weights.next();
    model->headBias.resize (outputs);
    for (int o = 0; o < outputs; ++o)
        model->headBias (o) = context.weights.next();
    // prepare() reads layers.front(), which exists because num_layers is at least 1.
    model->prepare();
    return model;
}

std::unique_ptr<DSP> makeSlimmableContainer (const nlohmann::json& config, const std::string& path, const DspLoadOptions& options,
                                             double rate, int depth)
{
    const auto& submodels = arrayKey (config, "submodels", path);
    if (submodels.empty() || submodels.size() > (std::size_t) kMaxLayers)
        fail ("\"" + keyPath (path, "submodels") + "\" must list at least one submodel");
    auto container = std::make_unique<SlimmableContainer> (rate, options);
    // Starts below any value so that the first max_value passes; equal neighbours are accepted.
    double previous = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < submodels.size(); ++i)
    {
        const auto entryPath = indexPath (keyPath (path, "submodels"), i);
        const double maxValue = readNumber (requireKey (submodels[i], "max_value", entryPath), keyPath (entryPath, "max_value"));
        if (maxValue < previous)
            fail ("the submodels' max_value must ascend (\"" + entryPath + "\")");
        previous = maxValue;
        // Nested models are built with depth + 1, and the same options are passed down.
        auto model = buildDsp (requireKey (submodels[i], "model", entryPath), options, depth + 1, keyPath (entryPath, "model"));
        // A submodel without a rate of its own is accepted whatever the container's rate.
        if (model->GetExpectedSampleRate() != NAM_UNKNOWN_EXPECTED_SAMPLE_RATE && model->GetExpectedSampleRate() != rate)
            fail ("the sample rate of \"" + entryPath + "\" differs from the container's");
        if (model->NumInputChannels() != 1 || model->NumOutputChannels() != 1)
            fail ("\"" + entryPath + "\" must have one input and one output channel");
        container->submodels.push_back (std::move (model));
    }
    // previous now holds the last max_value, the largest one.
    if (previous < 1.0)
        fail ("the last submodel's max_value must be at least 1.0");
    return container;
}
} // namespace nam
