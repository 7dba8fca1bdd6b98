// The WaveNet: layer arrays of gated dilated convolutions with FiLM modules, an optional
// condition model and an optional post-stack head.
#include "import/nam/NamParts.h"

#include <array>

namespace nam
{
namespace
{
enum class Gating
{
    none,
    gated,
    blended
};

/** Feature-wise modulation from the condition: x = x * scale + shift. */
struct Film
{
    // Stays false when the spec is absent or false, so an unused slot costs no weights and no
    // buffers.
    bool active = false;
    bool shift = true;
    // Rows of the modulated block, set by load(); resetState() sizes the scale and offset buffers
    // from it.
    int size = 0;
    Dense scaleConv, shiftConv;
    // Scratch for the grouped path of applyTo(): the scale and shift computed from the condition,
    // size x maxBlock after resetState().
    Eigen::MatrixXf scale, offset;

    // Accepts null, false or an object; true or any other kind fails. An object is active unless
    // its "active" key says false, and has a shift unless "shift" says false.
    void read (const nlohmann::json* spec, const std::string& path)
    {
        if (spec == nullptr || (spec->is_boolean() && ! spec->get<bool>()))
            return;
        if (! spec->is_object())
            fail ("\"" + path + "\" must be false or an object");
        active = boolKeyOr (*spec, "active", path, true);
        shift = boolKeyOr (*spec, "shift", path, true);
        groups = intKeyOr (*spec, "groups", path, 1, kMaxChannels, 1);
    }

    // Reads a single map from the weights with (shift ? 2 : 1) * rows outputs and a bias, then
    // splits it. The scale's and the shift's weights therefore come as one block in file order,
    // and any grouping spans the combined outputs.
    void load (BuildContext& context, int conditionSize, int rows, const std::string& what)
    {
        size = rows;
        // One map gives the scale (rows 0 ... size - 1) and the shift (the rest).
        Dense conv;
        conv.load (context, conditionSize, (shift ? 2 : 1) * rows, true, groups, what);
        scaleConv = conv.rows (0, rows);
        if (shift)
            shiftConv = conv.rows (rows, rows);
    }

    // Must run before apply(), with maxBlock at least the widest block later passed, since the
    // grouped path writes into leftCols (n) of these buffers.
    void resetState (int maxBlock, Budget& budget)
    {
        budget.take ((shift ? 2 : 1) * (std::uint64_t) size * (std::uint64_t) maxBlock, "a FiLM buffer");
        scale.setZero (size, maxBlock);
        if (shift)
            offset.setZero (size, maxBlock);
    }

    void apply (Block x, const ConstBlock& condition) { applyTo (x, x, condition); }

    /** out = FiLM (in); out may be in. */
    void applyTo (const ConstBlock& in, Block out, const ConstBlock& condition)
    {
        const auto n = in.cols();
        // Without groups, scale and shift are made column by column as they are applied.
        if (! scaleConv.grouped()
            && filmApply (in.data(), in.outerStride(), out.data(), out.outerStride(), size, n, scaleConv.matrix().data(),
                          scaleConv.biases().data(), shift ? shiftConv.matrix().data() : nullptr, shift ? shiftConv.biases().data() : nullptr,
                          (int) scaleConv.matrix().cols(), condition.data(), condition.outerStride()))
            return;
        // Fallback path: out receives the input first so that the products below act on it in
        // place; when out is in, the copy is skipped.
        if (out.data() != in.data())
            out = in;
        // Example: size 4 and n 64 give a 4 x 64 view of the 4 x maxBlock buffer, contiguous
        // because it takes whole columns.
        auto s = scale.leftCols (n);
        scaleConv.apply (condition, s);
        if (! shift)
        {
            out.array() *= s.array();
            return;
        }
        auto o = offset.leftCols (n);
        shiftConv.apply (condition, o);
        // s and o are leftCols of buffers with size rows, so a contiguous out lines up with them
        // element for element and all three can be combined as flat spans.
        if (isContiguous (out))
            Span (out.data(), out.size()) = Span (out.data(), out.size()) * Span (s.data(), s.size()) + Span (o.data(), o.size());
        else
            out.array() = out.array() * s.array() + o.array();
    }

