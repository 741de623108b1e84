#!/usr/bin/env python3
"""Tests of the scripts that check cnf-solve, check-proofs.py and
fuzz-cnf-solve.py, against stand_in_cnf_solve.py: they pass a driver that
is right, skip or narrow their checks for one without proofs, and fail one
with a known fault.

usage: test_cnf_solve_checks.py DRAT_CHECK_BINARY
"""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN = os.path.join(HERE, "stand_in_cnf_solve.py")
CHECKER = None

# Small enough for the stand-in's DPLL; one in gzip, one with the empty clause.
FIXTURES = [os.path.join(HERE, "fixtures", "pigeonhole-4-unsat.cnf.gz"),
            os.path.join(HERE, "fixtures", "empty-clause-unsat.cnf"),
            os.path.join(HERE, "proofs", "random3-20-unsat.cnf"),
            os.path.join(HERE, "proofs", "tseitin-grid-3x4.cnf")]

# behaviour of the stand-in, script, exit status, texts of the output
CASES = [
    ("honest", "check-proofs", 0, ["16 proofs verified, 0 failed", "[-cdclmode 1 -simp]"]),
    ("no-proof", "check-proofs", 77, ["does not accept -proof FILE"]),
    ("no-proof", "fuzz", 0, ["proofs not written by this cnf-solve", "0 proofs verified, 0 failed"]),
    # Only the formula with the empty clause is refuted by the proof "0".
    ("claims-unsat", "check-proofs", 1, ["4 proofs verified, 12 failed", "s NOT VERIFIED"]),
    ("claims-unsat", "fuzz", 1, ["answer UNSATISFIABLE, expected sat"]),
    ("bad-model", "fuzz", 1, ["is falsified"]),
]


def run(behaviour, script):
    if script == "check-proofs":
        command = [os.path.join(HERE, "check-proofs.py"), STAND_IN, CHECKER, *FIXTURES]
    else:
        command = [os.path.join(HERE, "fuzz-cnf-solve.py"), STAND_IN, CHECKER, "--seed", "3", "--count", "8"]
    environment = dict(os.environ, STAND_IN=behaviour)
    result = subprocess.run([sys.executable, *command], capture_output=True, text=True, env=environment)
    return result.returncode, result.stdout + result.stderr


class CnfSolveChecks(unittest.TestCase):
    def test_table(self):
        for behaviour, script, status, texts in CASES:
            with self.subTest(behaviour=behaviour, script=script):
                code, output = run(behaviour, script)
                self.assertEqual(code, status, output)
                for text in texts:
                    self.assertIn(text, output)

    def test_the_fuzz_table_passes_a_right_driver_and_checks_its_proofs(self):
        code, output = run("honest", "fuzz")
        self.assertEqual(code, 0, output)
        self.assertIn("configurations: -cdclmode 0, -cdclmode 0 -simp, -cdclmode 1, -cdclmode 1 -simp; "
                      "proofs checked", output)
        summary = output.splitlines()[-1].split()
        # "8 formulas (S satisfiable, U unsatisfiable), R runs, P proofs verified, 0 failed"
        satisfiable, unsatisfiable, proofs = int(summary[2][1:]), int(summary[4]), int(summary[8])
        self.assertGreater(satisfiable, 0)
        self.assertGreater(unsatisfiable, 0)
        self.assertEqual(proofs, 4 * unsatisfiable)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_cnf_solve_checks.py DRAT_CHECK_BINARY")
    CHECKER = sys.argv.pop(1)
    unittest.main()
