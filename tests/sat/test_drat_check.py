#!/usr/bin/env python3
"""Tests of the DRAT proof checker tools/drat-check.cpp.

usage: test_drat_check.py DRAT_CHECK_BINARY

A table of hand-written formulas and proofs, each a behaviour of the check
(RUP, RAT on the first literal, deletions and their conventions, how the
proof may end), a table of malformed inputs, and the reference proofs of
proofs/ (made by another solver): each is accepted, and rejected once its
lemmas are gone or once a clause is removed from its formula so that the
formula becomes satisfiable (which no refutation may survive).
"""
import glob
import gzip
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import formulas  # noqa: E402

CHECKER = None

# All eight clauses over variables 1..3, on lines 2..9: unsatisfiable, but
# unit propagation alone finds no conflict.
CUBE_CLAUSES = "1 2 3 0\n1 2 -3 0\n1 -2 3 0\n1 -2 -3 0\n-1 2 3 0\n-1 2 -3 0\n-1 -2 3 0\n-1 -2 -3 0\n"
# With (-1 4 5) on line 10 the unit 1 is not RAT either: its resolvent
# 1 4 5 is not RUP.
CUBE = "p cnf 5 9\n" + CUBE_CLAUSES + "-1 4 5 0\n"
# "1 0" needs "1 2 0"; after "2 0" unit propagation conflicts.
CUBE_PROOF = "1 2 0\n1 0\n2 0\n0\n"
# The cube and (4 5) (-4 5) on lines 10 and 11: -5 is not implied.
CUBE_WITH_FIVE = "p cnf 5 10\n" + CUBE_CLAUSES + "4 5 0\n-4 5 0\n"
# The cube and (4 5) (4 -6) on lines 10, 11: (-4 -5) is RAT on -5 (its one
# resolvent is a tautology) but not on -4 (the resolvent with (4 -6) is
# -4 -5 -6, not RUP).
RAT_NOT_ON_FOUR = "p cnf 6 10\n" + CUBE_CLAUSES + "4 5 0\n4 -6 0\n"
# The same with (-6 7) (-6 -7): now -4 -5 -6 is RUP and (-4 -5) RAT on -4.
RAT_ON_FOUR = "p cnf 7 12\n" + CUBE_CLAUSES + "4 5 0\n4 -6 0\n-6 7 0\n-6 -7 0\n"
# 1 at the top level, 5 by (-1 5) as its reason; the cube over 2, 3 under 5.
REASONS = "p cnf 5 6\n1 0\n-1 5 0\n-5 2 3 0\n-5 2 -3 0\n-5 -2 3 0\n-5 -2 -3 0\n"

