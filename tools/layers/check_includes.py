#!/usr/bin/env python3
"""Checks that every quoted include under src/ stays within the layers it may use.

Usage: check_includes.py <src-dir>
Exits 1 and prints "file:line: <from> may not include <to>" for each include the table forbids.
"""
import os
import re
import sys

# Folder (relative to src/) -> the folders its files may include. A folder not named here
# takes the entry of its nearest named parent.
CORE = ["platform", "link", "model", "controls"]
VIEWS = ["views/chain", "views/main", "views/settings", "views/import"]
LAYERS = {
    "platform": ["platform"],
    "link": CORE,
    "model": CORE,
    "controls": CORE,
    "import": ["platform", "model", "import"],
    "views/chain": CORE + ["import"] + VIEWS,
    "views/main": CORE + ["import"] + VIEWS,
    "views/settings": CORE + ["import"] + VIEWS,
    "views/import": CORE + ["import"] + VIEWS,
    "app": CORE + ["import"] + VIEWS + ["app"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(rel_path):
    """The table's folder a path relative to src/ belongs to, or None."""
    parts = rel_path.replace(os.sep, "/").split("/")
    for n in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in LAYERS:
            return candidate
    return None


def allowed(from_folder, to_folder):
    if from_folder is None or to_folder is None:
        return from_folder is None and to_folder is None
    return to_folder in LAYERS[from_folder]


def resolve(src_dir, file_rel, target):
    """The included file's path relative to src/: beside the including file first."""
    beside = os.path.normpath(os.path.join(os.path.dirname(file_rel), target))
    if os.path.exists(os.path.join(src_dir, beside)):
        return beside
    return os.path.normpath(target)


def violations(src_dir, file_rel, lines):
    found = []
    from_folder = folder_of(file_rel)
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        to_folder = folder_of(resolve(src_dir, file_rel, match.group(1)))
        if not allowed(from_folder, to_folder):
            found.append("%s:%d: %s may not include %s (%s)" % (
                file_rel, number, from_folder or "(no layer)", to_folder or "(no layer)",
                match.group(1)))
    return found


def check_tree(src_dir):
    found = []
    for root, _, files in os.walk(src_dir):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src_dir)
            if folder_of(rel) is None and os.path.dirname(rel) == "":
                continue  # files directly in src/ (none today) are not layered
            with open(path, encoding="utf-8", errors="replace") as f:
                found += violations(src_dir, rel, f.readlines())
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = check_tree(argv[1])
    for line in found:
        print(line)
    if found:
        print("%d include(s) break the layering" % len(found))
        return 1
    print("layering ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
