"""Tests of tools/check-result, run as a program the way every other tool uses it."""

import bz2
import gzip
import lzma
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECKER = os.path.join(ROOT, "tools", "check-result")

# Variables 1..4 are used, 5 is declared but unused. Optimum 3: x1 false forces
# x2 true (soft -2 of weight 3 falsified), x3 false, x4 true.
OLD = """c two hard clauses, three soft ones
p wcnf 5 5 100
100 1 2 0
100 -1 3 0
3 -2 0
5 -3
0
2 4 0
"""
BEST = "v -1 2 -3 4\n"


def run_checker(instance_bytes, output_text, *flags, stdin_output=False):
    with tempfile.TemporaryDirectory() as d:
        inst = os.path.join(d, "inst")
        with open(inst, "wb") as f:
            f.write(instance_bytes)
        out = os.path.join(d, "out")
        with open(out, "w") as f:
            f.write(output_text)
        args = [sys.executable, CHECKER, *flags, inst, "-" if stdin_output else out]
        proc = subprocess.run(args, input=output_text.encode() if stdin_output else None,
                              capture_output=True, timeout=60)
    return proc.returncode, proc.stdout.decode().strip()


class OutputChecks(unittest.TestCase):
    def test_outputs_against_old_format_instance(self):
        # (name, solver output, flags, expected status, expected text in the message)
        cases = [
            ("optimal", "c log\no 3\n" + BEST, [], 0, "ok: cost 3"),
            ("non-optimal but honest", "o 5\nv 1 -2 3 4\n", [], 0, "ok: cost 5"),
            ("unused declared variable assigned", "o 3\nv -1 2 -3 4 -5\n", [], 0, "ok: cost 3"),
            ("expected cost met", "o 3\n" + BEST, ["--expect-cost", "3"], 0, "ok: cost 3"),
            ("expected cost missed", "o 5\nv 1 -2 3 4\n", ["--expect-cost", "3"], 1, "3 was expected"),
            ("wrong cost", "o 2\n" + BEST, [], 1, "printed cost 2 but the assignment costs 3"),
            ("falsified hard clause", "o 0\nv -1 -2 -3 4\n", [], 1, "hard clause(s) falsified, first on instance line 3"),
            ("two o lines", "o 5\no 3\n" + BEST, [], 1, "2 o lines"),
            ("missing v line", "o 3\n", [], 1, "0 v lines"),
            ("two v lines", "o 3\n" + BEST + BEST, [], 1, "2 v lines"),
            ("v line without o line", BEST, [], 1, "v line without o line"),
            ("used variable unassigned", "o 3\nv -1 2 -3\n", [], 1, "unassigned: 4"),
            ("contradictory literal", "o 3\nv -1 2 -3 4 1\n", [], 1, "contradictory literal for variable 1"),
            ("repeated literal", "o 3\nv -1 2 -3 4 4\n", [], 1, "repeated literal for variable 4"),
            ("variable beyond declared count", "o 3\nv -1 2 -3 4 6\n", [], 1, "variable 6 beyond"),
            ("terminating zero", "o 3\nv -1 2 -3 4 0\n", [], 1, "literal 0"),
            ("garbage literal", "o 3\nv -1 2 x3 4\n", [], 1, "'x3'"),
            ("cost not a number", "o -3\n" + BEST, [], 1, "non-negative integer"),
            ("no result at all", "c nothing\n", [], 1, "no o line"),
            ("no result allowed", "c nothing\n", ["--allow-no-solution"], 0, "ok: no solution"),
            ("no result expected", "c nothing\n", ["--expect-no-solution"], 0, "ok: no solution"),
            ("result where none expected", "o 3\n" + BEST, ["--expect-no-solution"], 1, "none was expected"),
        ]
        for name, output, flags, status, text in cases:
            with self.subTest(name):
                rc, msg = run_checker(OLD.encode(), output, *flags)
                self.assertEqual(rc, status, msg)
                self.assertIn(text, msg)

    def test_evaluation_form_outputs(self):
        # The MaxSAT Evaluation form: s line, 0/1 v line, exit status.
        best = "v 01010\n"
        cases = [
            ("satisfiable", "o 5\no 3\ns SATISFIABLE\n" + best, ["--status", "10"], 0, "ok: cost 3"),
            ("status not given", "o 3\ns SATISFIABLE\n" + best, [], 0, "ok: cost 3"),
            ("wrong status", "o 3\ns SATISFIABLE\n" + best, ["--status", "0"], 1,
             "exit status 0 after 's SATISFIABLE', expected 10"),
            ("o lines not decreasing", "o 3\no 3\ns SATISFIABLE\n" + best, [], 1, "does not improve on o 3"),
            ("v line of another cost than the last o", "o 4\ns SATISFIABLE\n" + best, [], 1,
             "last o line 4 but the assignment costs 3"),
            ("v line too short", "o 3\ns SATISFIABLE\nv 0101\n", [], 1, "has 4 values, the instance declares 5"),
            ("v line too long", "o 3\ns SATISFIABLE\nv 010100\n", [], 1, "has 6 values"),
            ("v line not binary", "o 3\ns SATISFIABLE\nv 0 1 0 1 0\n", [], 1, "one string of 0 and 1"),
            ("falsified hard clause", "o 0\ns SATISFIABLE\nv 00010\n", [], 1, "hard clause(s) falsified"),
            ("v line before the s line", "o 3\n" + best + "s SATISFIABLE\n", [], 1, "before the s line"),
            ("two s lines", "o 3\ns SATISFIABLE\ns SATISFIABLE\n" + best, [], 1, "2 s lines"),
            ("unknown answer", "s MAYBE\n", [], 1, "unknown s line"),
            ("answer without o line", "s SATISFIABLE\n" + best, [], 1, "without o line"),
            ("answer without v line", "o 3\ns SATISFIABLE\n", [], 1, "0 v lines"),
            ("unknown after an o line", "o 3\ns UNKNOWN\n", ["--allow-no-solution"], 1, "after o or v lines"),
            ("unknown", "s UNKNOWN\n", ["--allow-no-solution", "--status", "0"], 0, "ok: no solution"),
            ("unknown, solution required", "s UNKNOWN\n", [], 1, "holds no solution"),
            ("unsatisfiable", "s UNSATISFIABLE\n", ["--expect-no-solution", "--status", "20"], 0,
             "ok: unsatisfiable"),
            ("unsatisfiable with a v line", "s UNSATISFIABLE\n" + best, ["--allow-no-solution"], 1,
             "after o or v lines"),
            ("optimum", "o 3\ns OPTIMUM FOUND\n" + best, ["--status", "30", "--expect-cost", "3"], 0,
             "ok: cost 3"),
            # Without s line the status must be 0.
            ("default form with a status", "o 3\n" + BEST, ["--status", "10"], 1, "expected 0"),
        ]
        for name, output, flags, status, text in cases:
            with self.subTest(name):
                rc, msg = run_checker(OLD.encode(), output, *flags)
                self.assertEqual(rc, status, msg)
                self.assertIn(text, msg)

    def test_evaluation_v_line_of_a_2022_file_covers_the_highest_variable(self):
        text = b"h 1 2 0\n1 -1 0\n1 -4 0\n"
        self.assertEqual(run_checker(text, "o 0\ns OPTIMUM FOUND\nv 0100\n"), (0, "ok: cost 0"))
        rc, msg = run_checker(text, "o 0\ns OPTIMUM FOUND\nv 010\n")
        self.assertEqual(rc, 1)
        self.assertIn("uses variable 4", msg)
        # Without any variable the string is empty.
        self.assertEqual(run_checker(b"1 0\n", "o 1\ns SATISFIABLE\nv \n"), (0, "ok: cost 1"))

    def test_output_from_stdin(self):
        rc, msg = run_checker(OLD.encode(), "o 3\n" + BEST, stdin_output=True)
        self.assertEqual((rc, msg), (0, "ok: cost 3"))


