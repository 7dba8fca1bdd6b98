// Fuzz entry for the .nam model runner: the input is a model file's text. A model that loads
// is reset and run for a few short blocks.
#include "fuzz/FuzzEntry.h"

#include "import/nam/NamDsp.h"

#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto json = nlohmann::json::parse (data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    nam::DspLoadOptions options;
    options.fastTanh = (size & 1) != 0;
    options.prewarm = false;
    try
    {
        const auto model = nam::get_dsp (json, options);
        constexpr int block = 64;
        model->Reset (48000.0, block);
        std::vector<std::vector<float>> inputs ((std::size_t) model->NumInputChannels(), std::vector<float> (block));
        std::vector<std::vector<float>> outputs ((std::size_t) model->NumOutputChannels(), std::vector<float> (block));
        std::vector<const float*> in;
        std::vector<float*> out;
        for (auto& channel : inputs)
        {
            for (int i = 0; i < block; ++i)
                channel[(std::size_t) i] = (float) ((i * 37) % 19) / 9.0f - 1.0f;
            in.push_back (channel.data());
        }
        for (auto& channel : outputs)
            out.push_back (channel.data());
        for (const int frames : { block, 7, 1 })
            model->process (in.data(), out.data(), frames);
    }
    catch (const std::exception&)
    {
        // Refusing a broken model is the expected outcome.
    }
    return 0;
}
