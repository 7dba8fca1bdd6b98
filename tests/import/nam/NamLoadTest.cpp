/*
 * Tests the model loader and runtime under nam: the fast tanh and sigmoid approximations,
 * activation specs parsed from JSON, version checks, the message each broken model file gets, the
 * test models' shapes and prewarm lengths, and the rules on Reset and process. loadError turns
 * get_dsp's ModelError into a string, so table rows can compare messages. run resets a model and
 * processes a whole input as one block, and loadWithoutPrewarm builds a model with prewarm off, so
 * its first outputs start from the state in the file. Models come from the namtest builders and
 * are edited as JSON before loading.
 */
#include "import/nam/NamTestModels.h"

#include "import/nam/NamParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>

using namtest::modelFile;
using nlohmann::json;

namespace
{
/** The message get_dsp throws for the model, or "" when it loads. */
std::string loadError (const json& model)
{
    // Only ModelError is caught; any other exception from get_dsp escapes and fails the test.
    try
    {
        nam::get_dsp (model);
        return {};
    }
    catch (const nam::ModelError& e)
    {
        return e.what();
    }
}

/** Runs the whole input in one block after a reset without prewarm. */
std::vector<float> run (nam::DSP& model, const std::vector<float>& input, bool reset = true)
{
    // The block size 64 given to Reset bounds process, so an input longer than 64 samples would be
    // refused.
    if (reset)
        model.Reset (48000.0, 64);
    std::vector<float> output (input.size());
    const float* in = input.data();
    float* out = output.data();
    // One channel in and one out, each passed as an array of one pointer.
    model.process (&in, &out, (int) input.size());
    return output;
}

std::unique_ptr<nam::DSP> loadWithoutPrewarm (const json& model, bool fastTanh = false)
{
    nam::DspLoadOptions options;
    // With prewarm off, the state after Reset is the one the file gives, which the LSTM tests
    // compare against.
    options.prewarm = false;
    options.fastTanh = fastTanh;
    return nam::get_dsp (model, options);
}
} // namespace

TEST (NamFastTanh, FollowsTheFormulaAndItsErrorBounds)
{
    // Values of the formula evaluated in float arithmetic.
    const struct { float x, y; } table[] = {
        { 0.0f, 0.0f },          { 0.1f, 0.10000880f },   { 0.58f, 0.52222925f }, { -0.58f, -0.52222925f },
        { 1.0f, 0.76184350f },   { 2.0f, 0.96371740f },   { -3.0f, -0.99510837f }, { 10.0f, 1.00032997f },
        { 1e4f, 1.00806797f },
    };
    // The table holds the formula's values, not tanh's: fastTanh(10) is above 1, so the
    // approximation overshoots for large inputs.
    for (const auto& row : table)
        EXPECT_NEAR (nam::fastTanh (row.x), row.y, 2e-7f) << row.x;

    float worst = 0.0f, worstAt = 0.0f;
    // Scans x from 0 to 5 in steps of 1e-4 and tracks the largest error against std::tanh and
    // where it occurs. Negative x is covered by the odd symmetry checked in the same loop.
    for (int i = 0; i <= 50000; ++i)
    {
        const float x = (float) i * 1e-4f;
        const float error = std::abs (nam::fastTanh (x) - std::tanh (x));
        if (error > worst)
            worst = error, worstAt = x;
        EXPECT_FLOAT_EQ (nam::fastTanh (-x), -nam::fastTanh (x));
        EXPECT_NEAR (nam::fastSigmoid (x), 1.0f / (1.0f + std::exp (-x)), 2.3e-4f) << x;
        // fastSigmoid must be built exactly from fastTanh, since sigmoid(x) = (tanh(x / 2) + 1) /
        // 2.
        EXPECT_FLOAT_EQ (nam::fastSigmoid (x), 0.5f * (nam::fastTanh (0.5f * x) + 1.0f));
    }
    EXPECT_LT (worst, 4.5e-4f);
    EXPECT_NEAR (worstAt, 0.58f, 0.02f);
    // For a huge input the formula settles near a fixed ratio above 1, not at 1.
    EXPECT_NEAR (nam::fastTanh (1e6f), 0.821226666969744f / 0.814642734961073f, 1e-5f);
}

