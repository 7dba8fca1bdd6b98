"""An independent evaluation of ".nam" models in numpy, written from the format description.

It runs a model over a whole signal at once (each convolution over the zero-padded signal, in
double precision on float32 weights), which is how the streaming runner must behave after a
reset. Prewarm is the runner's: the prewarm length rounded up to whole blocks of zeros first.
"""
import numpy as np

FAST_A = 2.45550750702956
FAST_B = 0.893229853513558
FAST_C = 0.821226666969744
FAST_D = 2.44506634652299
FAST_E = 0.814642734961073


def fast_tanh(x):
    ax = np.abs(x)
    return x * (FAST_A + FAST_A * ax + (FAST_B + FAST_C * ax) * x * x) / (FAST_D + (FAST_D + x * x) * np.abs(x + FAST_E * x * ax))


def sigmoid(x):
    return 1.0 / (1.0 + np.exp(-x))


class Weights:
    """The flat weight list, read front to back. With a source instead of values it makes the
    weights up as they are asked for (source(kind, count) -> values), to write model files."""

    def __init__(self, values=None, source=None):
        self.values = None if values is None else np.asarray(values, dtype=np.float64).astype(np.float32).astype(np.float64)
        self.source = source
        self.made = []
        self.pos = 0

    def take(self, count, kind="w"):
        if self.source is not None:
            part = list(self.source(kind, count))
            self.made.extend(part)
            return np.asarray(part, dtype=np.float32).astype(np.float64)
        if self.pos + count > len(self.values):
            raise ValueError("too few weights")
        part = self.values[self.pos:self.pos + count]
        self.pos += count
        return part

    def finish(self):
        if self.source is None and self.pos != len(self.values):
            raise ValueError("%d weights left over" % (len(self.values) - self.pos))


def activation(spec, fast):
    if spec is None or spec == "":
        return None
    name = spec if isinstance(spec, str) else spec["type"]
    p = {} if isinstance(spec, str) else spec
    if name == "Tanh":
        return fast_tanh if fast else np.tanh
    if name == "Fasttanh":
        return fast_tanh
    if name == "Hardtanh":
        return lambda x: np.clip(x, -1.0, 1.0)
    if name == "ReLU":
        return lambda x: np.maximum(x, 0.0)
    if name in ("LeakyReLU", "PReLU"):
        if "negative_slopes" in p:
            slopes = np.asarray(p["negative_slopes"], dtype=np.float32).astype(np.float64)[:, None]
            return lambda x: np.where(x > 0, x, x * slopes)
        s = float(np.float32(p.get("negative_slope", 0.01)))
        return lambda x: np.where(x > 0, x, x * s)
    if name == "Sigmoid":
        return sigmoid
    if name == "SiLU":
        return lambda x: x * sigmoid(x)
    if name == "Hardswish":
        return lambda x: x * np.clip(x + 3.0, 0.0, 6.0) / 6.0
    if name in ("LeakyHardtanh", "LeakyHardTanh"):
        lo, hi = float(np.float32(p.get("min_val", -1.0))), float(np.float32(p.get("max_val", 1.0)))
        ls, hs = float(np.float32(p.get("min_slope", 0.01))), float(np.float32(p.get("max_slope", 0.01)))
        return lambda x: np.where(x < lo, (x - lo) * ls + lo, np.where(x > hi, (x - hi) * hs + hi, x))
    if name == "Softsign":
        return lambda x: x / (1.0 + np.abs(x))
    raise ValueError("unknown activation " + name)


def delay(x, samples):
    """x delayed by samples along time, zeros before the start."""
    if samples == 0:
        return x
    out = np.zeros_like(x)
    out[:, samples:] = x[:, :x.shape[1] - samples]
    return out


