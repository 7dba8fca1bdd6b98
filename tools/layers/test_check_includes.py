#!/usr/bin/env python3
"""Tests of the include layering check on a small tree of its own."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402


class LayeringCheck(unittest.TestCase):
    def run_case(self, from_file, include, target_file):
        with tempfile.TemporaryDirectory() as src:
            for rel in (from_file, target_file):
                os.makedirs(os.path.join(src, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(src, rel), "w") as f:
                    f.write("#pragma once\n")
            with open(os.path.join(src, from_file), "a") as f:
                f.write('// a comment\n#include "%s"\n' % include)
            return check_includes.check_tree(src)

    def test_forbidden_includes_are_named(self):
        cases = [
            ("model/A.cpp", "app/B.h", "app/B.h", "model", "app"),
            ("controls/A.cpp", "views/main/B.h", "views/main/B.h", "controls", "views/main"),
            ("import/A.cpp", "controls/B.h", "controls/B.h", "import", "controls"),
            ("platform/A.cpp", "model/B.h", "model/B.h", "platform", "model"),
            ("views/chain/A.cpp", "app/B.h", "app/B.h", "views/chain", "app"),
            ("model/A.cpp", "../app/B.h", "app/B.h", "model", "app"),
        ]
        for from_file, include, target, from_folder, to_folder in cases:
            with self.subTest(from_file=from_file, include=include):
                found = self.run_case(from_file, include, target)
                self.assertEqual(len(found), 1)
                self.assertIn("%s:3:" % from_file, found[0])
                self.assertIn("%s may not include %s" % (from_folder, to_folder), found[0])

    def test_allowed_includes_pass(self):
        cases = [
            ("model/A.cpp", "link/B.h", "link/B.h"),
            ("link/A.cpp", "model/B.h", "model/B.h"),
            ("controls/A.cpp", "model/B.h", "model/B.h"),
            ("model/A.cpp", "controls/B.h", "controls/B.h"),
            ("model/A.cpp", "B.h", "model/B.h"),
            ("import/A.cpp", "model/B.h", "model/B.h"),
            ("views/main/A.cpp", "views/chain/B.h", "views/chain/B.h"),
            ("app/A.cpp", "views/settings/B.h", "views/settings/B.h"),
            ("app/A.cpp", "import/B.h", "import/B.h"),
        ]
        for from_file, include, target in cases:
            with self.subTest(from_file=from_file, include=include):
                self.assertEqual(self.run_case(from_file, include, target), [])


if __name__ == "__main__":
    unittest.main()
