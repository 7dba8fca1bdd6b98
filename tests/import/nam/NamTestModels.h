#pragma once

// Small model files of every architecture, with exactly the weights their shapes need.
#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace namtest
{
inline nlohmann::json weightList (int count)
{
    auto list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back (0.3 * std::sin (1.7 * i + 0.4));
    return list;
}

inline nlohmann::json modelFile (const char* architecture, nlohmann::json config, int weights)
{
    return { { "version", "0.5.4" }, { "architecture", architecture }, { "config", std::move (config) },
             { "weights", weightList (weights) }, { "sample_rate", 48000 } };
}

/** 3 taps and a bias. */
inline nlohmann::json linearModel()
{
    return modelFile ("Linear", { { "receptive_field", 3 }, { "bias", true } }, 4);
}

/** 2 channels, dilations 1 and 2, no batch norm. */
inline nlohmann::json convNetModel()
{
    return modelFile ("ConvNet", { { "channels", 2 }, { "dilations", { 1, 2 } }, { "batchnorm", false }, { "activation", "Tanh" } }, 19);
}

/** One layer, hidden size 2. */
inline nlohmann::json lstmModel()
{
    return modelFile ("LSTM", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2 } }, 39);
}

/** One layer array: 2 channels, kernel 2, one layer, head size 1 with bias. */
inline nlohmann::json waveNetArray()
{
    return { { "input_size", 1 }, { "condition_size", 1 }, { "channels", 2 }, { "kernel_size", 2 }, { "dilations", { 1 } },
             { "activation", "Tanh" }, { "head_size", 1 }, { "head_bias", true } };
}

inline nlohmann::json waveNetModel()
{
    return modelFile ("WaveNet", { { "layers", { waveNetArray() } }, { "head_scale", 0.02 } }, 24);
}

inline nlohmann::json containerModel()
{
    auto container = modelFile ("SlimmableContainer",
                                { { "submodels", { { { "max_value", 0.5 }, { "model", lstmModel() } },
                                                   { { "max_value", 1.0 }, { "model", linearModel() } } } } },
                                0);
    return container;
}
} // namespace namtest