class Conv:
    """A causal convolution (a 1x1 map when kernel is 1) with block-diagonal groups."""

    def __init__(self, w, cin, cout, kernel=1, dilation=1, bias=True, groups=1):
        assert cin % groups == 0 and cout % groups == 0
        gi, go = cin // groups, cout // groups
        raw = w.take(cout * gi * kernel).reshape(groups, go, gi, kernel)
        self.taps = np.zeros((kernel, cout, cin))
        for g in range(groups):
            for k in range(kernel):
                self.taps[k, g * go:(g + 1) * go, g * gi:(g + 1) * gi] = raw[g, :, :, k]
        self.bias = w.take(cout) if bias else np.zeros(cout)
        self.kernel, self.dilation = kernel, dilation

    def __call__(self, x):
        y = self.bias[:, None] + np.zeros((self.taps.shape[1], x.shape[1]))
        for k in range(self.kernel):
            y += self.taps[k] @ delay(x, self.dilation * (self.kernel - 1 - k))
        return y


class Film:
    def __init__(self, w, spec, cond, size):
        self.shift = spec.get("shift", True)
        self.size = size
        self.conv = Conv(w, cond, (2 if self.shift else 1) * size, 1, 1, True, spec.get("groups", 1))

    def __call__(self, x, c):
        sc = self.conv(c)
        return x * sc[:self.size] + (sc[self.size:] if self.shift else 0.0)


FILMS = ["conv_pre_film", "conv_post_film", "input_mixin_pre_film", "input_mixin_post_film",
         "activation_pre_film", "activation_post_film", "layer1x1_post_film", "head1x1_post_film"]


def per_layer(value, i):
    return value[i] if isinstance(value, list) else value


def film_spec(value):
    if value is None or value is False:
        return None
    if value.get("active", True) is False:
        return None
    return value


class LayerArray:
    def __init__(self, w, a, fast):
        self.cin, cond, C = a["input_size"], a["condition_size"], a["channels"]
        B = a.get("bottleneck", C)
        dil = a["dilations"]
        kernels = a["kernel_sizes"] if "kernel_sizes" in a else [a["kernel_size"]] * len(dil)
        if "gating_mode" in a:
            gating = [per_layer(a["gating_mode"], i) for i in range(len(dil))]
        else:
            gating = ["gated" if a.get("gated", False) else "none"] * len(dil)
        l1 = a.get("layer1x1", {"active": True, "groups": 1})
        h1 = a.get("head1x1", None) or {"active": False}
        if "head" in a and a["head"] is not None:
            head = a["head"]
            self.head_size, hk, hb, hd = head["out_channels"], head["kernel_size"], head["bias"], head.get("head_dilation", 1)
        else:
            self.head_size, hk, hb, hd = a["head_size"], 1, a["head_bias"], 1
        self.prewarm = sum(d * (k - 1) for d, k in zip(dil, kernels)) + hd * (hk - 1)
        self.channels = C
        self.rechannel = Conv(w, self.cin, C, bias=False)
        self.layers = []
        for i, (d, k) in enumerate(zip(dil, kernels)):
            mode = gating[i]
            g = 1 if mode == "none" else 2
            act = activation(per_layer(a["activation"], i), fast)
            sec = per_layer(a.get("secondary_activation"), i) if "secondary_activation" in a else None
            act2 = None if mode == "none" else (activation(sec, fast) if sec not in (None, "") else sigmoid)
            L = dict(mode=mode, B=B, act=act, act2=act2)
            L["conv"] = Conv(w, C, g * B, k, d, True, a.get("groups_input", 1))
            L["mixin"] = Conv(w, cond, g * B, bias=False, groups=a.get("groups_input_mixin", 1))
            L["l1"] = Conv(w, B, C, groups=l1["groups"]) if l1["active"] else None
            L["h1"] = Conv(w, B, h1["out_channels"], groups=h1["groups"]) if h1["active"] else None
            sizes = [C, g * B, cond, g * B, g * B, B, C, h1.get("out_channels", 0)]
            for name, size in zip(FILMS, sizes):
                spec = film_spec(a.get(name))
                L[name] = Film(w, spec, cond, size) if spec is not None else None
            self.layers.append(L)
        skip = h1["out_channels"] if h1["active"] else B
        self.head = Conv(w, skip, self.head_size, hk, hd, hb)

    def __call__(self, x, c, previous_head):
        h = self.rechannel(x)
        acc = previous_head.copy() if previous_head is not None else 0.0
        for L in self.layers:
            f = lambda name, v, cc=c: L[name](v, cc) if L[name] is not None else v
            B = L["B"]
            a = L["conv"](f("conv_pre_film", h))
            a = f("conv_post_film", a)
            m = L["mixin"](f("input_mixin_pre_film", c))
            m = f("input_mixin_post_film", m)
            z = f("activation_pre_film", a + m)
            if L["mode"] == "none":
                z = L["act"](z)
            elif L["mode"] == "gated":
                z = L["act"](z[:B]) * L["act2"](z[B:])
            else:
                alpha = L["act2"](z[B:])
                z = alpha * L["act"](z[:B]) + (1.0 - alpha) * z[:B]
            z = f("activation_post_film", z)
            if L["l1"] is not None:
                r = L["l1"](z)
                if L["mode"] == "blended":
                    r = f("layer1x1_post_film", r)
                h = h + r
            s = f("head1x1_post_film", L["h1"](z)) if L["h1"] is not None else z
            acc = acc + s
        return h, self.head(acc)


