#!/usr/bin/env python3
"""Independent reference for the clone analysis' tools, written with numpy and scipy.

Usage: clone_reference.py <clone-probe> <group>

Each group writes inputs as raw float32 files, runs the probe on them, recomputes the result
here in double precision (float32 where the arithmetic is defined in single precision, such as
the ramps and the mel grid) and compares within the stated tolerances. Exits 1 on a mismatch.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

F32 = np.float32
FLOAT_MAX = 3.4028235e38
TINY = 2.0 ** -23

failures = []


def check(name, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + name + ((": " + detail) if detail else ""))
    if not ok:
        failures.append(name)


class Probe:
    def __init__(self, exe, folder):
        self.exe = exe
        self.dir = folder

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, values):
        np.asarray(values, dtype="<f4").tofile(self.path(name))
        return self.path(name)

    def get(self, name):
        return np.fromfile(self.path(name), dtype="<f4").astype(np.float64)

    def run(self, *args):
        subprocess.run([self.exe] + [str(a) for a in args], check=True)


def rng(seed):
    return np.random.default_rng(seed)


# --- Oversampler: allpass branches (c + z^-1) / (1 + c z^-1) ------------------------------------

STAGES = [
    [0.045728147, 0.3325011, 0.66320205, 0.93385583, 0.16808754, 0.5044857, 0.80378085],
    [0.05423078, 0.39879698, 0.86291784, 0.19969958, 0.62109685],
    [0.07076595, 0.51316756, 0.2578531, 0.81731737],
    [0.054217525, 0.38308734, 0.74872094, 0.19679797, 0.5731364, 0.9142937],
]


def branches(stage):
    c = [float(F32(v)) for v in STAGES[stage]]
    split = len(c) - len(c) // 2
    return c[:split], c[split:]


def allpass_chain(coefficients, u):
    for c in coefficients:
        u = signal.lfilter([c, 1.0], [1.0, c], u)
    return u


def up_stage(stage, u):
    b0, b1 = branches(stage)
    out = np.empty(2 * len(u))
    out[0::2] = allpass_chain(b0, u)
    out[1::2] = allpass_chain(b1, u)
    return out


def down_stage(stage, u):
    b0, b1 = branches(stage)
    even = allpass_chain(b0, u[0::2])
    odd = allpass_chain(b1, u[1::2])
    delayed = np.concatenate(([0.0], odd[:-1]))
    return 0.5 * (even + delayed)


def group_oversampler(p):
    n = 256
    p.run("oversampler", n, p.path("up.f32"), p.path("down.f32"), p.path("both.f32"))
    impulse = np.zeros(n)
    impulse[0] = 1.0
    up = up_stage(1, up_stage(0, impulse))
    sub = np.zeros(4 * n)
    sub[0] = 1.0
    down = down_stage(3, down_stage(2, sub))
    both = down_stage(3, down_stage(2, up))
    for name, ours, ref in (("up 4x", p.get("up.f32"), up), ("down 4x", p.get("down.f32"), down),
                            ("up and down", p.get("both.f32"), both)):
        diff = np.max(np.abs(ours - ref))
        check("oversampler " + name + " impulse response", len(ours) == len(ref) and diff < 2e-6, "max diff %.3g" % diff)
    # The pair is a half-band low-pass: unity at DC, far down near the original Nyquist.
    spectrum = np.abs(np.fft.rfft(both, 4096))
    check("oversampler DC gain", abs(spectrum[0] - 1.0) < 1e-5, "%.7f" % spectrum[0])
    check("oversampler passband to 0.4 fs flat", np.max(np.abs(20 * np.log10(spectrum[:int(0.4 * 4096)]))) < 0.1)


# --- Convolution --------------------------------------------------------------------------------

def group_convolve(p):
    r = rng(11)
    for taps_n in (1, 64, 65, 2048):
        taps = r.standard_normal(taps_n) / np.sqrt(taps_n)
        for n in (1, 37, 63, 64, 4000, 5000):
            x = r.standard_normal(n)
            p.put("taps.f32", taps)
            p.put("in.f32", x)
            p.run("convolve", p.path("taps.f32"), p.path("in.f32"), p.path("out.f32"))
            ours = p.get("out.f32")
            ref = np.convolve(x.astype(F32).astype(np.float64), taps.astype(F32).astype(np.float64))[:n]
            scale = max(1.0, np.max(np.abs(ref)))
            diff = np.max(np.abs(ours - ref)) / scale
            check("convolve %d taps, %d samples" % (taps_n, n), len(ours) == n and diff < 2e-6, "max rel diff %.3g" % diff)


# --- Transfer-function estimate -----------------------------------------------------------------

def estimate(fs, x, y, L, N):
    x = x.astype(F32)
    y = y.astype(F32)
    count = len(x)
    i = np.arange(L)
    window = F32(0.54) - F32(0.46) * np.cos(F32(6.2831855) * i.astype(F32) / F32(L - 1))
    window = window.astype(np.float64)
    bins = N // 2 + 1
    sxx = np.zeros(bins)
    sxy = np.zeros(bins, dtype=complex)
    start = 0
    segments = 0
    while True:
        last = count - L <= start
        s = count - L if last else start
        ffts = []
        for sig in (x, y):
            seg = (sig[s:s + L].astype(np.float64) * 1000.0).astype(F32).astype(np.float64)
            seg = (seg - seg.mean()) * window
            folded = np.zeros(N)
            for b in range(0, L, N):
                part = seg[b:b + N]
                folded[:len(part)] += part
            ffts.append(np.fft.rfft(folded))
        X, Y = ffts
        sxx += np.abs(X) ** 2
        sxy += np.conj(X) * Y
        segments += 1
        start = s + (L - L // 2)
        if last or start >= count:
            break
    return np.abs(sxy) / (sxx + TINY), np.arange(bins) / N * fs, segments


def group_estimate(p):
    r = rng(5)
    fs, L, N = 48000.0, 6000, 2048
    x = r.standard_normal(48000) * 0.1
    b, a = signal.butter(2, 3000.0, fs=fs)
    cases = {"low-pass": signal.lfilter(b, a, x),
             "gain and delay": 0.5 * np.concatenate((np.zeros(3), x[:-3])),
             "identity": x.copy()}
    for name, y in cases.items():
        p.put("x.f32", x)
        p.put("y.f32", y)
        p.run("estimate", fs, L, N, p.path("x.f32"), p.path("y.f32"), p.path("m.f32"), p.path("f.f32"))
        ours, freq = p.get("m.f32"), p.get("f.f32")
        ref, ref_freq, _ = estimate(fs, x, y, L, N)
        rel = np.max(np.abs(ours - ref) / np.maximum(ref, 1e-3))
        check("estimate (" + name + ") against the reference estimator", rel < 1e-4, "max rel diff %.3g" % rel)
        check("estimate (" + name + ") frequencies", np.max(np.abs(freq - ref_freq)) < 1e-3 and freq[-1] == fs / 2)
        if name == "identity":
            dev = np.max(np.abs(ours[1:] - 1.0))
            check("estimate of x against itself is 1", dev < 1e-5, "max dev %.3g" % dev)
        if name == "low-pass":
            # Against the filter's own response where the filter is not far down.
            _, h = signal.freqz(b, a, worN=freq, fs=fs)
            band = (freq > 100) & (freq < 8000)
            err = np.max(np.abs(20 * np.log10(ours[band] / np.abs(h[band]))))
            check("estimate follows the known low-pass", err < 0.5, "max %.3g dB" % err)


# --- Minimum-phase FIR --------------------------------------------------------------------------

def min_phase_full(half, a):
    n = 2 * a - 2
    full = np.concatenate((half, half[a - 2:0:-1]))
    assert len(full) == n
    peak = np.max(np.abs(full))
    floor = peak * 10 ** (-100 * 0.05)
    full = np.where(np.abs(full) < floor, floor, full)
    log_mag = np.log(full + TINY)
    cep = np.fft.ifft(log_mag)                   # (1/n) sum x (cos, +sin)
    folded = np.zeros(n, dtype=complex)
    folded[0] = cep[0]
    for k in range(1, n // 2):
        folded[k] = cep[k] + np.conj(cep[n - k])
    folded[n // 2] = np.conj(cep[n // 2])
    spec = np.fft.fft(folded)
    spec = np.exp(spec.real) * (np.cos(spec.imag) + 1j * np.sin(spec.imag))
    return np.real(np.fft.ifft(spec)), full


def min_phase_fir(half, a, taps):
    h, _ = min_phase_full(half, a)
    energy = np.sqrt(np.sum(h ** 2))
    out = h[:taps] - np.mean(h[:taps])
    return out * energy / np.sqrt(np.sum(out ** 2)), h, energy


def group_minphase(p):
    freq = np.linspace(0, 24000, 1025)
    shapes = {
        "resonant low-pass, 1025 points, 2048 taps": (1025, 2048, 1.0 / np.sqrt(1 + (freq / 4000) ** 4) * (1 + 2 * np.exp(-((freq - 800) / 200) ** 2))),
        "tilt, 128 points, 128 taps": (128, 128, np.linspace(2.0, 0.3, 128)),
        "notch, 256 points, 256 taps": (256, 256, 1 - 0.9 * np.exp(-((np.arange(256) - 60) / 8.0) ** 2)),
    }
    for name, (a, taps, half) in shapes.items():
        half = half.astype(F32)
        p.put("half.f32", half)
        p.run("minphase", a, taps, p.path("half.f32"), p.path("fir.f32"))
        ours = p.get("fir.f32")
        ref, ref_full, energy = min_phase_fir(half.astype(np.float64), a, taps)
        diff = np.max(np.abs(ours - ref)) / np.max(np.abs(ref))
        check("minimumPhaseFir " + name + " against the reference", diff < 1e-4, "max rel diff %.3g" % diff)
        ours_energy = np.sqrt(np.sum(ours ** 2))
        check("minimumPhaseFir " + name + " energy E", abs(ours_energy - energy) < 1e-5 * energy,
              "%.7g vs %.7g" % (ours_energy, energy))
        # The response follows the magnitude (all taps kept: only the mean removal at DC differs)
        # and, kept whole or cut, has its zeros inside the unit circle.
        n = 2 * a - 2
        magnitude = np.concatenate((half, half[a - 2:0:-1])).astype(np.float64)
        if taps == n:
            follow = np.max(np.abs(np.abs(np.fft.fft(ours))[1:] - magnitude[1:]) / np.maximum(magnitude[1:], 1e-3))
            check("minimumPhaseFir " + name + " follows the magnitude", follow < 1e-3, "max rel dev %.3g" % follow)
        else:
            follow = np.max(np.abs(np.abs(np.fft.fft(ref_full)) - magnitude) / magnitude)
            check("reference response of " + name + " follows the magnitude", follow < 1e-5, "max rel dev %.3g" % follow)
        if taps <= 256:
            # The mean removal puts one zero at z = 1 exactly; every other lies inside.
            roots = np.roots(ours)
            at_dc = np.argmin(np.abs(roots - 1.0))
            others = np.abs(np.delete(roots, at_dc))
            check("minimumPhaseFir " + name + " has its zeros inside the unit circle (one at DC)",
                  abs(roots[at_dc] - 1.0) < 1e-5 and np.max(others) < 1.0,
                  "zero at DC off by %.2g, largest other |z| %.6f" % (abs(roots[at_dc] - 1.0), np.max(others)))

    # A flat magnitude gives a unit impulse before the mean removal.
    taps = 64
    p.put("half.f32", np.ones(65))
    p.run("minphase", 65, taps, p.path("half.f32"), p.path("fir.f32"))
    ours = p.get("fir.f32")
    expected = -np.ones(taps) / taps
    expected[0] += 1.0
    expected *= 1.0 / np.sqrt(np.sum(expected ** 2))
    diff = np.max(np.abs(ours - expected))
    check("minimumPhaseFir of a flat magnitude is a unit impulse, mean removed", diff < 1e-6, "max diff %.3g" % diff)


# --- Gaussian smoothing -------------------------------------------------------------------------

def gauss(values, n):
    count = len(values)
    if n <= 1:
        return values.copy()
    if n % 2:
        offsets = np.arange(-(n - 1) // 2, (n - 1) // 2 + 1)
    else:
        offsets = np.arange(-(n // 2), n // 2)
    w = np.exp(-0.5 * (5.0 * offsets / n) ** 2)
    w /= w.sum()
    out = np.empty(count)
    for i in range(count):
        j = i + offsets
        ok = (j >= 0) & (j < count)
        out[i] = np.sum(w[ok] * values[j[ok]]) / np.sum(w[ok])
    return out


def group_gauss(p):
    r = rng(9)
    values = np.cumsum(r.standard_normal(300)).astype(F32)
    for n in (1, 2, 5, 6, 25, 240):
        p.put("in.f32", values)
        p.run("gauss", n, p.path("in.f32"), p.path("out.f32"))
        ours = p.get("out.f32")
        ref = gauss(values.astype(np.float64), n)
        diff = np.max(np.abs(ours - ref)) / np.max(np.abs(ref))
        check("gaussianSmooth n=%d" % n, diff < 1e-6, "max rel diff %.3g" % diff)
    p.put("in.f32", np.full(50, 3.25))
    p.run("gauss", 7, p.path("in.f32"), p.path("out.f32"))
    check("gaussianSmooth of a constant keeps it at the ends", np.max(np.abs(p.get("out.f32") - 3.25)) < 1e-6)


# --- Linear interpolation, mel smoothing --------------------------------------------------------

def interpolate(xs, ys, queries):
    xs = np.asarray(xs, dtype=np.float64)
    ys = np.asarray(ys, dtype=np.float64)
    n = len(xs)
    slope = np.zeros(n)
    intercept = np.zeros(n)
    for i in range(n - 1):
        slope[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i])
        intercept[i] = ys[i] - slope[i] * xs[i]
    slope[n - 1], intercept[n - 1] = slope[n - 2], intercept[n - 2]
    out = np.empty(len(queries))
    for j, q in enumerate(queries):
        below = np.nonzero(xs <= q)[0]
        if len(below) == 0:
            out[j] = FLOAT_MAX
            continue
        i = int(np.nonzero(xs == xs[below[-1]])[0][0])
        out[j] = slope[i] * q + intercept[i]
    return out


def ramp(a, b, count):
    a, b = F32(a), F32(b)
    step = (b - a) / F32(count - 1)
    out = np.cumsum(np.concatenate(([a], np.full(count - 1, step, dtype=F32))), dtype=F32)
    out[-1] = b
    return out


def mel(f):
    return F32(2595.0) * np.log10(F32(1.0) + np.asarray(f, dtype=F32) / F32(700.0))


def mel_to_hz(m):
    return (np.power(F32(10.0), np.asarray(m, dtype=F32) / F32(2595.0)) - F32(1.0)) * F32(700.0)


def mel_smooth(magnitude, frequencies, end):
    d = len(magnitude)
    lo, hi = frequencies[0], frequencies[-1]
    a_mel = ramp(mel(lo), mel(hi), d)
    b_mel = ramp(mel(lo), mel(hi), end)
    a_hz = mel_to_hz(a_mel)
    b_hz = mel_to_hz(b_mel)
    a_hz[0], a_hz[-1] = lo, hi
    b_hz[0], b_hz[-1] = lo, hi
    out_grid = ramp(lo, hi, end)
    db = 20.0 * np.log10(magnitude.astype(np.float64))
    db = gauss(db, int(F32(d) * F32(0.002)))
    on_a = interpolate(frequencies, db, a_hz)
    on_a = gauss(on_a, 2 * (d // end))
    on_b = interpolate(a_mel, on_a, b_mel) if end != d else on_a
    return 10.0 ** (interpolate(b_hz, on_b, out_grid) * 0.05), out_grid


def group_interp(p):
    xs = np.array([0.0, 1.0, 2.0, 2.5, 4.0, 10.0], dtype=F32)
    ys = np.array([1.0, 3.0, -1.0, 5.0, 0.5, 2.0], dtype=F32)
    queries = np.array([-0.5, 0.0, 0.5, 1.0, 1.999, 2.0, 3.0, 4.0, 9.0, 10.0, 12.5, -1e-7], dtype=F32)
    p.put("xs.f32", xs)
    p.put("ys.f32", ys)
    p.put("q.f32", queries)
    p.run("interp", p.path("xs.f32"), p.path("ys.f32"), p.path("q.f32"), p.path("out.f32"))
    ours = p.get("out.f32")
    ref = interpolate(xs, ys, queries)
    check("interpolateLinear below every breakpoint", ours[0] == np.float64(F32(FLOAT_MAX)) and ours[-1] == ours[0])
    finite = ref < 1e30
    diff = np.max(np.abs(ours[finite] - ref[finite]))
    check("interpolateLinear at, between and beyond the breakpoints", diff < 1e-6, "max diff %.3g" % diff)
    at = [1, 3, 7, 9]
    check("interpolateLinear at a breakpoint gives its y",
          np.allclose(ours[at], ys[[0, 1, 4, 5]], rtol=0, atol=1e-6))


def group_melsmooth(p):
    r = rng(21)
    for name, d, end, top in (("1025 to 1025", 1025, 1025, 24000.0), ("1025 to 128", 1025, 128, 24000.0),
                              ("2401 to 256", 2401, 256, 24000.0), ("2206 to 2206", 2206, 2206, 22050.0)):
        freq = ramp(0.0, top, d) if d != 1025 else (np.arange(1025, dtype=F32) / F32(2048) * F32(2 * top))
        freq = np.asarray(freq, dtype=F32)
        magnitude = (np.exp(np.cumsum(r.standard_normal(d)) * 0.02) * (1 + 0.3 * np.sin(freq / 500.0))).astype(F32)
        p.put("m.f32", magnitude)
        p.put("f.f32", freq)
        p.run("melsmooth", end, p.path("m.f32"), p.path("f.f32"), p.path("o.f32"), p.path("g.f32"))
        ours, grid = p.get("o.f32"), p.get("g.f32")
        ref, ref_grid = mel_smooth(magnitude, freq, end)
        check("melSmoothMagnitude " + name + " grid", np.array_equal(grid, ref_grid.astype(np.float64)))
        rel = np.max(np.abs(ours - ref) / ref)
        check("melSmoothMagnitude " + name, rel < 1e-4, "max rel diff %.3g" % rel)


# --- Geometric smoothing ------------------------------------------------------------------------

def group_geometric(p):
    r = rng(4)
    magnitude = np.abs(r.standard_normal(1025)).astype(F32) + F32(0.1)
    for nyquist, limit in ((24000.0, 60.0), (22050.0, 60.0), (24000.0, 10.0), (24000.0, 500.0)):
        p.put("in.f32", magnitude)
        p.run("geometric", nyquist, limit, p.path("in.f32"), p.path("out.f32"))
        ours = p.get("out.f32")
        ref = magnitude.astype(np.float64).copy()
        c = int(F32(limit) * (F32(1.0) / F32(nyquist)) * F32(1025))
        if c > 1:
            ref[0] = np.sqrt(np.sqrt(ref[0] * ref[1]) * ref[0])
            for i in range(1, c):
                ref[i] = np.sqrt(np.sqrt(ref[i - 1] * ref[i + 1]) * ref[i])
        rel = np.max(np.abs(ours - ref) / ref)
        check("geometricSmooth below %g Hz at nyquist %g (c=%d)" % (limit, nyquist, c), rel < 1e-6, "max rel diff %.3g" % rel)
        check("geometricSmooth leaves bins from c on", np.array_equal(ours[max(c, 1):], magnitude[max(c, 1):].astype(np.float64)))


GROUPS = {
    "Oversampler": group_oversampler,
    "Convolve": group_convolve,
    "EstimateResponse": group_estimate,
    "MinimumPhaseFir": group_minphase,
    "GaussianSmooth": group_gauss,
    "MelSmooth": group_melsmooth,
    "InterpolateLinear": group_interp,
    "GeometricSmooth": group_geometric,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in GROUPS:
        print(__doc__)
        return 2
    with tempfile.TemporaryDirectory(prefix="clone-reference-") as folder:
        GROUPS[sys.argv[2]](Probe(sys.argv[1], folder))
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