TEST (NamActivation, EachNameAndParameterGivesItsFunction)
{
    const float inputs[] = { -4.0f, -1.5f, -0.25f, 0.0f, 0.5f, 2.0f };
    const auto sigmoid = [] (float x) { return 1.0f / (1.0f + std::exp (-x)); };
    // A spec is either a bare name or an object with a type and parameters. Bare LeakyReLU uses a
    // slope of 0.01, and bare LeakyHardtanh clips at -1 and 1 with slopes of 0.01.
    const struct
    {
        json spec;
        std::function<float (float)> expected;
    } table[] = {
        { "Tanh", [] (float x) { return std::tanh (x); } },
        { "Fasttanh", [] (float x) { return nam::fastTanh (x); } },
        { "Hardtanh", [] (float x) { return std::max (-1.0f, std::min (1.0f, x)); } },
        { "ReLU", [] (float x) { return std::max (0.0f, x); } },
        { "LeakyReLU", [] (float x) { return x > 0 ? x : 0.01f * x; } },
        { { { "type", "LeakyReLU" }, { "negative_slope", 0.2 } }, [] (float x) { return x > 0 ? x : 0.2f * x; } },
        { { { "type", "PReLU" }, { "negative_slope", 0.3 } }, [] (float x) { return x > 0 ? x : 0.3f * x; } },
        { "Sigmoid", sigmoid },
        { "SiLU", [&] (float x) { return x * sigmoid (x); } },
        { "Hardswish", [] (float x) { return x * std::max (0.0f, std::min (6.0f, x + 3.0f)) / 6.0f; } },
        { "LeakyHardtanh", [] (float x) { return x < -1 ? (x + 1) * 0.01f - 1 : x > 1 ? (x - 1) * 0.01f + 1 : x; } },
        { { { "type", "LeakyHardTanh" }, { "min_val", -2 }, { "max_val", 0.25 }, { "min_slope", 0.5 }, { "max_slope", 0.1 } },
          [] (float x) { return x < -2 ? (x + 2) * 0.5f - 2 : x > 0.25f ? (x - 0.25f) * 0.1f + 0.25f : x; } },
        { "Softsign", [] (float x) { return x / (1 + std::abs (x)); } },
    };
    for (const auto& row : table)
    {
        // Built for one channel with the fast option off, then applied in place to a 1 x 6 matrix
        // of the inputs.
        const auto activation = nam::makeActivation (row.spec, "activation", false, 1);
        Eigen::MatrixXf values (1, 6);
        for (int i = 0; i < 6; ++i)
            values (0, i) = inputs[i];
        activation->apply (values);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (values (0, i), row.expected (inputs[i]), 2e-6f) << row.spec.dump() << " at " << inputs[i];
    }
}

TEST (NamActivation, FastTanhOptionReplacesOnlyTanhAndPReluSlopesGoPerChannel)
{
    // Two channels of three samples, so the PReLU part can give each row its own slope.
    Eigen::MatrixXf values (2, 3);
    values << -2.0f, 0.3f, 1.5f, -1.0f, -0.5f, 4.0f;
    const Eigen::MatrixXf original = values;
    // With the option true, Tanh becomes fastTanh.
    nam::makeActivation ("Tanh", "a", true, 2)->apply (values);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_NEAR (values (i), nam::fastTanh (original (i)), 1e-7f);

    values = original;
    nam::makeActivation ("Sigmoid", "a", true, 2)->apply (values);
    // Sigmoid stays exact with the option on: sigmoid(-2) = 1 / (1 + e^2).
    EXPECT_NEAR (values (0, 0), 1.0f / (1.0f + std::exp (2.0f)), 1e-7f);

    values = original;
    nam::makeActivation ({ { "type", "PReLU" }, { "negative_slopes", { 0.5, 0.25 } } }, "a", false, 2)->apply (values);
    // Row 0 has slope 0.5, so -2 gives -1. Row 1 has slope 0.25, so -1 gives -0.25 and -0.5 gives
    // -0.125, while a positive 4 is kept.
    EXPECT_FLOAT_EQ (values (0, 0), -1.0f);
    EXPECT_FLOAT_EQ (values (1, 0), -0.25f);
    EXPECT_FLOAT_EQ (values (1, 1), -0.125f);
    EXPECT_FLOAT_EQ (values (1, 2), 4.0f);

    // A single slope for two channels is refused.
    EXPECT_THROW (nam::makeActivation ({ { "type", "PReLU" }, { "negative_slopes", { 0.5 } } }, "a", false, 2), nam::ModelError);
    try
    {
        nam::makeActivation ("Swish", "config.activation", false, 1);
        FAIL();
    }
    catch (const nam::ModelError& e)
    {
        // The message names the unknown type and the path passed in.
        EXPECT_STREQ (e.what(), "Unknown activation \"Swish\" at \"config.activation\"");
    }
}

