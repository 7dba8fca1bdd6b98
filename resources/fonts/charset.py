#!/usr/bin/env python3
"""Writes every character our texts can show: printable ASCII plus each character
of the language files and picture captions given as arguments."""
import sys

def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    chars = {chr(c) for c in range(32, 127)}
    for path in inputs:
        try:
            with open(path, encoding="utf-8-sig") as f:
                chars.update(ch for ch in f.read() if ch.isprintable())
        except FileNotFoundError:
            pass
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(sorted(chars)))

if __name__ == "__main__":
    main()
