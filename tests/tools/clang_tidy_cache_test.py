#!/usr/bin/env python3
"""tools/clang_tidy_cached.py on a small real project (CMake, Ninja, the real
clang-tidy): a file that passed is not checked again while nothing it
depends on changed, and is checked again, and fails, once something did:
its header (even with an old modification time), its compile command or
.clang-tidy. A failure is never remembered."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "clang_tidy_cached.py")

CLEAN_HEADER = "inline int* answer() { return nullptr; }\n"
FAULTY_HEADER = "inline int* answer() { return 0; }\n"  # modernize-use-nullptr
TIDY_CONFIG = "Checks: '-*,modernize-use-nullptr'\nWarningsAsErrors: '*'\nHeaderFilterRegex: '.*/src/.*'\n"


class ClangTidyCacheTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="orvane-tidy-cache-")
        self.root = os.path.realpath(self.tmp.name)
        self.env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.root, "cache"))
        self.write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(probe CXX)\n"
                   "set(CMAKE_EXPORT_COMPILE_COMMANDS ON)\nadd_library(probe STATIC src/probe.cpp)\n")
        self.write(".clang-tidy", TIDY_CONFIG)
        self.write("src/probe.h", CLEAN_HEADER)
        self.write("src/probe.cpp", '#include "probe.h"\nint probe() { return answer() == nullptr ? 1 : 0; }\n')
        self.build("-DCMAKE_CXX_FLAGS=-O1")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, text, old=False):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        if old:  # as if written long before the last build
            os.utime(path, (0, 0))

    def build(self, *options):
        build_dir = os.path.join(self.root, "build")
        subprocess.run(["cmake", "-S", self.root, "-B", build_dir, "-G", "Ninja", *options],
                       check=True, capture_output=True)
        subprocess.run(["ninja", "-C", build_dir], check=True, capture_output=True)

    def lint(self):
        result = subprocess.run([sys.executable, SCRIPT, os.path.join(self.root, "build"), self.root,
                                 f"^{self.root}/src/.*\\.cpp$", "1"], env=self.env, capture_output=True, text=True)
        return result.returncode, result.stdout.strip().splitlines()[-1], result.stderr

    def test_unchanged_file_is_not_checked_again(self):
        self.assertEqual(self.lint()[:2], (0, "clang-tidy: 1 files, 0 unchanged since they passed, 1 checked, 0 failed"))
        self.assertEqual(self.lint()[:2], (0, "clang-tidy: 1 files, 1 unchanged since they passed, 0 checked, 0 failed"))

    def test_a_change_to_any_input_is_checked_again(self):
        cases = [
            ("a fault in the header, written with an old time",
             lambda: self.write("src/probe.h", FAULTY_HEADER, old=True), 1),
            ("a fault in the header after a build",
             lambda: (self.write("src/probe.h", FAULTY_HEADER), self.build()), 1),
            ("another compile command",
             lambda: self.build("-DCMAKE_CXX_FLAGS=-DPROBE_FAULT -O1"), 1),
            (".clang-tidy turning on a check the file fails",
             lambda: self.write(".clang-tidy", TIDY_CONFIG.replace("modernize-use-nullptr", "modernize-use-nullptr,"
                                                                   "readability-implicit-bool-conversion,"
                                                                   "readability-magic-numbers"), old=True), 1),
        ]
        self.write("src/probe.cpp", '#include "probe.h"\n#ifdef PROBE_FAULT\nint* fault() { return 0; }\n#endif\n'
                   'int probe() { return answer() == nullptr ? 1 : 0; }\nint sized() { return 42; }\n')
        self.build()
        for what, change, status in cases:
            with self.subTest(what):
                self.write("src/probe.h", CLEAN_HEADER, old=True)
                self.write(".clang-tidy", TIDY_CONFIG, old=True)
                self.build("-DCMAKE_CXX_FLAGS=-O1")
                self.assertEqual(self.lint()[0], 0)
                self.assertIn("1 unchanged", self.lint()[1])
                change()
                code, summary, faults = self.lint()
                self.assertEqual((code, summary), (status, "clang-tidy: 1 files, 0 unchanged since they passed, "
                                                           "1 checked, 1 failed"))
                self.assertRegex(faults, r"(warning|error): ")
                # Still failing: a failure is not remembered.
                self.assertEqual(self.lint()[:2], (status, summary))


if __name__ == "__main__":
    unittest.main()
