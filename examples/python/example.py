#!/usr/bin/env python3
"""The anymaxsat Python package on a small instance, or on a WCNF file given
as the argument: each improvement as it comes, then the result as o and v
lines."""

import sys

import anymaxsat

if len(sys.argv) > 1:
    solver = anymaxsat.Solver()
    solver.read(sys.argv[1])
else:
    # At least one of 1, 2, 3; each costs its weight when true, and 1 with 3
    # together costs 4 more.
    solver = anymaxsat.Solver()
    solver.add_hard([1, 2, 3])
    for clause, weight in (([-1], 3), ([-2], 5), ([-3], 2), ([-1, -3], 4)):
        solver.add_soft(clause, weight)

result = solver.solve(timeout=10, flips=100000, options="-satimprove",
                      on_improve=lambda improvement: print(f"c improved to {improvement.cost}"))
print(f"c status {result.status}")
if result.status in ("optimum", "feasible"):
    print(f"o {result.cost}")
    print("v " + " ".join(str(literal) for literal in result.model))
