#!/usr/bin/env python3
"""Runs the example programs and checks what they print.

Usage: test_examples.py SOLVE INCREMENTAL CHECK_RESULT SMALL_WCNF

The C++ example solves its own instance and a file; its o and v lines go
through the result checker, and the cost must be the optimum that
tools/brute-force-maxsat finds. The IPAMIR example's three optima are
recomputed here by enumeration.
"""

import itertools
import os
import re
import subprocess
import sys
import tempfile

solve, incremental, check_result, small = sys.argv[1:5]
tools = os.path.dirname(check_result)

# The instance that examples/cpp/solve.cpp builds without a file argument.
BUILT_IN = "p wcnf 3 5 15\n15 1 2 3 0\n3 -1 0\n5 -2 0\n2 -3 0\n4 -1 -3 0\n"


def optimum_of(path):
    out = subprocess.run([os.path.join(tools, "brute-force-maxsat"), path], capture_output=True, text=True,
                         check=True).stdout
    return int(re.search(r"^o (\d+)$", out, re.M).group(1))


def check_solve(arguments, instance):
    out = subprocess.run([solve] + arguments, capture_output=True, text=True, check=True).stdout
    assert "status optimum" in out or "status feasible" in out, out
    result = "".join(line + "\n" for line in out.splitlines() if line.startswith(("o ", "v")))
    subprocess.run([check_result, "--expect-cost", str(optimum_of(instance)), instance, "-"], input=result,
                   text=True, check=True)
    costs = [int(c) for c in re.findall(r"^improved to (\d+)", out, re.M)]
    assert costs and costs == sorted(costs, reverse=True) and len(set(costs)) == len(costs), out


with tempfile.TemporaryDirectory() as folder:
    built_in = os.path.join(folder, "built-in.wcnf")
    with open(built_in, "w") as f:
        f.write(BUILT_IN)
    check_solve([], built_in)
check_solve([small, "-seed", "2"], small)

# examples/c/incremental.c: soft literals 1..4 (weights 4 3 2 6), hard 1|2 and
# 3|4; then assumption -2; then hard -3 and weight 1 for literal 2.
weights = {1: 4, 2: 3, 3: 2, 4: 6}
steps = [([[1, 2], [3, 4]], {}, []), ([[1, 2], [3, 4]], {}, [-2]), ([[1, 2], [3, 4], [-3]], {2: 1}, [])]
out = subprocess.run([incremental], capture_output=True, text=True, check=True).stdout
lines = [line for line in out.splitlines() if line.startswith("solve:")]
assert len(lines) == 3, out
for line, (hard, changed, assumptions) in zip(lines, steps):
    w = {**weights, **changed}
    best = None
    for values in itertools.product([False, True], repeat=4):
        model = dict(zip(range(1, 5), values))
        holds = lambda lit: model[abs(lit)] == (lit > 0)
        if all(any(holds(l) for l in c) for c in hard) and all(holds(l) for l in assumptions):
            cost = sum(w[v] for v in model if model[v])
            best = cost if best is None else min(best, cost)
    match = re.match(r"solve: 30, cost (\d+), late:((?: \d+)*)$", line)
    assert match, line
    late = [int(v) for v in match.group(2).split()]
    assert int(match.group(1)) == best == sum(w[v] for v in late), (line, best)
print("examples ok")
