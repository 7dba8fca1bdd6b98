#!/usr/bin/env python3
"""Writes small ".nam" models for the features no shared reference model exercises: all eight
FiLM modules (with and without shift, grouped), "blended" gating, grouped convolutions, PReLU
with per-channel slopes, LeakyHardtanh, a batch-normalised ConvNet, a two-layer LSTM, the
post-stack head and condition models of other architectures. The weights are pseudo-random
(xorshift), as many as the numpy evaluation reads for the config.

Usage: nam_feature_models.py <folder>
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nam_numpy  # noqa: E402


class Source:
    """Deterministic weights by kind: batch-norm variances positive, eps small."""

    def __init__(self, seed):
        self.state = seed

    def uniform(self):
        s = self.state
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.state = s
        return (s >> 8) / 8388608.0 - 1.0

    def __call__(self, kind, count):
        values = []
        for _ in range(count):
            u = self.uniform()
            if kind == "var":
                v = 0.2 + abs(u)
            elif kind == "eps":
                v = 1e-5
            elif kind == "weight":
                v = 0.5 + 0.5 * abs(u)
            else:
                v = 0.45 * u
            values.append(round(v, 6))
        return values


def model(architecture, config, rate=48000):
    return {"version": "0.7.0", "architecture": architecture, "config": config, "sample_rate": rate}


FILM_ALL = {
    "conv_pre_film": {"active": True, "shift": True, "groups": 1},
    "conv_post_film": {"active": True, "shift": False, "groups": 2},
    "input_mixin_pre_film": {"groups": 2},
    "input_mixin_post_film": {"active": True, "shift": True, "groups": 1},
    "activation_pre_film": {"active": True, "shift": False, "groups": 1},
    "activation_post_film": {"active": True, "shift": True, "groups": 2},
    "layer1x1_post_film": {"active": True, "shift": True, "groups": 2},
    "head1x1_post_film": {"active": True, "shift": True, "groups": 2},
}


def films_and_gating():
    """A two-channel LSTM condition, one array with every FiLM, the three gating modes (the
    post-layer1x1 FiLM applies only to the blended layer), grouped convolutions, per-layer
    activations, bottleneck, head1x1, a dilated head; then a legacy gated array and a post-stack head."""
    condition = model("LSTM", {"num_layers": 1, "input_size": 1, "hidden_size": 3, "out_channels": 2})
    first = {
        "input_size": 1, "condition_size": 2, "channels": 4, "bottleneck": 2,
        "kernel_sizes": [2, 3, 2], "dilations": [1, 2, 3],
        "activation": ["Tanh", {"type": "PReLU", "negative_slopes": [0.1, 0.3]},
                       {"type": "LeakyHardtanh", "min_val": -0.5, "max_val": 0.4, "min_slope": 0.2, "max_slope": 0.05}],
        "gating_mode": ["none", "gated", "blended"],
        "secondary_activation": [None, "Softsign", "Sigmoid"],
        "groups_input": 2, "groups_input_mixin": 2,
        "layer1x1": {"active": True, "groups": 2},
        "head1x1": {"active": True, "out_channels": 2, "groups": 2},
        "head": {"out_channels": 2, "kernel_size": 3, "bias": True, "head_dilation": 2},
    }
    first.update(FILM_ALL)
    second = {
        "input_size": 4, "condition_size": 2, "channels": 2, "kernel_size": 2, "dilations": [1, 4],
        "activation": "Hardtanh", "gated": True, "head_size": 1, "head_bias": False,
    }
    head = {"channels": 3, "out_channels": 1, "kernel_sizes": [2, 1], "activation": "SiLU"}
    return model("WaveNet", {"layers": [first, second], "head": head, "head_scale": 0.5, "condition_dsp": condition})


def blended_with_convnet_condition():
    """Blended gating with the default secondary activation, no layer1x1, a batch-normalised
    ConvNet as the condition model, Hardswish."""
    condition = model("ConvNet", {"channels": 3, "dilations": [1, 2], "batchnorm": True, "activation": "Tanh",
                                  "out_channels": 3})
    array = {
        "input_size": 1, "condition_size": 3, "channels": 3, "kernel_size": 3, "dilations": [1, 3, 9],
        "activation": "Hardswish", "gating_mode": "blended",
        "layer1x1": {"active": False, "groups": 1},
        "input_mixin_post_film": {"shift": False, "groups": 1}, "conv_post_film": False,
        "head": {"out_channels": 1, "kernel_size": 2, "bias": False},
    }
    return model("WaveNet", {"layers": [array], "head_scale": 0.3, "condition_dsp": condition})


def convnet_batchnorm():
    return model("ConvNet", {"channels": 4, "dilations": [1, 2, 4, 8], "batchnorm": True,
                             "activation": {"type": "LeakyReLU", "negative_slope": 0.05}})


def lstm_two_layers():
    return model("LSTM", {"num_layers": 2, "input_size": 1, "hidden_size": 4})


def seven_unit_lstm():
    """A hidden size the runner has no fixed form for: its general path."""
    return model("LSTM", {"num_layers": 2, "input_size": 1, "hidden_size": 7})


def lstm_wide():
    """A wider LSTM than the shared one, two layers: the shape the gate arithmetic is timed on."""
    return model("LSTM", {"num_layers": 2, "input_size": 1, "hidden_size": 16})


def a2_grouped_films():
    """The shared A2's 8-channel WaveNet with its convolutions grouped as far as they go
    (per channel) and every FiLM module active with a shift."""
    kernels = [6] * 14 + [15, 15] + [6] * 7
    dilations = [1, 3, 7, 17, 41, 101, 239] * 2 + [1, 13] + [1, 3, 7, 17, 41, 101, 239]
    array = {
        "input_size": 1, "condition_size": 1, "channels": 8, "bottleneck": 8,
        "kernel_sizes": kernels, "dilations": dilations,
        "activation": {"type": "LeakyReLU", "negative_slope": 0.01},
        "groups_input": 8, "groups_input_mixin": 1,
        "layer1x1": {"active": True, "groups": 8},
        "head1x1": {"active": True, "out_channels": 8, "groups": 8},
        "head": {"out_channels": 1, "kernel_size": 16, "bias": True},
    }
    array.update({key: {"active": True, "shift": True, "groups": 1} for key in FILM_ALL})
    return model("WaveNet", {"layers": [array], "head_scale": 0.02})


def odd_widths():
    """Row counts of 5, 10, 20 and 40 (the runner's general products), a per-channel map among
    them, grouped maps of several inputs per output and a FiLM module of 20 rows."""
    array = {
        "input_size": 1, "condition_size": 1, "channels": 20, "bottleneck": 20,
        "kernel_sizes": [3, 2], "dilations": [1, 4], "activation": "Tanh", "gating_mode": "gated",
        "groups_input": 4,
        "layer1x1": {"active": True, "groups": 20},
        "head1x1": {"active": True, "out_channels": 5, "groups": 5},
        "activation_post_film": {"active": True, "shift": True, "groups": 1},
        "head": {"out_channels": 1, "kernel_size": 2, "bias": True},
    }
    return model("WaveNet", {"layers": [array], "head_scale": 0.3})


MODELS = {
    "films_and_gating": films_and_gating,
    "blended_convnet_condition": blended_with_convnet_condition,
    "convnet_batchnorm": convnet_batchnorm,
    "lstm_two_layers": lstm_two_layers,
    "lstm_wide": lstm_wide,
    "seven_unit_lstm": seven_unit_lstm,
    "a2_grouped_films": a2_grouped_films,
    "odd_widths": odd_widths,
}


def write_models(folder):
    """Writes every model as <folder>/<name>.nam; returns the paths by name."""
    os.makedirs(folder, exist_ok=True)
    paths = {}
    for seed, (name, make) in enumerate(sorted(MODELS.items()), start=1):
        m = make()
        nam_numpy.build(m, True, Source(0x9E3779B9 ^ seed))
        paths[name] = os.path.join(folder, name + ".nam")
        with open(paths[name], "w") as f:
            json.dump(m, f)
    return paths


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for path in write_models(sys.argv[1]).values():
        print(path)