# name, formula, proof, exit status, texts the output must contain
CASES = [
    ("refutation", CUBE, CUBE_PROOF, 0,
     ["conflict by unit propagation after proof line 3", "s VERIFIED"]),
    ("comments, blank lines and CRLF line ends count as lines", CUBE,
     "c a proof\r\n\r\n1 2 0\r\nc more\r\n1 0\r\n2 0\r\n", 0, ["after proof line 6"]),
    ("a dropped lemma", CUBE, "1 0\n2 0\n0\n", 1,
     ["proof line 1 fails: lemma 1 0 is not RUP", "s NOT VERIFIED"]),
    ("a lemma that is not implied", CUBE_WITH_FIVE, "c first\n1 2 0\n-5 0\n1 0\n2 0\n0\n", 1,
     ["proof line 3 fails: lemma -5 0 is not RUP, and not RAT on -5",
      "resolvent with the clause of formula line 10"]),
    ("a proof without the empty clause", CUBE, "1 2 0\n", 1,
     ["the proof ends (last step on line 1) without deriving the empty clause", "s NOT VERIFIED"]),
    ("an empty proof", CUBE, "", 1, ["the proof is empty"]),
    ("a tautological lemma is accepted", CUBE, "2 -2 0\n" + CUBE_PROOF, 0, ["lemmas 4 RUP"]),
    ("the deletion of a needed clause before its use, literals permuted", CUBE,
     "1 2 0\nd 3 1 -2 0\n1 0\n2 0\n0\n", 1, ["proof line 3 fails: lemma 1 0"]),
    ("the deletion of a clause after its last use", CUBE,
     "1 2 0\n1 0\nd 1 -2 3 0\n2 0\n0\n", 0, ["deletions 1 (0 of reason clauses ignored, 0 not found)"]),
    ("deleting one of two copies keeps the other",
     "p cnf 5 10\n" + CUBE_CLAUSES + "-1 4 5 0\n1 -2 3 0\n",
     "d 1 -2 3 1 0\n" + CUBE_PROOF, 0, ["s VERIFIED"]),
    ("deletions of reason clauses are ignored", REASONS, "d -1 5 0\nd 1 0\n2 0\n0\n", 0,
     ["2 of reason clauses ignored", "s VERIFIED"]),
    ("the deletion of a clause that is not there is ignored with a warning", CUBE,
     "d 1 2 0\n" + CUBE_PROOF, 0,
     ["warning: proof line 1 deletes a clause that is not in the formula: 1 2 0", "1 not found"]),
    ("a RAT lemma whose resolvent is RUP", RAT_ON_FOUR, "-4 -5 0\n" + CUBE_PROOF, 0,
     ["3 RUP 1 RAT", "s VERIFIED"]),
    ("a lemma that is not RAT on its first literal", RAT_NOT_ON_FOUR, "-4 -5 0\n" + CUBE_PROOF, 1,
     ["proof line 1 fails: lemma -4 -5 0 is not RUP, and not RAT on -4",
      "resolvent with the clause of formula line 11"]),
    ("the same literals RAT on the first one", RAT_NOT_ON_FOUR, "-5 -4 0\n" + CUBE_PROOF, 0,
     ["1 RAT", "s VERIFIED"]),
    ("a deleted clause is no resolution partner", RAT_NOT_ON_FOUR,
     "d 4 -6 0\n-4 -5 0\n" + CUBE_PROOF, 0, ["1 RAT", "s VERIFIED"]),
    ("a lemma is a resolution partner of a later one", RAT_NOT_ON_FOUR,
     "d 4 -6 0\n4 -5 -6 0\n-4 -5 0\n", 1,
     ["proof line 3 fails", "resolvent with the clause of proof line 2"]),
    ("extended resolution: a fresh variable 6 defined as 1 and 2", CUBE,
     "-6 1 0\n-6 2 0\n6 -1 -2 0\n" + CUBE_PROOF, 0, ["5 RUP 1 RAT", "s VERIFIED"]),
    ("a fresh unit and then its negation", CUBE, "6 0\n-6 0\n", 1,
     ["proof line 2 fails: lemma -6 0 is not RUP, and not RAT on -6",
      "resolvent with the clause of proof line 1"]),
    ("a formula with the empty clause needs no proof", "p cnf 2 2\n1 2 0\n0\n", "", 0,
     ["the formula is conflicting by unit propagation (line 3)", "s VERIFIED"]),
    ("a formula of the empty clause alone", "p cnf 0 1\n0\n", "", 0, ["s VERIFIED"]),
    ("a formula conflicting by unit propagation needs no proof", "p cnf 2 3\n1 0\n-1 2 0\n-2 0\n", "", 0,
     ["the formula is conflicting by unit propagation", "s VERIFIED"]),
    ("the empty clause claimed for a satisfiable formula", "p cnf 2 2\n1 2 0\n-1 2 0\n", "0\n", 1,
     ["proof line 1 fails: the empty clause is not implied by unit propagation"]),
    ("blanks and tabs in the problem line", "p  cnf\t5  9 \n" + CUBE_CLAUSES + "-1 4 5 0\n", CUBE_PROOF, 0,
     ["s VERIFIED"]),
    ("a clause count that does not match is a warning", "p cnf 3 7\n" + CUBE_CLAUSES, CUBE_PROOF, 0,
     ["warning: the formula declares 7 clauses and has 8", "s VERIFIED"]),
]

# name, formula, proof (text or bytes), message on standard error
MALFORMED = [
    ("literal beyond the declared variables", "p cnf 2 1\n1 3 0\n", "0\n",
     "line 2: literal 3 exceeds the declared 2 variables"),
    ("clause before the problem line", "1 2 0\np cnf 2 1\n", "0\n",
     "line 1: clause before the problem line"),
    ("unterminated formula clause", "p cnf 2 1\n1 2\n", "0\n", "the last clause is not terminated by 0"),
    ("bad formula token", "p cnf 2 1\n1 x 0\n", "0\n", "line 2: expected a literal, found \"x\""),
    ("literal too large for 32 bits", "p cnf 2 1\n1 2147483648 0\n", "0\n", "line 2: expected a literal"),
    ("bad problem line", "p cnf 2\n1 0\n", "0\n", "line 1: expected \"p cnf <variables> <clauses>\""),
    ("second problem line", "p cnf 2 1\np cnf 2 1\n", "0\n", "line 2: second problem line"),
    ("no problem line", "c only a comment\n", "0\n", "no problem line"),
    ("bad proof token", "p cnf 2 1\n1 2 0\n", "1 2 0\n1 a 0\n", "line 2: expected a literal, found \"a\""),
    ("unterminated lemma", "p cnf 2 1\n1 2 0\n", "1 2 0\n-1", "the last clause is not terminated by 0"),
    ("deletion without a blank", "p cnf 2 1\n1 2 0\n", "d1 2 0\n", "line 1: expected \"d\" and a blank"),
    ("binary proof", "p cnf 2 1\n1 2 0\n", b"a\x02\x04\x00", "binary DRAT is not read"),
    ("proof variable too large", "p cnf 2 1\n1 2 0\n", "99999999 0\n",
     "line 1: literal 99999999 exceeds the largest variable a proof may use"),
]


