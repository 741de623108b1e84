#!/usr/bin/env python3
"""Random 3-CNF near the satisfiability threshold through cnf-solve, against
brute force.

usage: fuzz-cnf-solve.py CNF_SOLVE DRAT_CHECK [--seed N] [--count N] [--keep DIR]

Formula i of seed N has 8..20 variables and 4.26 times as many clauses
(about half of them satisfiable), drawn by the seeded generator of
formulas.py, so that a run is the same on every machine. Each goes through
every configuration of cnf-solve (each -cdclmode value, plain and with
-simp): a SATISFIABLE answer must agree with brute force and its model must
pass tools/check-cnf-model.py; an UNSATISFIABLE answer must agree with
brute force and, when cnf-solve writes proofs, its DRAT proof must pass
drat-check. Failing formulas are kept in --keep DIR. Ends with a line
"N formulas (S satisfiable, U unsatisfiable), R runs, P proofs verified,
F failed"; exit status 1 on any failure.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import formulas  # noqa: E402
from cnfsolve import CnfSolve  # noqa: E402

THRESHOLD_RATIO = 4.26


def formula(seed, index):
    rng = formulas.SplitMix64(seed * 1000003 + index)
    variables = 8 + rng.below(13)
    return formulas.random_3cnf(rng.next(), variables, round(THRESHOLD_RATIO * variables))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("solver")
    parser.add_argument("checker")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=150)
    parser.add_argument("--keep", help="folder for the formulas that fail")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        solver = CnfSolve(options.solver, options.checker, scratch)
        configurations = solver.configurations()
        print("configurations: %s; proofs %s" % (
            ", ".join(label for label, _ in configurations),
            "checked" if solver.proof_flag else "not written by this cnf-solve"))
        cnf = os.path.join(scratch, "formula.cnf")
        proof = os.path.join(scratch, "proof.drat") if solver.proof_flag else None
        counts = {"sat": 0, "unsat": 0, "runs": 0, "proofs": 0, "failed": 0}
        for index in range(options.count):
            variables, clauses = formula(options.seed, index)
            formulas.write_dimacs(cnf, variables, clauses, ["seed %d formula %d" % (options.seed, index)])
            expected = "sat" if formulas.brute_force(variables, clauses) else "unsat"
            counts[expected] += 1
            for label, args in configurations:
                counts["runs"] += 1
                status, output = solver.solve(cnf, args, proof)
                if status not in (10, 20):
                    problem = "status %s, no answer\n%s" % (status, output)
                else:
                    problem = solver.check_model(cnf, output, expected)
                    if problem is None and status == 20 and proof:
                        problem = solver.check_proof(cnf, proof)
                        counts["proofs"] += problem is None
                if problem:
                    counts["failed"] += 1
                    print("FAIL formula %d [%s], %s by brute force: %s" % (index, label, expected,
                                                                          problem.rstrip()))
                    if options.keep:
                        os.makedirs(options.keep, exist_ok=True)
                        shutil.copy(cnf, os.path.join(options.keep, "seed%d-formula%d.cnf" % (
                            options.seed, index)))
        print("%d formulas (%d satisfiable, %d unsatisfiable), %d runs, %d proofs verified, %d failed" % (
            options.count, counts["sat"], counts["unsat"], counts["runs"], counts["proofs"],
            counts["failed"]))
        return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