TEST (NamLoad, VersionsLoadWarnOrAreRefused)
{
    // The listed versions from 0.5.0 to 0.7.0 load without warnings and 0.7.3 loads with one.
    // 0.4.9, 0.8.0, 1.0.0 and strings that are not three dotted parts are refused.
    const struct { const char* version; const char* error; bool warns; } table[] = {
        { "0.5.0", "", false },
        { "0.5.4", "", false },
        { "0.6.1", "", false },
        { "0.7.0", "", false },
        { "0.7.3", "", true },
        { "0.4.9", "Model config version 0.4.9 is older than the oldest supported version 0.5.0.", false },
        { "0.8.0", "Model config is an unsupported version 0.8.0.", false },
        { "1.0.0", "Model config is an unsupported version 1.0.0.", false },
        { "0.5", "Model config version \"0.5\" is not of the form MAJOR.MINOR.PATCH.", false },
        { "0.5.x", "Model config version \"0.5.x\" is not of the form MAJOR.MINOR.PATCH.", false },
        { "", "Model config version \"\" is not of the form MAJOR.MINOR.PATCH.", false },
    };
    for (const auto& row : table)
    {
        auto model = namtest::linearModel();
        model["version"] = row.version;
        EXPECT_EQ (loadError (model), row.error) << row.version;
        // An empty expected error means the model should load, so its warnings are checked too.
        if (*row.error == 0)
        {
            const auto dsp = nam::get_dsp (model);
            ASSERT_EQ (dsp->GetLoadWarnings().size(), row.warns ? 1u : 0u) << row.version;
            if (row.warns)
            {
                EXPECT_NE (dsp->GetLoadWarnings()[0].find ("0.7.3"), std::string::npos);
            }
        }
    }
}