class InstanceFormats(unittest.TestCase):
    def test_each_format_is_evaluated_by_its_own_rules(self):
        big = 2**63 - 1
        # (name, instance text, solver output, expected status, expected message part)
        cases = [
            ("2022 format with ignored weight-0 line",
             "c x\nh 1 2 0\nh -1 3 0\n3 -2 0\n5 -3 0\n2 4 0\n0 -4 0\n", "o 3\n" + BEST, 0, "ok: cost 3"),
            ("2022 format hard clause falsified",
             "h 1 2 0\nh -1 3 0\n3 -2 0\n", "o 0\nv -1 -2 -3\n", 1, "falsified"),
            ("legacy format is all soft",
             "p wcnf 4 3\n3 -2 0\n5 -3 0\n2 4 0\n", "o 8\nv 1 2 3 4\n", 0, "ok: cost 8"),
            ("cnf format counts falsified clauses",
             "p cnf 4 3\n-2 0\n-3 0\n4 0\n", "o 2\nv 1 2 3 4\n", 0, "ok: cost 2"),
            ("weight above top is hard",
             "p wcnf 2 2 10\n20 1 0\n1 -1 0\n", "o 1\nv -1\n", 1, "hard clause(s) falsified"),
            ("empty hard clause can never hold",
             "p wcnf 1 2 10\n10 0\n1 1 0\n", "o 0\nv 1\n", 1, "hard clause(s) falsified"),
            ("tautology and duplicate literals",
             "p wcnf 2 2 10\n10 1 -1 0\n4 2 2 0\n", "o 4\nv 1 -2\n", 0, "ok: cost 4"),
            ("weights near the 64-bit limit",
             f"p wcnf 2 2 {big}\n{big} 1 0\n{big - 1} -2 0\n", f"o {big - 1}\nv 1 2\n", 0, f"ok: cost {big - 1}"),
        ]
        for name, instance, output, status, text in cases:
            with self.subTest(name):
                rc, msg = run_checker(instance.encode(), output)
                self.assertEqual(rc, status, msg)
                self.assertIn(text, msg)

    def test_compressed_instances(self):
        for name, packed in [("gzip", gzip.compress(OLD.encode())),
                             ("xz", lzma.compress(OLD.encode())),
                             ("bzip2", bz2.compress(OLD.encode()))]:
            with self.subTest(name):
                self.assertEqual(run_checker(packed, "o 3\n" + BEST), (0, "ok: cost 3"))
                rc, _ = run_checker(packed, "o 1\n" + BEST)
                self.assertEqual(rc, 1)

    def test_unsatisfiable_hard_part_expects_no_solution(self):
        inst = b"p wcnf 1 3 10\n10 1 0\n10 -1 0\n1 1 0\n"
        self.assertEqual(run_checker(inst, "c UNSAT\n", "--expect-no-solution"), (0, "ok: no solution"))
        rc, msg = run_checker(inst, "o 0\nv 1\n", "--expect-no-solution")
        self.assertEqual(rc, 1, msg)

    def test_malformed_instances_are_reported_as_unusable(self):
        cases = [
            ("literal beyond declared variables", b"p wcnf 2 1 10\n10 3 0\n", "beyond the declared"),
            ("clause without terminating 0", b"p wcnf 2 1 10\n10 1 2\n", "without terminating 0"),
            ("signed weight", b"p wcnf 2 1 10\n-10 1 0\n", "clause weight expected"),
            ("two problem lines", b"p wcnf 2 1 10\np wcnf 2 1 10\n", "second problem line"),
            ("hard marker outside the 2022 format", b"p wcnf 2 1 10\nh 1 0\n", "clause weight expected"),
            ("unknown problem line", b"p sat 2 1\n", "malformed problem line"),
            ("corrupt gzip", b"\x1f\x8bgarbage", "cannot decompress"),
        ]
        for name, inst, text in cases:
            with self.subTest(name):
                rc, msg = run_checker(inst, "o 0\nv 1 2\n")
                self.assertEqual(rc, 2, msg)
                self.assertIn(text, msg)


if __name__ == "__main__":
    unittest.main()
