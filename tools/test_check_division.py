#!/usr/bin/env python3
"""Cases for check_division.py: what it must flag and what it must leave."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_division  # noqa: E402

# (snippet, lines flagged)
CASES = [
    # variable divisors
    ('int f(int a, int b) { return a / b; }', [1]),
    ('int f(int a, int b) { return a % b; }', [1]),
    ('void f(int& a, int b) { a /= b; }', [1]),
    ('void f(int& a, int b) { a %= b; }', [1]),
    ('int f(int a, int b) { return a / (2 - b / 2); }', [1]),
    ('int f(int a, int b) { return a / -b; }', [1]),
    ('int f(int a) { return a / g(a); }', [1]),
    ('int f(int a) { return a / HV(n); }', [1]),
    ('int f(int a) { return a / sf_app_HvCanvas_n; }', [1]),
    ('int f(int a, S s) { return a % s.n; }', [1]),
    ('int f(int a, S* s) { return a % s->n; }', [1]),
    ('int f(int a, int* v) { return a / v[1]; }', [1]),
    ('int f(int a) { return a / ns::count; }', [1]),
    ('int f(int a, int b) { return a / static_cast<int32_t>(b); }', [1]),
    ('int f(int a, int b) { return a / (kRows + b); }', [1]),
    ('int f(int a) { return g(a) / a; }', [1]),
    ('int f(int a, int b) {\n  int x = 1;\n  return x\n    / b;\n}', [4]),
    ('int f(int a, int b) { return a / b + a % b; }', [1, 1]),
    ('#define HALF(x, n) ((x) / (n))\n', [1]),
    ('int f(int a, int b) { return a /* why */ / b; }', [1]),
    # constant divisors
    ('int f(int a) { return a / 2; }', []),
    ('int f(int a) { return a % 0x10; }', []),
    ('int f(int a) { return a / 1\'000; }', []),
    ('int f(int a) { return a / -3; }', []),
    ('int f(int a) { return a / (15 + 1); }', []),
    ('int f(int a) { return a / kRows; }', []),
    ('int f(int a) { return a / (kRows * 2 - 1); }', []),
    ('int f(int a) { return a / MAX_ROWS; }', []),
    ('constexpr int32_t rows = 7;\nint f(int a) { return a / rows; }', []),
    ('template <int32_t Period>\nint f(int a) { return a % Period; }', []),
    ('int f() { return sizeof(t) / sizeof(t[0]); }', []),
    ('int f() { return sizeof t / sizeof(t[0]); }', []),
    ('int64_t f(int64_t a) { return a / 1000LL; }', []),
    # floating division never traps
    ('double f(double a) { return a / 2.5; }', []),
    ('float f(float a) { return a / 3.0f; }', []),
    ('double f(double a) { return a / 1e3; }', []),
    ('double f(int a, int b) { return a / static_cast<double>(b); }', []),
    ('double f(int a, int b) { return a / (double)b; }', []),
    ('double f(int a, int b) { return static_cast<double>(a) / b; }', []),
    ('double f(int a, int b) { return (a * 0.5) / b; }', []),
    # not division at all
    ('// a / b\nint x;', []),
    ('/* a / b\n   c % d */ int x;', []),
    ('int x; // ratio a / b\n', []),
    ('const char* s = "a / b % c";', []),
    ('const char* s = "say \\"a / b\\"";', []),
    ('const char* s = R"(a / b)";', []),
    ('const char* s = u8"a % b";', []),
    ('char c = \'/\'; char d = \'%\';', []),
    ('#include "games/qeb/battle/a.h"\n#include <sys/stat.h>\nint x;', []),
    ('  #  include "a/b"\n', []),
    ('struct R { R operator/(const R& o) const; };', []),
    # the opt-out marker
    ('int f(int a, int b) { return a / b; }  // java-div-ok: b is never 0 here', []),
]


class CheckDivisionCases(unittest.TestCase):
    def test_table(self):
        for src, want in CASES:
            with self.subTest(src=src):
                got = [line for line, _ in check_division.check_source(src)]
                self.assertEqual(got, want)

    def test_constants_from_other_files(self):
        # A constant declared in one header counts in every file read.
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'consts.h'), 'w') as f:
                f.write('inline constexpr int32_t cols = 6;\n')
            with open(os.path.join(d, 'use.cpp'), 'w') as f:
                f.write('int f(int a) { return a % cols; }\n')
            r = self.run_on(d)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_program_names_file_and_line(self):
        with tempfile.TemporaryDirectory() as d:
            sub = os.path.join(d, 'battle')
            os.mkdir(sub)
            with open(os.path.join(sub, 'ok.cpp'), 'w') as f:
                f.write('int f(int a) { return a / 2; }\n')
            path = os.path.join(sub, 'bad.cpp')
            with open(path, 'w') as f:
                f.write('int f(int a) { return a; }\nint g(int a, int b) { return a / b; }\n')
            with open(os.path.join(sub, 'notes.txt'), 'w') as f:
                f.write('a / b\n')
            r = self.run_on(d)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stdout.count('\n'), 1, r.stdout)
            self.assertTrue(r.stdout.startswith(path + ':2:'), r.stdout)

    def test_empty_folder_is_an_error(self):
        # A wrong path must not pass as "no division found".
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(self.run_on(d).returncode, 2)

    @staticmethod
    def run_on(path):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_division.py')
        return subprocess.run([sys.executable, script, path], capture_output=True, text=True)


if __name__ == '__main__':
    unittest.main()