TEST (NamLoad, BrokenFilesAreRefusedWithAClearMessage)
{
    using Edit = std::function<void (json&)>;
    // Builds an edit that drops the last weight for a negative delta, or otherwise appends one
    // weight of 0.5, making the count one short or one long.
    const auto weights = [] (int delta) {
        return Edit ([delta] (json& m) {
            auto& w = m["weights"];
            if (delta < 0)
                w.erase (w.size() - 1);
            else
                w.push_back (0.5);
        });
    };
    // The same edit, applied to the weights of the second submodel of a container.
    const auto nestedWeights = [] (int delta) {
        return Edit ([delta] (json& m) {
            auto& w = m["config"]["submodels"][1]["model"]["weights"];
            if (delta < 0)
                w.erase (w.size() - 1);
            else
                w.push_back (0.5);
        });
    };
    // Applies an edit to the first layer array of a WaveNet config.
    const auto array = [] (std::function<void (json&)> edit) {
        return Edit ([edit] (json& m) { edit (m["config"]["layers"][0]); });
    };
    // Appends a second layer array to a WaveNet and adds extraWeights more weights to the
    // top-level list.
    const auto secondArray = [] (json& m, json second, int extraWeights) {
        m["config"]["layers"].push_back (std::move (second));
        for (int i = 0; i < extraWeights; ++i)
            m["weights"].push_back (0.1);
    };
    // Wraps a Linear model in depth WaveNets, each holding the previous model as its
    // condition_dsp; a depth of 9 goes past the 8 levels named in the expected message.
    const auto nested = [] (int depth) {
        auto model = namtest::linearModel();
        for (int i = 0; i < depth; ++i)
        {
            auto parent = namtest::waveNetModel();
            parent["config"]["condition_dsp"] = model;
            model = parent;
        }
        return model;
    };

    const struct
    {
        const char* name;
        json model;
        Edit edit;
        const char* message;
    } table[] = {
        { "not an object", json::array(), [] (json&) {}, "the model file is not a JSON object" },
        { "no version", namtest::linearModel(), [] (json& m) { m.erase ("version"); }, "missing key \"version\"" },
        { "no architecture", namtest::linearModel(), [] (json& m) { m.erase ("architecture"); }, "missing key \"architecture\"" },
        { "no config", namtest::linearModel(), [] (json& m) { m.erase ("config"); }, "missing key \"config\"" },
        { "no weights", namtest::linearModel(), [] (json& m) { m.erase ("weights"); }, "missing key \"weights\"" },
        { "null version", namtest::linearModel(), [] (json& m) { m["version"] = nullptr; }, "missing key \"version\"" },
        { "version a number", namtest::linearModel(), [] (json& m) { m["version"] = 0.5; }, "\"version\" must be a text" },
        { "config a list", namtest::linearModel(), [] (json& m) { m["config"] = json::array(); }, "\"config\" must be an object" },
        { "weights a text", namtest::linearModel(), [] (json& m) { m["weights"] = "1,2"; }, "\"weights\" must be a list" },
        { "weight a text", namtest::linearModel(), [] (json& m) { m["weights"][2] = "x"; }, "\"weights[2]\" must be a number" },
        { "weight beyond float", namtest::linearModel(), [] (json& m) { m["weights"][0] = 1e300; }, "\"weights[0]\" is out of the float range" },
        { "sample rate a text", namtest::linearModel(), [] (json& m) { m["sample_rate"] = "48k"; }, "\"sample_rate\" must be a number" },
        { "unknown architecture", namtest::linearModel(), [] (json& m) { m["architecture"] = "Transformer"; },
          "No config parser registered for architecture: Transformer" },
        { "Linear no receptive field", namtest::linearModel(), [] (json& m) { m["config"].erase ("receptive_field"); },
          "missing key \"config.receptive_field\"" },
        { "Linear bias a number", namtest::linearModel(), [] (json& m) { m["config"]["bias"] = 1; }, "\"config.bias\" must be true or false" },
        { "Linear negative taps", namtest::linearModel(), [] (json& m) { m["config"]["receptive_field"] = -3; },
          "\"config.receptive_field\" must be an integer from 1 to" },
        { "Linear one short", namtest::linearModel(), weights (-1), "Weight mismatch: too few weights" },
        { "Linear one long", namtest::linearModel(), weights (1), "Weight mismatch: 1 weights left over" },
        { "ConvNet one short", namtest::convNetModel(), weights (-1), "Weight mismatch: too few weights (the ConvNet head" },
        { "ConvNet one long", namtest::convNetModel(), weights (1), "Weight mismatch: 1 weights left over" },
        { "ConvNet channels a text", namtest::convNetModel(), [] (json& m) { m["config"]["channels"] = "2"; },
          "\"config.channels\" must be an integer" },
        { "ConvNet fractional dilation", namtest::convNetModel(), [] (json& m) { m["config"]["dilations"][1] = 1.5; },
          "\"config.dilations[1]\" must be an integer" },
        { "ConvNet groups not dividing", namtest::convNetModel(), [] (json& m) { m["config"]["groups"] = 2; },
          "ConvNet block 0: groups (2) must divide the input (1)" },
        { "LSTM one short", namtest::lstmModel(), weights (-1), "Weight mismatch: too few weights (the LSTM head" },
        { "LSTM one long", namtest::lstmModel(), weights (1), "Weight mismatch: 1 weights left over" },
        { "LSTM input size", namtest::lstmModel(), [] (json& m) { m["config"]["input_size"] = 2; }, "LSTM input_size (2) differs from in_channels (1)" },
        { "WaveNet one short", namtest::waveNetModel(), weights (-1), "Weight mismatch: too few weights (head_scale" },
        { "WaveNet one long", namtest::waveNetModel(), weights (1), "Weight mismatch: 1 weights left over" },
        { "WaveNet no layers", namtest::waveNetModel(), [] (json& m) { m["config"]["layers"] = json::array(); },
          "\"config.layers\" must list at least one layer array" },
        { "WaveNet no head_scale", namtest::waveNetModel(), [] (json& m) { m["config"].erase ("head_scale"); },
          "missing key \"config.head_scale\"" },
        { "WaveNet no channels", namtest::waveNetModel(), array ([] (json& a) { a.erase ("channels"); }),
          "missing key \"config.layers[0].channels\"" },
        { "WaveNet gated a text", namtest::waveNetModel(), array ([] (json& a) { a["gated"] = "yes"; }),
          "\"config.layers[0].gated\" must be true or false" },
        { "WaveNet both kernel keys", namtest::waveNetModel(), array ([] (json& a) { a["kernel_sizes"] = { 2 }; }),
          "must have exactly one of \"kernel_size\" and \"kernel_sizes\"" },
        { "WaveNet kernel sizes short", namtest::waveNetModel(), array ([] (json& a) { a.erase ("kernel_size"), a["kernel_sizes"] = json::array(); }),
          "\"config.layers[0].kernel_sizes\" must list one kernel size per layer (1)" },
        { "WaveNet activations short", namtest::waveNetModel(), array ([] (json& a) { a["activation"] = { "Tanh", "Tanh" }; }),
          "\"config.layers[0].activation\" must list one entry per layer (1)" },
        { "WaveNet unknown gating", namtest::waveNetModel(), array ([] (json& a) { a["gating_mode"] = "mixed"; }),
          "Unknown gating mode \"mixed\"" },
        { "WaveNet condition size", namtest::waveNetModel(), array ([] (json& a) { a["condition_size"] = 2; }),
          "condition_size 2 differs from the condition's 1 channels" },
        { "WaveNet input size", namtest::waveNetModel(), array ([] (json& a) { a["input_size"] = 2; }), "input_size 2 should be 1" },
        { "WaveNet dilated groups", namtest::waveNetModel(), array ([] (json& a) { a["groups_input"] = 3; }),
          "dilated convolution: groups (3) must divide the input (2)" },
        { "WaveNet mixin groups", namtest::waveNetModel(), array ([] (json& a) { a["groups_input_mixin"] = 2; }),
          "input mixin: groups (2) must divide the input (1)" },
        { "WaveNet bottleneck without layer1x1", namtest::waveNetModel(),
          array ([] (json& a) { a["bottleneck"] = 1, a["layer1x1"] = { { "active", false }, { "groups", 1 } }; }),
          "without layer1x1 the bottleneck (1) must equal the channels (2)" },
        { "WaveNet layer1x1 without groups", namtest::waveNetModel(), array ([] (json& a) { a["layer1x1"] = { { "active", true } }; }),
          "missing key \"config.layers[0].layer1x1.groups\"" },
        { "WaveNet post-layer1x1 FiLM without layer1x1", namtest::waveNetModel(),
          array ([] (json& a) { a["layer1x1"] = { { "active", false }, { "groups", 1 } }, a["layer1x1_post_film"] = json::object(); }),
          "layer1x1_post_film needs an active layer1x1" },
        { "WaveNet post-head1x1 FiLM without head1x1", namtest::waveNetModel(), array ([] (json& a) { a["head1x1_post_film"] = { { "shift", false } }; }),
          "head1x1_post_film needs an active head1x1" },
        { "WaveNet FiLM true", namtest::waveNetModel(), array ([] (json& a) { a["conv_pre_film"] = true; }),
          "\"config.layers[0].conv_pre_film\" must be false or an object" },
        { "WaveNet slimmable method", namtest::waveNetModel(), array ([] (json& a) { a["slimmable"] = { { "method", "prune" } }; }),
          "Unknown slimmable method \"prune\"" },
        { "WaveNet second array channels", namtest::waveNetModel(),
          [&] (json& m) {
              auto second = namtest::waveNetArray();
              second["input_size"] = 2;
              second["channels"] = 3;
              secondArray (m, second, 100);
          },
          "\"config.layers[1]\": channels and skip width must equal the previous array's head size (1)" },
        { "WaveNet post head in_channels", namtest::waveNetModel(),
          [] (json& m) { m["config"]["head"] = { { "in_channels", 2 }, { "channels", 2 }, { "out_channels", 1 }, { "kernel_sizes", { 1 } }, { "activation", "ReLU" } }; },
          "in_channels 2 differs from the last head size 1" },
        { "WaveNet condition model rate", namtest::waveNetModel(),
          [] (json& m) {
              auto condition = namtest::linearModel();
              condition["sample_rate"] = 44100;
              m["config"]["condition_dsp"] = condition;
          },
          "the sample rate of \"config.condition_dsp\" differs from the WaveNet's" },
        { "WaveNet broken condition model", namtest::waveNetModel(),
          [] (json& m) {
              auto condition = namtest::linearModel();
              condition["weights"].erase (0);
              m["config"]["condition_dsp"] = condition;
          },
          "Weight mismatch: too few weights" },
        { "WaveNet nested too deep", nested (9), [] (json&) {}, "models are nested deeper than 8 levels" },
        { "WaveNet channels beyond the bound", namtest::waveNetModel(), array ([] (json& a) { a["channels"] = 1000000000; }),
          "\"config.layers[0].channels\" must be an integer from 1 to 4096" },
        { "WaveNet layer of gigabytes", namtest::waveNetModel(), array ([] (json& a) { a["channels"] = 4096, a["bottleneck"] = 4096; }),
          "Weight mismatch: too few weights (\"config.layers[0]\" rechannel needs 4096" },
        { "container submodel one short", namtest::containerModel(), nestedWeights (-1), "Weight mismatch: too few weights" },
        { "container submodel one long", namtest::containerModel(), nestedWeights (1), "Weight mismatch: 1 weights left over" },
        { "container without submodels", namtest::containerModel(), [] (json& m) { m["config"]["submodels"] = json::array(); },
          "\"config.submodels\" must list at least one submodel" },
        { "container last below 1", namtest::containerModel(), [] (json& m) { m["config"]["submodels"][1]["max_value"] = 0.9; },
          "the last submodel's max_value must be at least 1.0" },
        { "container unsorted", namtest::containerModel(), [] (json& m) { m["config"]["submodels"][0]["max_value"] = 2; },
          "the submodels' max_value must ascend" },
        { "container submodel rate", namtest::containerModel(), [] (json& m) { m["config"]["submodels"][0]["model"]["sample_rate"] = 96000; },
          "the sample rate of \"config.submodels[0]\" differs from the container's" },
        { "container submodel without model", namtest::containerModel(), [] (json& m) { m["config"]["submodels"][0].erase ("model"); },
          "missing key \"config.submodels[0].model\"" },
    };
    // Each row copies its model, applies the edit and looks for the expected text within the
    // error, so the message may carry more detail around it.
    for (const auto& row : table)
    {
        auto model = row.model;
        row.edit (model);
        const auto error = loadError (model);
        // A model that loads gives an empty error, which fails the find and is reported as loaded.
        EXPECT_NE (error.find (row.message), std::string::npos) << row.name << ": " << (error.empty() ? "loaded" : error);
    }
}