def run_checker(*paths):
    result = subprocess.run([CHECKER, *paths], capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


class CheckerTest(unittest.TestCase):
    """Writes the files of a test into a temporary folder of its own."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def file(self, name, content):
        path = os.path.join(self.folder, name)
        if isinstance(content, bytes):
            with open(path, "wb") as f:
                f.write(content)
        else:
            with open(path, "w", newline="") as f:
                f.write(content)
        return path


class HandWrittenCases(CheckerTest):
    def test_table(self):
        for name, cnf, proof, status, texts in CASES:
            with self.subTest(name):
                code, out, err = run_checker(self.file("f.cnf", cnf), self.file("p.drat", proof))
                self.assertEqual(code, status, out + err)
                for text in texts:
                    self.assertIn(text, out)
                self.assertEqual(out.splitlines()[-1], "s VERIFIED" if status == 0 else "s NOT VERIFIED")

    def test_gzip_input(self):
        cnf, proof = self.file("f.cnf.gz", b""), self.file("p.drat.gz", b"")
        with gzip.open(cnf, "wt") as f:
            f.write(CUBE)
        with gzip.open(proof, "wt") as f:
            f.write(CUBE_PROOF)
        self.assertEqual(run_checker(cnf, proof)[0], 0)


class MalformedInput(CheckerTest):
    def test_table(self):
        for name, cnf, proof, message in MALFORMED:
            with self.subTest(name):
                code, out, err = run_checker(self.file("f.cnf", cnf), self.file("p.drat", proof))
                self.assertEqual(code, 2, out + err)
                self.assertIn(message, err)
                self.assertNotIn("s VERIFIED", out)

    def test_missing_files_and_usage(self):
        cnf, proof = self.file("f.cnf", CUBE), self.file("p.drat", CUBE_PROOF)
        for args, message in [((cnf, proof + ".missing"), "cannot open"),
                              ((cnf + ".missing", proof), "cannot open"),
                              ((cnf,), "usage:")]:
            with self.subTest(args=args):
                code, _, err = run_checker(*args)
                self.assertEqual(code, 2)
                self.assertIn(message, err)


def read_formula(path):
    """(variables, clauses) of a DIMACS file, plain or gzip."""
    opener = gzip.open if path.endswith(".gz") else open
    variables, clauses = 0, []
    with opener(path, "rt") as f:
        for line in f:
            if line.startswith("p"):
                variables = int(line.split()[2])
            elif line.strip() and not line.startswith("c"):
                clauses.append([int(t) for t in line.split()[:-1]])
    return variables, clauses


def reference_pairs():
    pairs = []
    for cnf in sorted(glob.glob(os.path.join(HERE, "proofs", "*.cnf*"))):
        proof = cnf.replace(".cnf", ".drat")
        pairs.append((cnf, proof))
    return pairs


class ReferenceProofs(CheckerTest):
    def test_every_reference_proof_is_accepted(self):
        pairs = reference_pairs()
        self.assertGreater(len(pairs), 0)
        for cnf, proof in pairs:
            with self.subTest(os.path.basename(cnf)):
                code, out, err = run_checker(cnf, proof)
                self.assertEqual(code, 0, out + err)
                self.assertIn("0 not found", out)  # every deletion found its clause

    def test_without_lemmas_no_proof_is_accepted(self):
        for cnf, proof in reference_pairs():
            with self.subTest(os.path.basename(cnf)):
                opener = gzip.open if proof.endswith(".gz") else open
                with opener(proof, "rt") as f:
                    deletions = "".join(line for line in f if line.startswith("d "))
                code, out, _ = run_checker(cnf, self.file("p.drat", deletions))
                self.assertEqual(code, 1, out)

    def test_a_proof_of_a_weakened_satisfiable_formula_is_rejected(self):
        # Removing one clause of an unsatisfiable formula may make it
        # satisfiable (always so for the pigeon-hole and parity formulas);
        # then the old proof must fail somewhere.
        for cnf, proof in reference_pairs():
            variables, clauses = read_formula(cnf)
            if variables > 20:
                continue
            weakened = 0
            for i in range(len(clauses)):
                rest = clauses[:i] + clauses[i + 1:]
                model = formulas.brute_force(variables, rest)
                if model is None:
                    continue
                self.assertTrue(formulas.satisfies(model, rest))
                weakened += 1
                path = self.file("weak.cnf", "p cnf %d %d\n" % (variables, len(rest)) +
                                    "".join(" ".join(map(str, c)) + " 0\n" for c in rest))
                with self.subTest(os.path.basename(cnf), removed_clause=i):
                    code, out, _ = run_checker(path, proof)
                    self.assertEqual(code, 1, out)
                    self.assertIn("s NOT VERIFIED", out)
            self.assertGreater(weakened, 0, cnf)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_drat_check.py DRAT_CHECK_BINARY")
    CHECKER = sys.argv.pop(1)
    unittest.main()