class WaveNet:
    def __init__(self, w, cfg, fast, rate):
        self.cond_model = None
        self.inputs = cfg.get("in_channels", 1)
        if cfg.get("condition_dsp") is not None:
            self.cond_model = build(cfg["condition_dsp"], fast, w.source)
            assert self.cond_model.rate == rate
        self.arrays = [LayerArray(w, a, fast) for a in cfg["layers"]]
        self.prewarm = (self.cond_model.prewarm if self.cond_model else 1) + sum(a.prewarm for a in self.arrays)
        self.outputs = self.arrays[-1].head_size
        self.post = []
        head = cfg.get("head")
        if head is not None:
            act = activation(head["activation"], fast)
            rows = self.outputs
            for i, k in enumerate(head["kernel_sizes"]):
                nxt = head["out_channels"] if i + 1 == len(head["kernel_sizes"]) else head["channels"]
                self.post.append((act, Conv(w, rows, nxt, k, 1, True)))
                self.prewarm += k - 1
                rows = nxt
            self.outputs = head["out_channels"]
        self.head_scale = w.take(1)[0]

    def __call__(self, x):
        c = self.cond_model(x) if self.cond_model else x
        h, head = x, None
        for a in self.arrays:
            h, head = a(h, c, head)
        y = self.head_scale * head
        for act, conv in self.post:
            y = conv(act(y))
        return y


class ConvNet:
    def __init__(self, w, cfg, fast):
        C, self.inputs, self.outputs = cfg["channels"], cfg.get("in_channels", 1), cfg.get("out_channels", 1)
        bn, groups = cfg["batchnorm"], cfg.get("groups", 1)
        self.blocks = []
        for i, d in enumerate(cfg["dilations"]):
            conv = Conv(w, self.inputs if i == 0 else C, C, 2, d, not bn, groups)
            norm = None
            if bn:
                mean, var, weight, bias = (w.take(C, kind) for kind in ("mean", "var", "weight", "bias"))
                eps = w.take(1, "eps")[0]
                s = weight / np.sqrt(eps + var)
                norm = (s, bias - s * mean)
            self.blocks.append((conv, norm, activation(cfg["activation"], fast)))
        self.head = Conv(w, C, self.outputs)
        self.prewarm = 1 + sum(cfg["dilations"])

    def __call__(self, x):
        for conv, norm, act in self.blocks:
            x = conv(x)
            if norm is not None:
                x = x * norm[0][:, None] + norm[1][:, None]
            x = act(x)
        return self.head(x)