TEST (NamLoad, TheTestModelsLoadWithTheirShapes)
{
    // prewarm is the sample count each model reports for its 48000 Hz file; the LSTM's 24000 is
    // half the rate.
    const struct { json model; int inputs, outputs; long long prewarm; } table[] = {
        { namtest::linearModel(), 1, 1, 0 },
        { namtest::convNetModel(), 1, 1, 4 },
        { namtest::lstmModel(), 1, 1, 24000 },
        { namtest::waveNetModel(), 1, 1, 2 },
        { namtest::containerModel(), 1, 1, 0 },
    };
    for (const auto& row : table)
    {
        const auto dsp = nam::get_dsp (row.model);
        EXPECT_EQ (dsp->NumInputChannels(), row.inputs);
        EXPECT_EQ (dsp->NumOutputChannels(), row.outputs);
        EXPECT_EQ (dsp->GetPrewarmSamples(), row.prewarm) << row.model["architecture"];
        EXPECT_EQ (dsp->GetExpectedSampleRate(), 48000.0);
    }
    // Without a sample rate, the expected rate is the unknown marker and the LSTM's prewarm drops
    // to 1 sample.
    auto noRate = namtest::lstmModel();
    noRate.erase ("sample_rate");
    const auto lstm = nam::get_dsp (noRate);
    EXPECT_EQ (lstm->GetExpectedSampleRate(), nam::NAM_UNKNOWN_EXPECTED_SAMPLE_RATE);
    EXPECT_EQ (lstm->GetPrewarmSamples(), 1);
}