    int groups = 1;
};

// Indices into a layer's films array and into filmKeys; filmSlots counts them.
enum FilmSlot
{
    convPre,
    convPost,
    mixinPre,
    mixinPost,
    activationPre,
    activationPost,
    layer1x1Post,
    head1x1Post,
    filmSlots
};

// Config keys in FilmSlot order; loadArray reads slot f from filmKeys[f].
constexpr const char* filmKeys[filmSlots] = { "conv_pre_film",       "conv_post_film",       "input_mixin_pre_film",
                                               "input_mixin_post_film", "activation_pre_film", "activation_post_film",
                                               "layer1x1_post_film",  "head1x1_post_film" };

// One residual layer: a dilated convolution plus the input mixin, the activation or gate, a 1x1
// back to channels added onto x, and a skip output added to the array's accumulator, with FiLM
// optional at eight points.
struct Layer
{
    // bottleneck is the width after the activation; conditionSize is the row count of the
    // condition block.
    int channels = 0, bottleneck = 0, conditionSize = 0;
    Gating gating = Gating::none;
    CausalConv conv;
    Dense mixin;
    // Without layer1x1 the layer leaves x unchanged; with head1x1 the skip goes through that map
    // instead of adding the activated rows directly.
    bool hasLayer1x1 = true, hasHead1x1 = false;
    Dense layer1x1, head1x1;
    std::array<Film, filmSlots> films;
    std::unique_ptr<Activation> activation, secondary;
    // Per-block scratch, each allocated by resetState() only under the same conditions that make
    // process() use it; z holds gatedRows() rows.
    Eigen::MatrixXf z, filmedInput, filmedCondition, mixed, raw, residual, skip;

    // Example: bottleneck 8 with gating gives 16 rows, the upper 8 activated and the lower 8 the
    // gate.
    int gatedRows() const { return (gating == Gating::none ? 1 : 2) * bottleneck; }
    // Rows this layer adds to the accumulator: head1x1's outputs, else the bottleneck.
    int skipRows() const { return hasHead1x1 ? head1x1.outputs() : bottleneck; }

    void resetState (int maxBlock, Budget& budget)
    {
        conv.resetState (maxBlock, budget);
        for (auto& film : films)
            if (film.active)
                film.resetState (maxBlock, budget);
        // Each buffer is charged to the budget before it is allocated, so an oversized model
        // throws before memory is taken.
        const auto allocate = [&] (Eigen::MatrixXf& m, int rows, bool needed) {
            if (! needed)
                return;
            budget.take ((std::uint64_t) rows * (std::uint64_t) maxBlock, "a WaveNet layer buffer");
            m.setZero (rows, maxBlock);
        };
        allocate (z, gatedRows(), true);
        allocate (filmedInput, channels, films[convPre].active);
        allocate (filmedCondition, conditionSize, films[mixinPre].active);
        allocate (mixed, gatedRows(), films[mixinPost].active);
        allocate (raw, bottleneck, gating == Gating::blended);
        allocate (residual, channels, hasLayer1x1 && gating == Gating::blended && films[layer1x1Post].active);
        allocate (skip, skipRows(), hasHead1x1);
    }

