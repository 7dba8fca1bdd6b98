#!/usr/bin/env python3
"""Times the .nam runner beside the reference library's own timer, on one core, alternating.

Each round runs, for every model, both timers (the order flips from round to round) pinned to
the same core with taskset, 10 s of 48 kHz audio in blocks of 1024 with the fast tanh; each
timer reports the median of its own runs. The table shows the medians over the rounds and
their ratio (ours / library).

Usage: nam_side_by_side.py --ours build/bin/korvalin-nam-benchmark
                           --library <nam-reference>/bench/nam-core-bench --input <nam-reference>/input.f32
                           [--core 5] [--rounds 7] [--runs 3] [--json FILE] MODEL.nam ...
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys


def median_seconds(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    match = re.search(r"^RESULT .*\bmedian_s=([0-9.eE+-]+)", out, re.MULTILINE)
    if not match:
        sys.exit("no RESULT line from: " + " ".join(command) + "\n" + out)
    return float(match.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ours", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--core", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("models", nargs="+")
    args = parser.parse_args()

    pin = ["taskset", "-c", str(args.core)]
    times = {os.path.basename(m)[:-4]: {"library": [], "ours": []} for m in args.models}
    for r in range(args.rounds):
        for model in args.models:
            name = os.path.basename(model)[:-4]
            runs = {
                "library": lambda: median_seconds(pin + [args.library, model, "--seconds", "10", "--block", "1024", "--runs",
                                                         str(args.runs), "--input", args.input, "--quiet"]),
                "ours": lambda: median_seconds(pin + [args.ours, "--model", model, "--runs", str(args.runs), "--input", args.input]),
            }
            for side in (("library", "ours") if r % 2 == 0 else ("ours", "library")):
                times[name][side].append(runs[side]())
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)

    print("%-26s %14s %14s %7s" % ("model", "library ms", "ours ms", "ratio"))
    summary = {}
    for name, t in times.items():
        lib, ours = statistics.median(t["library"]) * 1e3, statistics.median(t["ours"]) * 1e3
        summary[name] = {"library_ms": lib, "ours_ms": ours, "ratio": ours / lib, "rounds": t}
        print("%-26s %14.1f %14.1f %7.2f" % (name, lib, ours, ours / lib))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(summary, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