TEST (NamLoad, LstmRatesWhosePrewarmLengthDoesNotFitAreRefused)
{
    // Places the LSTM as a WaveNet's condition model at the same rate, so the rate check passes
    // and only the prewarm bound can refuse it.
    const auto withCondition = [] (const json& lstm) {
        auto model = namtest::waveNetModel();
        model["sample_rate"] = lstm["sample_rate"];
        model["config"]["condition_dsp"] = lstm;
        return model;
    };
    // The rate is read as a float: half of 9.2e18 so read is just below 2^62.
    const struct { double rate; long long prewarm; } table[] = {
        { 9.2e18, (long long) (0.5 * (double) 9.2e18f) },
        { -9.2e18, 1 },
        { 9.3e18, -1 },
        { -9.3e18, -1 },
        { 3e38, -1 },
        { -3e38, -1 },
    };
    // 9.2e18 read as a float gives a prewarm just under 2^62 and loads. 9.3e18 and larger are
    // refused at either sign, while -9.2e18 loads with a prewarm of 1.
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.rate);
        auto lstm = namtest::lstmModel();
        lstm["sample_rate"] = row.rate;
        // The rate is tried both alone and nested as a condition model, and both must give the
        // same outcome.
        for (const auto& model : { lstm, withCondition (lstm) })
        {
            const auto error = loadError (model);
            if (row.prewarm < 0)
            {
                EXPECT_NE (error.find ("gives a prewarm length beyond 4611686018427387904 samples"), std::string::npos)
                    << (error.empty() ? "loaded" : error);
            }
            else
            {
                EXPECT_EQ (error, "");
            }
        }
        if (row.prewarm >= 0)
        {
            // Only the bare LSTM is checked for the exact count.
            EXPECT_EQ (nam::get_dsp (lstm)->GetPrewarmSamples(), row.prewarm);
        }
    }
}

