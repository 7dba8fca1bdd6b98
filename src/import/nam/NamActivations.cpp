/*
 * Provides the activation functions a NAM model applies to layer values, each as an Activation
 * subclass, and makeActivation, which turns a JSON spec into one of them. All but PerChannelRelu
 * override applySpan and work element by element on an Eigen array span. PerChannelRelu overrides
 * apply instead, because its slope depends on the row. A spec is either a bare type name or an
 * object with a "type" and optional parameters, which are read with fallbacks.
 */
#include "import/nam/NamParts.h"

#include <cmath>

namespace nam
{
namespace
{
struct Tanh final : Activation
{
    void applySpan (Span v) const override { v = v.tanh(); }
};

struct FastTanh final : Activation
{
    void applySpan (Span v) const override { fastTanhInPlace (v); }
};

struct Hardtanh final : Activation
{
    void applySpan (Span v) const override { v = v.max (-1.0f).min (1.0f); }
};

struct Relu final : Activation
{
    void applySpan (Span v) const override { v = v.max (0.0f); }
};

struct LeakyRelu final : Activation
{
    explicit LeakyRelu (float s) : slope (s) {}
    // max (v, 0) + slope min (v, 0): the same values as a select, in plain vector arithmetic.
    void applySpan (Span v) const override { v = v.max (0.0f) + slope * v.min (0.0f); }
    float slope;
};

struct PerChannelRelu final : Activation
{
    explicit PerChannelRelu (Eigen::VectorXf s) : slopes (std::move (s)) {}
    // Each column is one frame whose rows are channels, so slopes (r) scales the negative values
    // of row r. With slopes [0.1, 0.2], the column [-1, -1] becomes [-0.1, -0.2]. makeActivation
    // checks that there is one slope per row.
    void apply (Block x) const override
    {
        for (Eigen::Index c = 0; c < x.cols(); ++c)
        {
            auto v = x.col (c).array();
            v = (v > 0.0f).select (v, v * slopes.array());
        }
    }
    Eigen::VectorXf slopes;
};

struct Sigmoid final : Activation
{
    void applySpan (Span v) const override { v = 1.0f / (1.0f + (-v).exp()); }
};

struct Silu final : Activation
{
    void applySpan (Span v) const override { v = v / (1.0f + (-v).exp()); }
};

struct Hardswish final : Activation
{
    // v * clamp (v + 3, 0, 6) / 6 is zero at or below -3 and v itself at or above 3. At v = 1 it
    // gives 1 * 4 / 6 ≈ 0.667.
    void applySpan (Span v) const override { v = v * (v + 3.0f).max (0.0f).min (6.0f) / 6.0f; }
};

struct LeakyHardtanh final : Activation
{
    LeakyHardtanh (float lo, float hi, float loSlope, float hiSlope) : minVal (lo), maxVal (hi), minSlope (loSlope), maxSlope (hiSlope) {}
    void applySpan (Span a) const override
    {
        // Below minVal and above maxVal the value continues with the given slope instead of
        // clamping. With the defaults -1, 1, 0.01 and 0.01, a = 3 gives (3 - 1) * 0.01 + 1 = 1.02,
        // and a = -2 gives -1.01.
        a = (a < minVal).select ((a - minVal) * minSlope + minVal, (a > maxVal).select ((a - maxVal) * maxSlope + maxVal, a));
    }
    float minVal, maxVal, minSlope, maxSlope;
};

struct Softsign final : Activation
{
    void applySpan (Span v) const override { v = v / (1.0f + v.abs()); }
};
} // namespace

std::unique_ptr<Activation> makeActivation (const nlohmann::json& spec, const std::string& path, bool fast, int rows)
{
    std::string type;
    const nlohmann::json* params = nullptr;
    if (spec.is_string())
        type = spec.get<std::string>();
    else if (spec.is_object())
    {
        type = stringOf (requireKey (spec, "type", path), keyPath (path, "type"));
        params = &spec;
    }
    else
        fail ("\"" + path + "\" must be an activation name or an object with a \"type\"");

    // A parameter from the spec object, or the fallback when the spec was a bare name.
    const auto param = [&] (const char* key, float fallback) {
        return params == nullptr ? fallback : floatKeyOr (*params, key, path, fallback);
    };

    // "Tanh" becomes the approximation only when fast is set, while "Fasttanh" always does.
    if (type == "Tanh")
        return fast ? std::unique_ptr<Activation> (new FastTanh) : std::unique_ptr<Activation> (new Tanh);
    if (type == "Fasttanh")
        return std::make_unique<FastTanh>();
    if (type == "Hardtanh")
        return std::make_unique<Hardtanh>();
    if (type == "ReLU")
        return std::make_unique<Relu>();
    if (type == "LeakyReLU")
        return std::make_unique<LeakyRelu> (param ("negative_slope", 0.01f));
    if (type == "PReLU")
    {
        // Without a "negative_slopes" list, PReLU is built as a LeakyReLU with one shared slope.
        const auto* slopes = params == nullptr ? nullptr : findKey (*params, "negative_slopes");
        if (slopes == nullptr)
            return std::make_unique<LeakyRelu> (param ("negative_slope", 0.01f));
        const auto slopesPath = keyPath (path, "negative_slopes");
        // The list length must equal rows, the channel count the caller passes, since
        // PerChannelRelu indexes the slopes by row.
        if (! slopes->is_array() || slopes->size() != (std::size_t) rows)
            fail ("\"" + slopesPath + "\" must be a list of " + std::to_string (rows) + " slopes, one per channel");
        Eigen::VectorXf values (rows);
        for (int i = 0; i < rows; ++i)
            values (i) = readFloat ((*slopes)[(std::size_t) i], indexPath (slopesPath, (std::size_t) i));
        return std::make_unique<PerChannelRelu> (std::move (values));
    }
    if (type == "Sigmoid")
        return std::make_unique<Sigmoid>();
    if (type == "SiLU")
        return std::make_unique<Silu>();
    if (type == "Hardswish")
        return std::make_unique<Hardswish>();
    // Both spellings of the type name are accepted.
    if (type == "LeakyHardtanh" || type == "LeakyHardTanh")
        return std::make_unique<LeakyHardtanh> (param ("min_val", -1.0f), param ("max_val", 1.0f), param ("min_slope", 0.01f),
                                                param ("max_slope", 0.01f));
    if (type == "Softsign")
        return std::make_unique<Softsign>();
    fail ("Unknown activation \"" + type + "\" at \"" + path + "\"");
}
} // namespace nam