    /** x (channels x n) becomes the next layer's input; the skip output is added to accumulator. */
    void process (Block x, const ConstBlock& condition, Block accumulator)
    {
        const auto n = x.cols();
        auto zb = z.leftCols (n);
        // When loadArray appended the mixin to the convolution, the condition enters as the
        // convolution's extra input and the separate mixin step below is skipped.
        const ConstBlock* folded = conv.takesExtraInput() ? &condition : nullptr;
        if (films[convPre].active)
        {
            // The FiLM writes to a copy so that x, which later receives the residual, keeps the
            // unmodulated input.
            auto filmed = filmedInput.leftCols (n);
            films[convPre].applyTo (x, filmed, condition);
            conv.apply (filmed, zb, folded);
        }
        else
            conv.apply (x, zb, folded);

        // Unfolded path: the convolution output and the mixin of the condition are summed in zb,
        // with FiLM optionally on the condition before the mixin or on the mixin's output after
        // it.
        if (folded == nullptr)
        {
            if (films[convPost].active)
                films[convPost].apply (zb, condition);
            auto mixinInput = [&]() -> ConstBlock {
                if (! films[mixinPre].active)
                    return condition;
                auto filmed = filmedCondition.leftCols (n);
                // mixinPre modulates the condition using the condition itself.
                films[mixinPre].applyTo (condition, filmed, condition);
                return filmed;
            }();
            if (films[mixinPost].active)
            {
                // mixinPost must act on the mixin's output alone, so that output goes to its own
                // buffer, is modulated and then added.
                auto m = mixed.leftCols (n);
                mixin.apply (mixinInput, m);
                films[mixinPost].apply (m, condition);
                addTo (zb, m);
            }
            else
                mixin.accumulate (mixinInput, zb);
        }
        if (films[activationPre].active)
            films[activationPre].apply (zb, condition);

        // After this block the top bottleneck rows of z hold the layer's activated output.
        auto top = z.topLeftCorner (bottleneck, n);
        if (gating == Gating::none)
            activation->apply (top);
        else
        {
            auto bottom = z.bottomLeftCorner (bottleneck, n);
            if (gating == Gating::gated)
            {
                activation->apply (top);
                secondary->apply (bottom);
                top.array() *= bottom.array();
            }
            else
            {
                // Blended keeps the rows from before the activation: top = b * f (top) + (1 - b) *
                // raw, with b the secondary activation of the bottom rows. Example: raw 0.5, f
                // giving 0.46 and b 0.25 yield 0.25 * 0.46 + 0.75 * 0.5 = 0.49.
                auto before = raw.leftCols (n);
                before = top;
                activation->apply (top);
                secondary->apply (bottom);
                top.array() = bottom.array() * top.array() + (1.0f - bottom.array()) * before.array();
            }
        }
        if (films[activationPost].active)
            films[activationPost].apply (top, condition);

        // The post-layer1x1 FiLM takes part only in blended layers.
        if (hasLayer1x1 && gating == Gating::blended && films[layer1x1Post].active)
        {
            // The residual goes through its own buffer so that FiLM acts on the 1x1 output alone
            // before it is added to x.
            auto r = residual.leftCols (n);
            layer1x1.apply (top, r);
            films[layer1x1Post].apply (r, condition);
            addTo (x, r);
        }
        else if (hasLayer1x1)
            layer1x1.accumulate (top, x);
        // The skip, head1x1's optionally modulated output or else the activated rows themselves,
        // is summed into the array's accumulator, whose height is skipRows().
        if (hasHead1x1)
        {
            auto s = skip.leftCols (n);
            head1x1.apply (top, s);
            if (films[head1x1Post].active)
                films[head1x1Post].apply (s, condition);
            addTo (accumulator, s);
        }
        else
            addTo (accumulator, top);
    }
};

// A stack of layers sharing one channel count. The input is rechanneled into x, each layer updates
// x and adds its skip into the accumulator, and a causal head convolution turns the accumulator
// into headOutput.
struct LayerArray
{
    // skipRows is the accumulator's height and matches every layer's skipRows(); headSize is the
    // head's output rows.
    int inputSize = 0, channels = 0, headSize = 0, skipRows = 0;
    Dense rechannel;
    std::vector<Layer> layers;
    CausalConv head;
    // WaveNet::run() reads x and headOutput as the next array's input and starting accumulator, so
    // they must stay intact until that array runs.
    Eigen::MatrixXf x, accumulator, headOutput;

    void resetState (int maxBlock, Budget& budget)
    {
        for (auto& layer : layers)
            layer.resetState (maxBlock, budget);
        head.resetState (maxBlock, budget);
        budget.take ((std::uint64_t) (channels + skipRows + headSize) * (std::uint64_t) maxBlock, "a WaveNet layer array buffer");
        x.setZero (channels, maxBlock);
        accumulator.setZero (skipRows, maxBlock);
        headOutput.setZero (headSize, maxBlock);
    }

    // previousHead, when given, seeds the accumulator so that this array's skips sum on top of the
    // previous array's head output; makeWaveNet checks that the heights match.
    void process (const ConstBlock& input, const ConstBlock& condition, const ConstBlock* previousHead)
    {
        const auto n = input.cols();
        auto xb = x.leftCols (n);
        auto acc = accumulator.leftCols (n);
        rechannel.apply (input, xb);
        if (previousHead != nullptr)
            acc = *previousHead;
        else
            acc.setZero();
        for (auto& layer : layers)
            layer.process (xb, condition, acc);
        head.apply (acc, headOutput.leftCols (n));
    }
};

class WaveNet final : public DSP
{
public:
    WaveNet (double rate, int inputs, int outputs, const DspLoadOptions& options) : DSP (rate, inputs, outputs, options) {}

    // A slimmable WaveNet prewarms as the plain one but reports no prewarm length, as the
    // reference library does.
    long long GetPrewarmSamples() const override { return slimmable ? 0 : prewarmSamples; }
    // The full prewarm length, given even when GetPrewarmSamples() reports 0 for a slimmable
    // model.
    long long prewarmLength() const override { return prewarmSamples; }