TEST (NamRun, PrewarmStopsBeforeABlockOnceCancelled)
{
    // The LSTM's state moves with every prewarm sample, so its output tells how far it went.
    const std::vector<float> input { 0.25f, -0.5f, 0.75f };
    // fresh is the output with prewarm off, and afterPrewarm is the output after a completed
    // prewarm. They must differ for the cancel checks below to tell them apart.
    const auto fresh = run (*loadWithoutPrewarm (namtest::lstmModel()), input);
    auto warmed = nam::get_dsp (namtest::lstmModel());
    const auto afterPrewarm = run (*warmed, input);
    ASSERT_NE (fresh, afterPrewarm);

    // Cancel is already set, so prewarm returns false and the state must be as if it never ran.
    std::atomic<bool> cancel { true };
    auto stopped = loadWithoutPrewarm (namtest::lstmModel());
    stopped->Reset (48000.0, 64);
    EXPECT_FALSE (stopped->prewarm (&cancel));
    EXPECT_EQ (run (*stopped, input, false), fresh);

    cancel = false;
    auto finished = loadWithoutPrewarm (namtest::lstmModel());
    finished->Reset (48000.0, 64);
    // With cancel false, prewarm runs to the end and returns true, leaving the same state get_dsp
    // leaves.
    EXPECT_TRUE (finished->prewarm (&cancel));
    EXPECT_EQ (run (*finished, input, false), afterPrewarm);
}

TEST (NamLoad, BuffersBeyondTheBoundAreRefusedAtReset)
{
    // Few weights, but a dilation whose history would take gigabytes.
    auto model = modelFile ("WaveNet", { { "layers", { namtest::waveNetArray() } }, { "head_scale", 0.02 } }, 24);
    model["config"]["layers"][0]["channels"] = 64;
    model["config"]["layers"][0]["dilations"] = { 1 << 20 };
    // Enough weights for the 64-channel array that get_dsp succeeds; the memory bound is met only
    // at Reset.
    model["weights"] = namtest::weightList (64 + (64 * 64 * 2 + 64) + 64 + (64 * 64 + 64) + 65 + 1);
    const auto dsp = nam::get_dsp (model);
    try
    {
        // The history for a dilation of 1 << 20 is sized at Reset, which must throw ModelError.
        dsp->Reset (48000.0, 1024);
        FAIL() << "reset";
    }
    catch (const nam::ModelError& e)
    {
        EXPECT_NE (std::string (e.what()).find ("needs more memory than a model may use"), std::string::npos) << e.what();
    }
    const float in = 1.0f;
    float out = 0.0f;
    const float* input = &in;
    float* output = &out;
    // After the failed Reset the model is still not usable, so process throws invalid_argument.
    EXPECT_THROW (dsp->process (&input, &output, 1), std::invalid_argument);
}

TEST (NamRun, BlocksBeyondTheResetSizeAndMissingResetsAreRefused)
{
    const auto dsp = nam::get_dsp (namtest::waveNetModel());
    std::vector<float> input (65, 0.5f), output (65);
    const float* in = input.data();
    float* out = output.data();
    try
    {
        // process before any Reset throws.
        dsp->process (&in, &out, 1);
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "the model is processed before it was reset");
    }
    // A maximum block size of 0 is refused.
    EXPECT_THROW (dsp->Reset (48000.0, 0), std::invalid_argument);
    dsp->Reset (48000.0, 64);
    try
    {
        // 65 frames after a Reset for 64 are refused; exactly 64 is accepted below.
        dsp->process (&in, &out, 65);
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "a block of 65 frames is larger than the maximum block size 64 given to the reset");
    }
    EXPECT_NO_THROW (dsp->process (&in, &out, 64));
}