class LSTM:
    def __init__(self, w, cfg, fast, rate):
        self.inputs, H = cfg["input_size"], cfg["hidden_size"]
        self.outputs = cfg.get("out_channels", 1)
        self.layers = []
        for l in range(cfg["num_layers"]):
            n = self.inputs if l == 0 else H
            W = w.take(4 * H * (n + H)).reshape(4 * H, n + H)
            self.layers.append([W, w.take(4 * H), w.take(H, "state").copy(), w.take(H, "state").copy()])
        self.head_w = w.take(self.outputs * H).reshape(self.outputs, H)
        self.head_b = w.take(self.outputs)
        self.sig = (lambda v: 0.5 * (fast_tanh(0.5 * v) + 1.0)) if fast else sigmoid
        self.tanh = fast_tanh if fast else np.tanh
        samples = int(0.5 * rate)
        self.prewarm = samples if samples > 0 else 1

    def __call__(self, x):
        H = self.layers[0][2].shape[0]
        for L in self.layers:
            W, b, h, c = L
            n = W.shape[1] - H
            # The input part of every step at once; only the recurrent part runs step by step.
            drive = (W[:, :n] @ x + b[:, None]).T
            recurrent = W[:, n:]
            out = np.empty((x.shape[1], H))
            for t in range(x.shape[1]):
                z = drive[t] + recurrent @ h
                s = self.sig(z)
                c = s[H:2 * H] * c + s[:H] * self.tanh(z[2 * H:3 * H])
                h = s[3 * H:] * self.tanh(c)
                out[t] = h
            L[2], L[3] = h, c
            x = out.T
        return self.head_w @ x + self.head_b[:, None]


class Linear:
    def __init__(self, w, cfg):
        self.inputs, self.outputs = cfg.get("in_channels", 1), cfg.get("out_channels", 1)
        self.taps = w.take(cfg["receptive_field"])
        self.bias = w.take(1)[0] if cfg["bias"] else 0.0
        self.prewarm = 0

    def __call__(self, x):
        y = np.zeros((self.outputs, x.shape[1]))
        for ch in range(min(self.inputs, self.outputs)):
            y[ch] = self.bias + np.convolve(x[ch], self.taps)[:x.shape[1]]
        return y


class Container:
    def __init__(self, cfg, fast, source):
        self.submodels = [build(s["model"], fast, source) for s in cfg["submodels"]]
        active = self.submodels[-1]
        self.inputs, self.outputs, self.prewarm = 1, 1, active.prewarm

    def __call__(self, x):
        return self.submodels[-1](x)


def build(model, fast, source=None):
    """The model object for a parsed file; with a source, the weights are made up (see Weights)."""
    rate = float(model.get("sample_rate", -1.0))
    arch, cfg = model["architecture"], model["config"]
    if arch == "SlimmableContainer":
        m = Container(cfg, fast, source)
    else:
        w = Weights(source=source) if source is not None else Weights(model["weights"])
        if arch == "WaveNet":
            m = WaveNet(w, cfg, fast, rate)
        elif arch == "ConvNet":
            m = ConvNet(w, cfg, fast)
        elif arch == "LSTM":
            m = LSTM(w, cfg, fast, rate)
        elif arch == "Linear":
            m = Linear(w, cfg)
        else:
            raise ValueError("unknown architecture " + arch)
        w.finish()
        if source is not None:
            model["weights"] = w.made
    m.rate = rate
    return m


def evaluate(model, signal, fast=True, prewarm=True, block=1024):
    """The model's output for a mono float32 signal, after a reset with the given block size."""
    m = build(model, fast)
    zeros = 0
    if prewarm and m.prewarm > 0:
        zeros = -(-m.prewarm // block) * block
    x = np.concatenate([np.zeros(zeros), np.asarray(signal, dtype=np.float32).astype(np.float64)])[None, :]
    return m(x)[0, zeros:]
