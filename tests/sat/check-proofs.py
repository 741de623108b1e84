#!/usr/bin/env python3
"""Checks the DRAT proofs of cnf-solve on the small unsatisfiable fixtures.

usage: check-proofs.py CNF_SOLVE DRAT_CHECK FIXTURE...

Every fixture is solved in every configuration of cnf-solve (each
-cdclmode value, plain and with -simp, which puts the clauses removed by
variable elimination into the proof), with -proof; the answer must be
UNSATISFIABLE and drat-check must verify the proof. Exit status 0 when all
check, 1 on a failure, 77 (a skipped test) when cnf-solve does not accept
-proof.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cnfsolve import CnfSolve  # noqa: E402

SKIPPED = 77


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[2])
    binary, checker, fixtures = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory() as scratch:
        solver = CnfSolve(binary, checker, scratch)
        if not solver.proof_flag:
            print("skipped: %s does not accept -proof FILE" % binary)
            return SKIPPED
        if not solver.mode_flag:
            print("note: %s has no -cdclmode; its one configuration is checked" % binary)
        proof = os.path.join(scratch, "proof.drat")
        failures = checked = 0
        for fixture in fixtures:
            for label, args in solver.configurations():
                name = "%s [%s]" % (os.path.basename(fixture), label)
                status, output = solver.solve(fixture, args, proof)
                problem = None
                if status != 20:
                    problem = "status %s, expected 20 (unsatisfiable)\n%s" % (status, output)
                else:
                    problem = solver.check_model(fixture, output, "unsat") or solver.check_proof(fixture, proof)
                if problem:
                    failures += 1
                    print("FAIL %s: %s" % (name, problem.rstrip()))
                else:
                    checked += 1
                    with open(proof) as f:
                        print("ok %s: proof of %d lines verified" % (name, sum(1 for _ in f)))
        print("%d proofs verified, %d failed" % (checked, failures))
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