TEST (NamRun, LstmStartsFromTheFileStateAndKeepsItAcrossResets)
{
    // Zero weights and biases: every gate is 0.5 and the cell state halves each sample.
    auto model = namtest::lstmModel();
    auto& w = model["weights"];
    // Zeros every weight, then sets only unit 0's initial cell state and head weight, so each
    // output is 0.5 * tanh(c).
    for (auto& v : w)
        v = 0.0;
    w[24 + 8 + 2] = 1.0; // c0 of unit 0
    w[36] = 1.0;         // head weight of unit 0
    const auto dsp = loadWithoutPrewarm (model);
    const auto first = run (*dsp, { 0.0f, 0.0f });
    // c0 = 1 halves to 0.5 in the first step, and the output is the output gate 0.5 times
    // tanh(0.5).
    EXPECT_FLOAT_EQ (first[0], 0.5f * std::tanh (0.5f));
    EXPECT_FLOAT_EQ (first[1], 0.5f * std::tanh (0.25f));
    // run resets again, and the cell continues to 0.125 instead of restarting from 1, so Reset
    // keeps the LSTM state.
    const auto afterReset = run (*dsp, { 0.0f });
    EXPECT_FLOAT_EQ (afterReset[0], 0.5f * std::tanh (0.125f));
}

TEST (NamRun, LinearFiltersEachChannelAndKeepsItsHistoryAcrossResets)
{
    // Receptive field 3 with bias: taps 0.5, 0.25 and 0.125 plus a bias of 0.01, which the
    // expected values show applied to each input channel.
    auto model = modelFile ("Linear", { { "receptive_field", 3 }, { "bias", true }, { "in_channels", 2 }, { "out_channels", 3 } }, 0);
    model["weights"] = { 0.5, 0.25, 0.125, 0.01 };
    const auto dsp = loadWithoutPrewarm (model);
    dsp->Reset (48000.0, 8);
    const float left[] = { 1.0f, 0.0f, 0.0f, 0.0f }, right[] = { 0.0f, 2.0f, 0.0f, 0.0f };
    float outputs[3][4] = {};
    const float* in[] = { left, right };
    float* out[] = { outputs[0], outputs[1], outputs[2] };
    dsp->process (in, out, 2);
    // Reset with a larger block size between the two halves; the last two samples still see the
    // first two, as the expected values show.
    dsp->Reset (48000.0, 16);
    const float* rest[] = { left + 2, right + 2 };
    float* outRest[] = { outputs[0] + 2, outputs[1] + 2, outputs[2] + 2 };
    dsp->process (rest, outRest, 2);

    const float expectedLeft[] = { 0.51f, 0.26f, 0.135f, 0.01f };
    // The right input's 2 arrives at sample 1, giving 2 * 0.5 + 0.01 = 1.01, then 0.51 and 0.26.
    const float expectedRight[] = { 0.01f, 1.01f, 0.51f, 0.26f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (outputs[0][i], expectedLeft[i]) << i;
        EXPECT_FLOAT_EQ (outputs[1][i], expectedRight[i]) << i;
        // The third output channel has no input channel of its own and stays zero.
        EXPECT_EQ (outputs[2][i], 0.0f);
    }
}

TEST (NamRun, FastTanhIsAnOptionOfEachModel)
{
    // Built one after the other, each model keeps its own tanh.
    const auto exact = loadWithoutPrewarm (namtest::convNetModel(), false);
    const auto fast = loadWithoutPrewarm (namtest::convNetModel(), true);
    const auto exactAgain = loadWithoutPrewarm (namtest::convNetModel(), false);
    const std::vector<float> input { 0.9f, -0.6f, 0.3f, 0.58f, 1.2f };
    const auto a = run (*exact, input), b = run (*fast, input), c = run (*exactAgain, input);
    // The two exact models match bit for bit, so building the fast one between them changed no
    // shared state.
    EXPECT_EQ (a, c);
    float largest = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    // The fast model must differ, but by less than 1e-3, as fastTanh's error is bounded.
    EXPECT_GT (largest, 1e-6f);
    EXPECT_LT (largest, 1e-3f);
}
