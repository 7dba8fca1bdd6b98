#!/usr/bin/env python3
"""Lists the double-quoted texts in src/ that no language file has.

Two lists are printed:
  translated  texts passed to juce::translate / TRANS as a literal: every one needs an
              entry in the three language files, so these are faults;
  candidates  other literals that look like visible text (words with a blank, or a
              sentence), not file names, keys, product names or trace output; review
              them and add the ones the user sees.

usage: untranslated_texts.py [--strict] [repository root [root whose src/ to scan]]
With --strict the exit code is 1 when the first list is not empty."""
import os
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
TRANSLATE_CALL = re.compile(r'\b(?:juce::)?(?:translate|TRANS)\s*\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)\)')
ENTRY = re.compile(r'^\s*"((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"\s*$')
LANGUAGE_FILES = ("English.lng", "SimplifiedChinese.lng", "Japanese.lng")
NAMES = {"Korvalin II", "KTR-450"}          # product names stay as they are
TRACE_CALL = re.compile(r"\b(?:std::)?(?:printf|fprintf|DBG|Logger::writeToLog)\s*\(|\.info\s*\(|\.log\s*\(")


def unescape_cpp(text):
    return (text.replace('\\"', '"').replace("\\'", "'").replace("\\n", "\n")
                .replace("\\t", "\t").replace("\\r", "\r").replace("\\\\", "\\"))


def unescape_lng(text):
    # As the framework reads a language file.
    return (text.replace('\\"', '"').replace("\\'", "'").replace("\\t", "\t")
                .replace("\\r", "\r").replace("\\n", "\n"))


def language_keys(root):
    folder = os.path.join(root, "resources", "Resource", "Korvalin II", "File")
    keys = set()
    for name in LANGUAGE_FILES:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8-sig") as f:
            for line in f:
                m = ENTRY.match(line)
                if m:
                    keys.add(unescape_lng(m.group(1)).lower())
    return keys


def looks_visible(text):
    if not re.search(r"[A-Za-z]", text) or "%" in text:
        return False
    if re.search(r"\.(png|xml|lng|wav|nam|bin|prst|otf|OTF|mp3|rtf|txt)\b", text):
        return False
    if re.fullmatch(r"[A-Za-z0-9_./:\-]*", text) and not re.match(r"[A-Z][a-z]", text):
        return False   # identifiers, keys, paths and file names
    if text.strip() in NAMES or "/" in text.strip()[:1] + text.strip()[-1:]:
        return False
    return " " in text.strip() or text.rstrip().endswith(("!", "?", "."))


def sources(root):
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def main():
    args = [a for a in sys.argv[1:] if a != "--strict"]
    strict = "--strict" in sys.argv[1:]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    keys = language_keys(root)
    scanned = args[1] if len(args) > 1 else root

    translated, candidates = [], []
    for path in sources(scanned):
        rel = os.path.relpath(path, scanned)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        # Comments hold no visible text.
        code = re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: " " * len(m.group(0)), text, flags=re.S)
        in_translate = set()
        for m in TRANSLATE_CALL.finditer(code):
            literal = "".join(unescape_cpp(s) for s in LITERAL.findall(m.group(1)))
            line = code.count("\n", 0, m.start()) + 1
            in_translate.update(range(m.start(1), m.end(1)))
            if literal.lower() not in keys:
                translated.append((rel, line, literal))
        for m in LITERAL.finditer(code):
            if m.start() in in_translate:
                continue
            literal = unescape_cpp(m.group(1))
            line_start = code.rfind("\n", 0, m.start()) + 1
            before = code[line_start:m.start()]
            if before.lstrip().startswith("#include") or TRACE_CALL.search(before):
                continue
            if looks_visible(literal) and literal.lower() not in keys:
                candidates.append((rel, code.count("\n", 0, m.start()) + 1, literal))

    print("translated texts without a language entry: %d" % len(translated))
    for rel, line, literal in translated:
        print("  %s:%d: %r" % (rel, line, literal))
    print("other visible-looking texts without a language entry: %d" % len(candidates))
    for rel, line, literal in candidates:
        print("  %s:%d: %r" % (rel, line, literal))
    return 1 if strict and translated else 0


if __name__ == "__main__":
    sys.exit(main())