    // Sizes every buffer for blocks of up to maxBlock columns; processBlock() must not receive
    // wider blocks.
    void resetState (int maxBlock, Budget& budget) override
    {
        if (conditionModel != nullptr)
        {
            conditionModel->resetState (maxBlock, budget);
            budget.take ((std::uint64_t) conditionModel->NumOutputChannels() * (std::uint64_t) maxBlock, "the condition buffer");
            condition.setZero (conditionModel->NumOutputChannels(), maxBlock);
        }
        for (auto& array : arrays)
            array.resetState (maxBlock, budget);
        for (auto& conv : postHead)
            conv.resetState (maxBlock, budget);
        if (! postHead.empty())
        {
            budget.take (2 * (std::uint64_t) postHeadRows * (std::uint64_t) maxBlock, "the post-stack head buffers");
            postBuffers[0].setZero (postHeadRows, maxBlock);
            postBuffers[1].setZero (postHeadRows, maxBlock);
        }
    }

    // With a condition model, that model runs first on the same input and its output becomes the
    // condition every layer sees; without one, the input itself is the condition.
    void processBlock (const ConstBlock& in, Block out) override
    {
        const auto n = in.cols();
        if (conditionModel != nullptr)
        {
            conditionModel->processBlock (in, condition.leftCols (n));
            run (in, condition.leftCols (n), out);
        }
        else
            run (in, in, out);
    }

    // Multiplies the last array's head output; makeWaveNet sets it from the last weight it reads.
    double headScale = 1.0f;
    // Samples of history the model needs; makeWaveNet sums it from the condition model and each
    // lookback.
    long long prewarmSamples = 1;
    bool slimmable = false;
    std::unique_ptr<DSP> conditionModel;
    std::vector<LayerArray> arrays;
    std::vector<CausalConv> postHead;
    std::vector<std::unique_ptr<Activation>> postActivations;
    // Height of both ping-pong buffers of the post-stack head.
    int postHeadRows = 0;

private:
    void run (const ConstBlock& in, const ConstBlock& cond, Block out)
    {
        const auto n = in.cols();
        // Array 0 reads the model input; each later array reads the previous array's x and starts
        // its accumulator from that array's headOutput.
        for (std::size_t a = 0; a < arrays.size(); ++a)
        {
            if (a == 0)
                arrays[a].process (in, cond, nullptr);
            else
            {
                const ConstBlock previousHead (arrays[a - 1].headOutput.leftCols (n));
                arrays[a].process (arrays[a - 1].x.leftCols (n), cond, &previousHead);
            }
        }
        const auto& last = arrays.back().headOutput;
        const float scale = (float) headScale;
        if (postHead.empty())
        {
            out = scale * last.leftCols (n);
            return;
        }
        // Post-stack head: the two buffers alternate, each stage activating its input in place and
        // convolving into the other buffer, the last stage into out. Example with three stages:
        // buffer 0 to 1, buffer 1 to 0, buffer 0 to out.
        postBuffers[0].topLeftCorner (last.rows(), n) = scale * last.leftCols (n);
        Eigen::Index rows = last.rows();
        for (std::size_t i = 0; i < postHead.size(); ++i)
        {
            // rows tracks the current stage's input height, which goes from the last head size to
            // the head channels.
            auto w = postBuffers[i % 2].topLeftCorner (rows, n);
            postActivations[i]->apply (w);
            const auto outRows = postHead[i].outputs();
            if (i + 1 == postHead.size())
                postHead[i].apply (w, out);
            else
                postHead[i].apply (w, postBuffers[(i + 1) % 2].topLeftCorner (outRows, n));
            rows = outRows;
        }
    }

