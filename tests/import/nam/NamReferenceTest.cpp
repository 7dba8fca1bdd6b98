// Every shared reference model over the shared input, against the reference library's outputs.
#include "import/nam/NamDsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
const std::string referenceDir = KORVALIN_NAM_REFERENCE_DIR;

std::vector<float> readFloats (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<float> values (bytes.size() / sizeof (float));
    std::memcpy (values.data(), bytes.data(), values.size() * sizeof (float));
    return values;
}

nlohmann::json readJson (const std::string& path)
{
    std::ifstream in (path);
    if (! in)
        throw std::runtime_error ("cannot read " + path);
    return nlohmann::json::parse (in);
}

/** Resets with 48000 and 1024 (or the block size when larger), then feeds the input in blocks of
    the given size. */
std::vector<float> run (nam::DSP& model, const std::vector<float>& input, int block)
{
    model.Reset (48000.0, std::max (1024, block));
    std::vector<float> output (input.size());
    for (std::size_t start = 0; start < input.size(); start += (std::size_t) block)
    {
        const float* in = input.data() + start;
        float* out = output.data() + start;
        model.process (&in, &out, (int) std::min<std::size_t> ((std::size_t) block, input.size() - start));
    }
    return output;
}

/** The largest |y - ref| relative to max (1, max |ref|). */
double relativeError (const std::vector<float>& y, const std::vector<float>& ref)
{
    double peak = 1.0, error = 0.0;
    for (std::size_t i = 0; i < ref.size(); ++i)
    {
        peak = std::max (peak, (double) std::abs (ref[i]));
        error = std::max (error, (double) std::abs (y[i] - ref[i]));
    }
    return error / peak;
}

class NamReference : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        input = readFloats (referenceDir + "/input.f32");
        ASSERT_EQ (input.size(), 12000u) << "the shared reference data is missing: " << referenceDir;
        file = readJson (referenceDir + "/models/" + GetParam() + ".nam");
        const auto all = readJson (referenceDir + "/manifest.json");
        for (const auto& entry : all["models"])
            if (entry["model_file"] == std::string ("models/") + GetParam() + ".nam")
                manifest = entry;
        ASSERT_TRUE (manifest.is_object()) << GetParam();
    }

    std::vector<float> input;
    nlohmann::json file, manifest;
};
} // namespace

// The block sizes the runner must give the reference outputs at: single samples, an odd size,
// small and large blocks, and one larger than the reference's own.
constexpr int blockSizes[] = { 1, 7, 64, 1024, 4096 };

TEST_P (NamReference, MatchesTheReferenceOutputs)
{
    const struct { const char* variant; bool fastTanh, prewarm; } variants[] = {
        { "fast", true, true }, { "exact", false, true }, { "fast-noprewarm", true, false }
    };
    // All models are built before any runs, so a setting of one cannot leak into another; each
    // block size gets a model of its own, since an LSTM's state carries over from run to run.
    constexpr auto blockCount = std::size (blockSizes);
    std::vector<std::unique_ptr<nam::DSP>> models;
    for (const auto& v : variants)
        for (std::size_t b = 0; b < blockCount; ++b)
            models.push_back (nam::get_dsp (file, { v.fastTanh, v.prewarm }));

    for (std::size_t i = 0; i < models.size(); ++i)
    {
        auto& model = *models[i];
        const auto& variant = variants[i / blockCount];
        const int block = blockSizes[i % blockCount];
        EXPECT_EQ (model.GetExpectedSampleRate(), manifest["library_expected_sample_rate"].get<double>());
        EXPECT_EQ (model.GetPrewarmSamples(), manifest["library_prewarm_samples"].get<long long>());
        EXPECT_EQ (model.NumInputChannels(), 1);
        EXPECT_EQ (model.NumOutputChannels(), 1);
        const auto reference = readFloats (referenceDir + "/outputs/" + GetParam() + "." + variant.variant + ".f32");
        ASSERT_EQ (reference.size(), input.size());
        EXPECT_LE (relativeError (run (model, input, block), reference), 1e-5) << variant.variant << ", blocks of " << block;
    }
}

TEST_P (NamReference, OutputDoesNotDependOnTheBlockSize)
{
    const auto model = nam::get_dsp (file, { true, true });
    const auto whole = run (*model, input, 1024);
    for (const int block : { 1, 7, 64, 100, 4096 })
        EXPECT_LE (relativeError (run (*model, input, block), whole), 1e-6) << block;
}

INSTANTIATE_TEST_SUITE_P (NamShared, NamReference,
                          ::testing::Values ("A2", "convnet_relu", "linear_32", "linear_600", "lstm", "slimmable_container",
                                             "slimmable_wavenet", "wavenet", "wavenet_a1_standard", "wavenet_condition_dsp",
                                             "wavenet_gated_legacy"),
                          [] (const auto& info) { return std::string (info.param); });
