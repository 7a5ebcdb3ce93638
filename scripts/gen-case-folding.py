#!/usr/bin/env python3
"""Writes common/io/case_folding_table.inc, the table by which names are
folded to one case (io/case_folding.cpp).

The table is Unicode's simple case folding: the lines of status C (common)
and S (simple) of CaseFolding.txt, which map one code point to one code
point. Debian's package unicode-data installs that file as
/usr/share/unicode/CaseFolding.txt (the default here); another copy may be
named as the first argument.

The pairs are packed into runs: code points first, first + step, ... up to
last, each folding to itself plus delta, with step 1 or 2 (capitals and small
letters stand side by side or alternate in most scripts). The runs are sorted
and do not overlap, so that a code point is looked up by a binary search.

    python3 scripts/gen-case-folding.py [CaseFolding.txt] > common/io/case_folding_table.inc
"""
import sys

source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/CaseFolding.txt"
version = None
pairs = []
with open(source, encoding="utf-8") as f:
    for line in f:
        if version is None and line.startswith("# CaseFolding-"):
            version = line[2:].strip()
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        code, status, mapping = [field.strip() for field in text.split(";")[:3]]
        if status in ("C", "S"):
            pairs.append((int(code, 16), int(mapping, 16)))
pairs.sort()

runs = []  # [first, last, step, delta]
for code, folded in pairs:
    delta = folded - code
    if runs:
        run = runs[-1]
        step = code - run[1]
        if run[3] == delta and step in (1, 2) and (run[0] == run[1] or run[2] == step):
            run[1] = code
            run[2] = step
            continue
    runs.append([code, code, 1, delta])

print("// Made by scripts/gen-case-folding.py from %s (%s): do not edit." % (source.split("/")[-1], version or "unknown version"))
print("// Unicode's simple case folding (statuses C and S), %d code points in %d runs:" % (len(pairs), len(runs)))
print("// {first, last, step, delta}: first, first + step, ... last fold to themselves + delta.")
for first, last, step, delta in runs:
    print("{0x%04X, 0x%04X, %d, %d}," % (first, last, step, delta))