    Eigen::MatrixXf condition;
    // Both have postHeadRows rows, the larger of the last head size and the head channels, so
    // either fits any stage's input or output.
    Eigen::MatrixXf postBuffers[2];
};

//==============================================================================
/** A per-layer value: a list of one entry per layer, or one value for all. */
const nlohmann::json* perLayer (const nlohmann::json* value, std::size_t layer, std::size_t layers, const std::string& path)
{
    // A non-array value, or a missing key as nullptr, passes through unchanged and applies to
    // every layer.
    if (value == nullptr || ! value->is_array())
        return value;
    if (value->size() != layers)
        fail ("\"" + path + "\" must list one entry per layer (" + std::to_string (layers) + ")");
    // A null entry yields nullptr, so the caller's default, or its missing-key error, applies to
    // that layer alone.
    const auto& entry = (*value)[layer];
    return entry.is_null() ? nullptr : &entry;
}

// gating_mode, shared or per layer, takes precedence; only without it does the boolean "gated" key
// choose between gated and none.
Gating gatingOf (const nlohmann::json& array, std::size_t layer, std::size_t layers, const std::string& path)
{
    if (const auto* mode = perLayer (findKey (array, "gating_mode"), layer, layers, keyPath (path, "gating_mode")))
    {
        const auto name = stringOf (*mode, keyPath (path, "gating_mode"));
        if (name == "none")
            return Gating::none;
        if (name == "gated")
            return Gating::gated;
        if (name == "blended")
            return Gating::blended;
        fail ("Unknown gating mode \"" + name + "\" at \"" + keyPath (path, "gating_mode") + "\"");
    }
    return boolKeyOr (array, "gated", path, false) ? Gating::gated : Gating::none;
}

// Only ever sets slimmable to true: an absent spec or an empty or missing method leaves it as it
// was, and any method name besides slice_channels_uniform fails.
void checkSlimmable (const nlohmann::json& array, const std::string& path, bool& slimmable)
{
    const auto* spec = findKey (array, "slimmable");
    if (spec == nullptr)
        return;
    const auto specPath = keyPath (path, "slimmable");
    if (! spec->is_object())
        fail ("\"" + specPath + "\" must be an object");
    const auto* method = findKey (*spec, "method");
    const auto name = method == nullptr ? std::string() : stringOf (*method, keyPath (specPath, "method"));
    if (name.empty())
        return;
    if (name != "slice_channels_uniform")
        fail ("Unknown slimmable method \"" + name + "\" at \"" + specPath + "\"");
    slimmable = true;
}

// The defaults of kernel 1 and dilation 1 are the head shape of the flat head_size and head_bias
// form.
struct ArrayShape
{
    int headSize = 0;
    bool headBias = false;
    int headKernel = 1;
    int headDilation = 1;
};

// A "head" object, when present, takes the place of head_size and head_bias.
ArrayShape headOf (const nlohmann::json& array, const std::string& path)
{
    ArrayShape shape;
    if (const auto* head = findKey (array, "head"))
    {
        const auto headPath = keyPath (path, "head");
        if (! head->is_object())
            fail ("\"" + headPath + "\" must be an object");
        shape.headSize = intKey (*head, "out_channels", headPath, 1, kMaxChannels);
        shape.headKernel = intKey (*head, "kernel_size", headPath, 1, kMaxKernelSize);
        shape.headBias = boolKey (*head, "bias", headPath);
        shape.headDilation = intKeyOr (*head, "head_dilation", headPath, 1, kMaxDilation, 1);
    }
    else
    {
        shape.headSize = intKey (array, "head_size", path, 1, kMaxChannels);
        shape.headBias = boolKey (array, "head_bias", path);
    }
    return shape;
}

// Reads one array's config and weights into out. prewarm grows by each layer's lookback and the
// head's, and slimmable is set when the array declares it. Weights are taken in a fixed order: the
// rechannel, then per layer the convolution, mixin, layer1x1, head1x1 and active FiLMs in slot
// order, then the head. Any other order would misassign the flat weight list.
void loadArray (LayerArray& out, const nlohmann::json& array, const std::string& path, BuildContext& context, long long& prewarm,
                bool& slimmable)
{
    if (! array.is_object())
        fail ("\"" + path + "\" must be an object");
    out.inputSize = intKey (array, "input_size", path, 1, kMaxChannels);
    const int conditionSize = intKey (array, "condition_size", path, 1, kMaxChannels);
    const int channels = out.channels = intKey (array, "channels", path, 1, kMaxChannels);
    // The bottleneck defaults to the channel count.
    const int bottleneck = intKeyOr (array, "bottleneck", path, 1, kMaxChannels, channels);
    const auto& dilations = arrayKey (array, "dilations", path);
    const auto layers = dilations.size();
    if (layers == 0 || layers > (std::size_t) kMaxLayers)
        fail ("\"" + keyPath (path, "dilations") + "\" must list 1 to " + std::to_string (kMaxLayers) + " dilations");

    const auto* kernelSize = findKey (array, "kernel_size");
    const auto* kernelSizes = findKey (array, "kernel_sizes");
    // Exactly one of the two kernel keys must appear, and kernel_sizes must have one entry per
    // dilation.
    if ((kernelSize == nullptr) == (kernelSizes == nullptr))
        fail ("\"" + path + "\" must have exactly one of \"kernel_size\" and \"kernel_sizes\"");
    if (kernelSizes != nullptr && (! kernelSizes->is_array() || kernelSizes->size() != layers))
        fail ("\"" + keyPath (path, "kernel_sizes") + "\" must list one kernel size per layer (" + std::to_string (layers) + ")");

    const auto& activations = requireKey (array, "activation", path);
    const auto* secondaries = findKey (array, "secondary_activation");
    const int groupsInput = intKeyOr (array, "groups_input", path, 1, kMaxChannels, 1);
    const int groupsMixin = intKeyOr (array, "groups_input_mixin", path, 1, kMaxChannels, 1);

    bool layer1x1Active = true;
    int layer1x1Groups = 1;
    if (const auto* spec = findKey (array, "layer1x1"))
    {
        const auto specPath = keyPath (path, "layer1x1");
        layer1x1Active = boolKey (*spec, "active", specPath);
        layer1x1Groups = intKey (*spec, "groups", specPath, 1, kMaxChannels);
    }
    bool head1x1Active = false;
    int head1x1Outputs = 0, head1x1Groups = 1;
    if (const auto* spec = findKey (array, "head1x1"))
    {
        const auto specPath = keyPath (path, "head1x1");
        head1x1Active = boolKey (*spec, "active", specPath);
        head1x1Outputs = intKey (*spec, "out_channels", specPath, 1, kMaxChannels);
        head1x1Groups = intKey (*spec, "groups", specPath, 1, kMaxChannels);
    }
    // Read once for the array and copied into every layer; each copy then loads its own weights.
    std::array<Film, filmSlots> films;
    for (int f = 0; f < filmSlots; ++f)
        films[(std::size_t) f].read (findKey (array, filmKeys[f]), keyPath (path, filmKeys[f]));
    if (! layer1x1Active && bottleneck != channels)
        fail ("\"" + path + "\": without layer1x1 the bottleneck (" + std::to_string (bottleneck) + ") must equal the channels ("
              + std::to_string (channels) + ")");
    if (films[layer1x1Post].active && ! layer1x1Active)
        fail ("\"" + path + "\": layer1x1_post_film needs an active layer1x1");
    if (films[head1x1Post].active && ! head1x1Active)
        fail ("\"" + path + "\": head1x1_post_film needs an active head1x1");
    checkSlimmable (array, path, slimmable);
    const auto shape = headOf (array, path);
    out.headSize = shape.headSize;
    // The accumulator's height, also the input rows of the array's head.
    out.skipRows = head1x1Active ? head1x1Outputs : bottleneck;

    out.rechannel.load (context, out.inputSize, channels, false, 1, "\"" + path + "\" rechannel");
    out.layers.resize (layers);
    for (std::size_t l = 0; l < layers; ++l)
    {
        auto& layer = out.layers[l];
        const auto layerPath = indexPath (path + ".layers", l);
        const int dilation = readInt (dilations[l], indexPath (keyPath (path, "dilations"), l), 1, kMaxDilation);
        const int kernel = kernelSizes != nullptr ? readInt ((*kernelSizes)[l], indexPath (keyPath (path, "kernel_sizes"), l), 1, kMaxKernelSize)
                                                  : readInt (*kernelSize, keyPath (path, "kernel_size"), 1, kMaxKernelSize);
        // Example: dilations 1, 2 and 4 with kernel 3 add 2 + 4 + 8 = 14 samples.
        prewarm += (long long) dilation * (kernel - 1);
        layer.channels = channels;
        layer.bottleneck = bottleneck;
        layer.conditionSize = conditionSize;
        layer.gating = gatingOf (array, l, layers, path);
        const int g = layer.gatedRows();

        const auto activationPath = keyPath (path, "activation");
        const auto* activation = perLayer (&activations, l, layers, activationPath);
        if (activation == nullptr)
            fail ("missing key \"" + activationPath + "\" for layer " + std::to_string (l));
        layer.activation = makeActivation (*activation, activationPath, context.options.fastTanh, bottleneck);
        if (layer.gating != Gating::none)
        {
            const auto secondaryPath = keyPath (path, "secondary_activation");
            const auto* secondary = perLayer (secondaries, l, layers, secondaryPath);
            // A missing, null or empty-string secondary activation defaults to Sigmoid for gated
            // and blended layers.
            if (secondary == nullptr || (secondary->is_string() && secondary->get<std::string>().empty()))
                layer.secondary = makeActivation ("Sigmoid", secondaryPath, context.options.fastTanh, bottleneck);
            else
                layer.secondary = makeActivation (*secondary, secondaryPath, context.options.fastTanh, bottleneck);
        }

        layer.conv.load (context, channels, g, kernel, dilation, true, groupsInput, layerPath + " dilated convolution");
        // The mixin is loaded even when it is later appended to the convolution, so its weights
        // are consumed in order either way; it has no bias, so appending its matrix carries all of
        // it.
        layer.mixin.load (context, conditionSize, g, false, groupsMixin, layerPath + " input mixin");
        layer.hasLayer1x1 = layer1x1Active;
        if (layer1x1Active)
            layer.layer1x1.load (context, bottleneck, channels, true, layer1x1Groups, layerPath + " layer1x1");
        layer.hasHead1x1 = head1x1Active;
        if (head1x1Active)
            layer.head1x1.load (context, bottleneck, head1x1Outputs, true, head1x1Groups, layerPath + " head1x1");
        // Rows each slot modulates, in FilmSlot order: x for convPre, the gated rows for convPost,
        // mixinPost and activationPre, the condition for mixinPre, the bottleneck for
        // activationPost, the channels for layer1x1Post and head1x1's outputs for head1x1Post.
        const int filmRows[filmSlots] = { channels, g, conditionSize, g, g, bottleneck, channels, head1x1Outputs };
        layer.films = films;
        for (int f = 0; f < filmSlots; ++f)
            if (layer.films[(std::size_t) f].active)
                layer.films[(std::size_t) f].load (context, conditionSize, filmRows[f], layerPath + " " + filmKeys[f]);
        // Without FiLM between them, the input mixin joins the dilated convolution's product.
        if (kernel > 1 && ! films[convPost].active && ! films[mixinPre].active && ! films[mixinPost].active)
            layer.conv.appendInput (layer.mixin.matrix());
    }
    // The head convolution reads the accumulator, skipRows high, and never uses groups.
    out.head.load (context, out.skipRows, shape.headSize, shape.headKernel, shape.headDilation, shape.headBias, 1, "\"" + path + "\" head");
    prewarm += (long long) shape.headDilation * (shape.headKernel - 1);
}
} // namespace

std::unique_ptr<DSP> makeWaveNet (const nlohmann::json& config, const std::string& path, BuildContext& context, double rate, int depth)
{
    // The layer arrays are the entries of the "layers" list, at least one of them.
    const auto& arrays = arrayKey (config, "layers", path);
    if (arrays.empty() || arrays.size() > (std::size_t) kMaxLayers)
        fail ("\"" + keyPath (path, "layers") + "\" must list at least one layer array");
    // head_scale must be present and numeric in the config, though the scale the model uses is
    // read from the end of the weights below.
    readNumber (requireKey (config, "head_scale", path), keyPath (path, "head_scale"));
    const int inputs = intKeyOr (config, "in_channels", path, 1, kMaxChannels, 1);

    std::unique_ptr<DSP> conditionModel;
    if (const auto* nested = findKey (config, "condition_dsp"))
    {
        const auto nestedPath = keyPath (path, "condition_dsp");
        // Built one nesting level deeper; it must take the WaveNet's input channels and run at the
        // same rate.
        conditionModel = buildDsp (*nested, context.options, depth + 1, nestedPath);
        if (conditionModel->NumInputChannels() != inputs)
            fail ("\"" + nestedPath + "\" takes " + std::to_string (conditionModel->NumInputChannels()) + " input channels, the WaveNet "
                  + std::to_string (inputs));
        if (conditionModel->GetExpectedSampleRate() != rate)
            fail ("the sample rate of \"" + nestedPath + "\" differs from the WaveNet's");
    }
    // Every array's condition_size must equal this: the condition model's outputs, or the input
    // channels without one.
    const int conditionRows = conditionModel != nullptr ? conditionModel->NumOutputChannels() : inputs;

    std::vector<LayerArray> layerArrays (arrays.size());
    // Starts at 1, or at the condition model's reported prewarm; the arrays and the post-stack
    // head add their lookbacks.
    long long prewarm = conditionModel != nullptr ? conditionModel->GetPrewarmSamples() : 1;
    bool slimmable = false;
    for (std::size_t a = 0; a < arrays.size(); ++a)
    {
        const auto arrayPath = indexPath (keyPath (path, "layers"), a);
        const auto& array = arrays[a];
        // Checked here only for objects; loadArray fails for anything else.
        if (array.is_object())
        {
            const int conditionSize = intKey (array, "condition_size", arrayPath, 1, kMaxChannels);
            if (conditionSize != conditionRows)
                fail ("\"" + arrayPath + "\": condition_size " + std::to_string (conditionSize) + " differs from the condition's "
                      + std::to_string (conditionRows) + " channels");
            const int inputSize = intKey (array, "input_size", arrayPath, 1, kMaxChannels);
            // Array 0 reads the model input and later arrays read the previous array's x, so
            // input_size must equal that source's rows.
            const int expectedInput = a == 0 ? inputs : layerArrays[a - 1].channels;
            if (inputSize != expectedInput)
                fail ("\"" + arrayPath + "\": input_size " + std::to_string (inputSize) + " should be " + std::to_string (expectedInput));
        }
        loadArray (layerArrays[a], array, arrayPath, context, prewarm, slimmable);
        if (a > 0)
        {
            const int previousHead = layerArrays[a - 1].headSize;
            // This array's x and accumulator take the previous array's output and head output in
            // run(), so both heights must equal that head size.
            if (layerArrays[a].channels != previousHead || layerArrays[a].skipRows != previousHead)
                fail ("\"" + arrayPath + "\": channels and skip width must equal the previous array's head size ("
                      + std::to_string (previousHead) + ")");
        }
    }

    // Without a post-stack head the model's outputs are the last array's head rows.
    int outputs = layerArrays.back().headSize;
    std::vector<CausalConv> postHead;
    std::vector<std::unique_ptr<Activation>> postActivations;
    int postHeadRows = 0;
    if (const auto* head = findKey (config, "head"))
    {
        const auto headPath = keyPath (path, "head");
        if (slimmable)
            fail ("a slimmable WaveNet cannot have a post-stack head");
        const int headChannels = intKey (*head, "channels", headPath, 1, kMaxChannels);
        const int headOutputs = intKey (*head, "out_channels", headPath, 1, kMaxChannels);
        const auto& kernels = arrayKey (*head, "kernel_sizes", headPath);
        const auto& activation = requireKey (*head, "activation", headPath);
        if (kernels.empty() || kernels.size() > (std::size_t) kMaxLayers)
            fail ("\"" + keyPath (headPath, "kernel_sizes") + "\" must list at least one kernel size");
        const int inChannels = intKeyOr (*head, "in_channels", headPath, 1, kMaxChannels, outputs);
        if (inChannels != outputs)
            fail ("\"" + headPath + "\": in_channels " + std::to_string (inChannels) + " differs from the last head size "
                  + std::to_string (outputs));
        postHead.resize (kernels.size());
        int rows = outputs;
        // Example: a last head size of 1 and 16 head channels give buffers of 16 rows.
        postHeadRows = std::max (outputs, headChannels);
        for (std::size_t i = 0; i < kernels.size(); ++i)
        {
            const int kernel = readInt (kernels[i], indexPath (keyPath (headPath, "kernel_sizes"), i), 1, kMaxKernelSize);
            // Each stage maps rows to the head channels, the last to the head outputs. Example:
            // kernels 3 and 3 with outputs 1, channels 8 and out_channels 2 give 1 to 8, then 8 to
            // 2, adding 4 to prewarm.
            const int next = i + 1 == kernels.size() ? headOutputs : headChannels;
            postActivations.push_back (makeActivation (activation, keyPath (headPath, "activation"), context.options.fastTanh, rows));
            postHead[i].load (context, rows, next, kernel, 1, true, 1, "post-stack head convolution " + std::to_string (i));
            prewarm += kernel - 1;
            rows = next;
        }
        outputs = headOutputs;
    }
    // The head scale is the weight after every convolution of the arrays and the post-stack head.
    context.weights.require (1, "head_scale");
    const float headScale = context.weights.next();

    auto model = std::make_unique<WaveNet> (rate, inputs, outputs, context.options);
    model->headScale = headScale;
    model->prewarmSamples = prewarm;
    model->slimmable = slimmable;
    model->conditionModel = std::move (conditionModel);
    model->arrays = std::move (layerArrays);
    model->postHead = std::move (postHead);
    model->postActivations = std::move (postActivations);
    model->postHeadRows = postHeadRows;
    return model;
}
} // namespace nam
