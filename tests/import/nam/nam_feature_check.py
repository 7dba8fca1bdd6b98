#!/usr/bin/env python3
"""Checks the model runner against the numpy evaluation on our own feature models, and the
numpy evaluation itself against the shared reference outputs when they are at hand.

Usage: nam_feature_check.py <korvalin-nam-run> <work folder> [<nam-reference folder>]
Passes when every output is within 1e-5 * max(1, max |reference|).
"""
import json
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nam_feature_models  # noqa: E402
import nam_numpy  # noqa: E402

TOLERANCE = 1e-5


def test_signal():
    """The shared test input, regenerated: a 1 kHz sine, xorshift noise, zeros."""
    n = np.arange(4800)
    sine = (0.5 * np.sin(2 * np.pi * 1000 * n / 48000)).astype(np.float32)
    s, noise = 0x12345678, []
    for _ in range(4800):
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        noise.append((s >> 8) / 16777216.0 - 0.5)
    return np.concatenate([sine, np.asarray(noise, dtype=np.float32), np.zeros(2400, dtype=np.float32)])


def error(y, ref):
    return float(np.max(np.abs(y - ref)) / max(1.0, float(np.max(np.abs(ref)))))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    runner, work = sys.argv[1], sys.argv[2]
    reference = sys.argv[3] if len(sys.argv) == 4 else None
    os.makedirs(work, exist_ok=True)
    signal = test_signal()
    input_path = os.path.join(work, "input.f32")
    signal.tofile(input_path)
    failures = 0

    variants = [("fast", [], True, True, 1024), ("exact-noprewarm-64", ["--exact", "--no-prewarm", "--block", "64"], False, False, 64)]
    for name, path in sorted(nam_feature_models.write_models(work).items()):
        with open(path) as f:
            model = json.load(f)
        for variant, flags, fast, prewarm, block in variants:
            out_path = os.path.join(work, "%s.%s.f32" % (name, variant))
            subprocess.run([runner] + flags + [path, input_path, out_path], check=True)
            y = np.fromfile(out_path, dtype=np.float32).astype(np.float64)
            ref = nam_numpy.evaluate(model, signal, fast, prewarm, block)
            e = error(y, ref)
            ok = e <= TOLERANCE and np.max(np.abs(ref)) > 1e-3
            failures += not ok
            print("%-28s %-20s error %.2e peak %.3g %s" % (name, variant, e, np.max(np.abs(ref)), "ok" if ok else "FAILED"))

    if reference and os.path.isdir(os.path.join(reference, "models")):
        shared = np.fromfile(os.path.join(reference, "input.f32"), dtype=np.float32)
        if not np.array_equal(shared, signal):
            print("the regenerated input differs from the shared input.f32: FAILED")
            failures += 1
        for file in sorted(os.listdir(os.path.join(reference, "models"))):
            name = file[:-4]
            with open(os.path.join(reference, "models", file)) as f:
                model = json.load(f)
            ref = np.fromfile(os.path.join(reference, "outputs", name + ".fast.f32"), dtype=np.float32)
            e = error(nam_numpy.evaluate(model, signal), ref)
            failures += e > TOLERANCE
            print("numpy on shared %-21s error %.2e %s" % (name, e, "ok" if e <= TOLERANCE else "FAILED"))
    else:
        print("shared reference data not found; the numpy evaluation is not checked against it")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
