#!/usr/bin/env python3
"""Checks that the games' code reads in one style: library classes are
called through the common helper layer (games/common/'s helper headers
hold the only jcall calls), the second game's old second layer (jl::,
games/vyr/jl.h) is not used, and statics are spelled by their full
generated names (no HV(x), DV(x) or TOVRA_SF(cls, x) in game code).

Usage: check_helper_layer.py <tree root>; exit 1 and one line per finding
when something is found. With --seeded, the tree is one that breaks every
rule: exit 0 only when each rule finds what was seeded.
"""
import os, re, sys

args = [a for a in sys.argv[1:] if a != "--seeded"]
seeded = "--seeded" in sys.argv[1:]
root = args[0] if args else "."
HELPER_HEADERS = {"games/common/" + h for h in
                  ("jcall.h", "jdraw.h", "jio.h", "jmedia.h", "java_text.h", "jlib.h")}
RULES = [
    (re.compile(r"\bjl::|games/vyr/jl\.h"), "the second game's old helper layer", ("games/",)),
    (re.compile(r"\b(?:HV|DV)\(|\bTOVRA_SF\("), "a static by a short name", ("games/qeb/", "games/vyr/")),
    (re.compile(r"\bjcall(?:_int)?\("), "a library call past the helper layer", ("games/",)),
]

found = []
for dirpath, _, files in os.walk(os.path.join(root, "games")):
    for f in sorted(files):
        if not f.endswith((".h", ".cpp", ".inc")):
            continue
        p = os.path.join(dirpath, f)
        rel = os.path.relpath(p, root).replace(os.sep, "/")
        for n, line in enumerate(open(p, encoding="utf-8"), 1):
            code = line.split("//", 1)[0]
            for rule, what, scope in RULES:
                if rel in HELPER_HEADERS and "jcall" in rule.pattern:
                    continue
                if rel.startswith(scope):
                    hits = len(rule.findall(code))
                    if hits:
                        found.append((what, hits, f"{rel}:{n}: {what}: {line.strip()}"))
for _, _, line in found:
    print(line)
if seeded:
    # The seeded tree: 2 uses of the old layer, 3 short names, 1 raw call.
    want = {RULES[0][1]: 2, RULES[1][1]: 3, RULES[2][1]: 1}
    got = {w: sum(h for what, h, _ in found if what == w) for w in want}
    print("seeded findings:", got, "expected:", want)
    sys.exit(0 if got == want else 1)
sys.exit(1 if found else 0)
