"""Tests of the harness tools: generator, brute force, differential driver,
single-run judge, shrinker, signal test and quality benchmark. The drivers run
against a stand-in solver (fake_solver.py) whose faults are known, so each
test shows that a fault is noticed, not only that a good run passes."""

import gzip
import itertools
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.path.join(ROOT, "tools")
FAKE = os.path.join(HERE, "fake_solver.py")
sys.path.insert(0, TOOLS)
import bruteforce  # noqa: E402
import wcnfformat  # noqa: E402
import wcnfgen  # noqa: E402


def tool(name, *args, mode="exact", cwd=None):
    env = dict(os.environ, FAKE_SOLVER_MODE=mode)
    path = os.path.join(ROOT, "bench", name) if name.endswith(".py") else os.path.join(TOOLS, name)
    proc = subprocess.run([sys.executable, path, *args], capture_output=True, env=env,
                          cwd=cwd, timeout=300)
    return proc.returncode, proc.stdout.decode()


class Generator(unittest.TestCase):
    def test_same_seed_same_instance_and_both_formats_agree(self):
        for size in ("tiny", "small"):
            self.assertEqual(wcnfgen.generate(5, size).text, wcnfgen.generate(5, size).text)
        self.assertNotEqual(wcnfgen.generate(5, "tiny").text, wcnfgen.generate(6, "tiny").text)
        for seed in range(40):
            gen = wcnfgen.generate(seed, "tiny")
            old = wcnfformat.parse_instance(gen.text)
            new = wcnfformat.parse_instance(gen.text_2022())
            self.assertEqual([(c.literals, c.hard) for c in old.clauses],
                             [(c.literals, c.hard) for c in new.clauses])
            self.assertEqual(bruteforce.solve(old)[0], bruteforce.solve(new)[0])

    def test_size_limits_and_hard_status(self):
        for seed in range(200):
            gen = wcnfgen.generate(seed, "tiny")
            inst = wcnfformat.parse_instance(gen.text)
            self.assertLessEqual(len(inst.used_variables()), 12)
            optimum, _ = bruteforce.solve(inst)
            if gen.hard_status != "unknown":
                self.assertEqual(optimum is not None, gen.hard_status == "sat", gen.recipe)
        for seed in range(10):
            self.assertLessEqual(len(wcnfgen.generate(seed, "small").instance.used_variables()), 200)
        medium = wcnfformat.parse_instance(wcnfgen.generate(3, "medium").text)
        self.assertLessEqual(len(medium.clauses) + medium.ignored_zero_weight, 20000)

    def test_awkward_cases_occur(self):
        seen = set()
        for seed in range(300):
            text = wcnfgen.generate(seed, "tiny").text
            inst = wcnfformat.parse_instance(text)
            for c in inst.clauses:
                lits = c.literals
                if len(set(lits)) < len(lits):
                    seen.add("duplicate literal")
                if any(-l in lits for l in lits):
                    seen.add("tautology")
                if not lits:
                    seen.add("empty hard" if c.hard else "empty soft")
                if not c.hard and c.weight > 2**60:
                    seen.add("huge weight")
            if inst.ignored_zero_weight:
                seen.add("weight 0 line")
            if inst.declared_vars > inst.max_used_variable():
                seen.add("unused declared variable")
            if not inst.hard_clauses():
                seen.add("no hard clauses")
            if "\r\n" in text:
                seen.add("crlf")
            if re.search(r"\s\+\d", text):
                seen.add("plus sign")
            soft_sum = inst.soft_weight_sum()
            if inst.hard_clauses() and inst.top <= soft_sum:
                seen.add("top below soft sum")
            if inst.top >= 2**62 and soft_sum < inst.top <= 2**63 - 1:
                seen.add("top near 2^63")
        expected = {"duplicate literal", "tautology", "empty hard", "empty soft", "huge weight",
                    "weight 0 line", "unused declared variable", "no hard clauses", "crlf",
                    "plus sign", "top below soft sum", "top near 2^63"}
        self.assertEqual(expected - seen, set())


class BruteForce(unittest.TestCase):
    def test_known_optima(self):
        cases = [
            ("p wcnf 1 2 10\n3 1 0\n5 -1 0\n", 3),
            ("p wcnf 1 3 10\n10 1 0\n3 1 0\n5 -1 0\n", 5),
            ("p wcnf 1 2 10\n10 1 0\n10 -1 0\n", None),
            ("p wcnf 2 3 10\n10 0\n1 1 0\n1 2 0\n", None),
            ("p wcnf 2 3 10\n7 0\n4 1 -1 0\n2 -2 0\n", 7),
            ("p cnf 2 4\n1 2 0\n-1 0\n-2 0\n1 -2 0\n", 1),
            ("h 1 2 0\nh -1 0\n6 -2 0\n0 -2 0\n", 6),
        ]
        for text, optimum in cases:
            with self.subTest(text):
                self.assertEqual(bruteforce.solve(wcnfformat.parse_instance(text))[0], optimum)

    def test_optimum_is_checked_and_never_beaten(self):
        rng = random.Random(7)
        for seed in range(60):
            inst = wcnfformat.parse_instance(wcnfgen.generate(seed, "tiny").text)
            cost, assignment = bruteforce.solve(inst)
            if cost is None:
                continue
            falsified, recomputed = wcnfformat.cost_of(inst, assignment)
            self.assertEqual((falsified, recomputed), ([], cost))
            used = sorted(inst.used_variables())
            for _ in range(30):
                other = {v: rng.random() < 0.5 for v in used}
                hard_bad, other_cost = wcnfformat.cost_of(inst, other)
                if not hard_bad:
                    self.assertGreaterEqual(other_cost, cost)


class Drivers(unittest.TestCase):
    def test_differential_notices_each_fault(self):
        # (fake solver mode, option sets, exit status, failure count test)
        cases = [
            ("exact", ["", "-calcinitsol 2"], 0, lambda failed: failed == 0),
            ("wrong-cost", ["-calcinitsol 2"], 1, lambda failed: failed > 0),
            ("falsify", ["-calcinitsol 2"], 1, lambda failed: failed > 0),
            ("bounded", ["-calcinitsol 2"], 0, lambda failed: failed == 0),
            ("high-bound", ["-calcinitsol 2"], 1, lambda failed: failed > 0),
            ("silent", [""], 1, lambda failed: failed > 0),
            ("crash", ["-calcinitsol 2"], 1, lambda failed: failed == 9),
        ]
        for mode, sets, status, failures_ok in cases:
            with self.subTest(mode), tempfile.TemporaryDirectory() as keep:
                args = ["--binary", FAKE, "--tiny", "8", "-j", "4", "--keep", keep]
                for s in sets:
                    args += ["--options", s]
                rc, out = tool("differential", *args, mode=mode)
                self.assertEqual(rc, status, out)
                last = out.strip().splitlines()[-1]
                m = re.fullmatch(r"(\d+) passed, (\d+) failed", last)
                self.assertIsNotNone(m, last)
                self.assertTrue(failures_ok(int(m.group(2))), out)
                kept = [d for d in os.listdir(keep)]
                if status:
                    d = os.path.join(keep, kept[0])
                    self.assertEqual(sorted(os.listdir(d)),
                                     ["instance.wcnf", "output.txt", "reason.txt", "stderr.txt"])
                else:
                    self.assertEqual(kept, [])

    def test_silent_solver_passes_only_where_no_solution_is_allowed(self):
        # Without the SAT-based start a run may legitimately find no solution,
        # but a batch in which no run printed one fails as a whole.
        rc, out = tool("differential", "--binary", FAKE, "--tiny", "4", "-j", "4",
                       "--options", "-calcinitsol 2", "--keep", "", mode="silent")
        self.assertEqual(rc, 1)
        self.assertIn("FAIL no run printed a solution", out)
        self.assertTrue(out.strip().endswith("4 passed, 1 failed"), out)

    def test_check_run_and_shrinker(self):
        with tempfile.TemporaryDirectory() as d:
            inst = os.path.join(d, "i.wcnf")
            with open(inst, "w") as f:
                f.write(wcnfgen.generate(7, "tiny").text)
            self.assertEqual(tool("check-run", "--binary", FAKE, inst)[0], 0)
            rc, out = tool("check-run", "--binary", FAKE, inst, mode="falsify")
            self.assertEqual(rc, 1)
            self.assertIn("hard clause(s) falsified", out)
            small = os.path.join(d, "small.wcnf")
            command = f"{sys.executable} {TOOLS}/check-run --binary {FAKE} {{}}"
            rc, out = tool("shrink-wcnf", "--command", command, "-o", small, inst, mode="falsify")
            self.assertEqual(rc, 0, out)
            shrunk = wcnfformat.read_instance(small)
            original = wcnfformat.read_instance(inst)
            self.assertLess(len(shrunk.clauses), len(original.clauses))
            # One hard unit clause is all it takes, renumbered to variable 1.
            self.assertEqual([(c.hard, [abs(l) for l in c.literals]) for c in shrunk.clauses],
                             [(True, [1])])
            self.assertEqual(shrunk.declared_vars, 1)
            self.assertEqual(tool("check-run", "--binary", FAKE, small, mode="falsify")[0], 1)
            # The predicate must fail on the original to begin with.
            rc, out = tool("shrink-wcnf", "--command", command, "-o", small, inst, mode="exact")
            self.assertEqual(rc, 2)

    def test_shrinker_reaches_a_minimal_instance(self):
        # Predicate: fails while some soft clause with weight >= 2 holds literal -5 next
        # to another literal. The minimum is one clause "2 -5 x 0" with weight lowered to 2.
        check = ("import sys\n"
                 "sys.path.insert(0, %r)\n"
                 "import wcnfformat\n"
                 "i = wcnfformat.read_instance(sys.argv[1])\n"
                 "bad = [c for c in i.clauses if not c.hard and c.weight >= 2 and -5 in c.literals"
                 " and len(c.literals) >= 2]\n"
                 "sys.exit(1 if bad else 0)\n") % TOOLS
        with tempfile.TemporaryDirectory() as d:
            script = os.path.join(d, "pred.py")
            with open(script, "w") as f:
                f.write(check)
            inst = os.path.join(d, "i.wcnf")
            lines = ["p wcnf 6 6 100", "100 1 2 0", "7 -5 3 4 0", "9 -5 0", "1 -5 2 0",
                     "30 6 -5 0", "3 4 0"]
            with open(inst, "w") as f:
                f.write("\n".join(lines) + "\n")
            out_path = os.path.join(d, "o.wcnf")
            rc, out = tool("shrink-wcnf", "--command", f"{sys.executable} {script}", "-o", out_path, inst)
            self.assertEqual(rc, 0, out)
            shrunk = wcnfformat.read_instance(out_path)
            self.assertEqual(len(shrunk.clauses), 1)
            c = shrunk.clauses[0]
            self.assertEqual((c.hard, c.weight, len(c.literals)), (False, 2, 2))
            # Variable 5 must stay (the predicate names it), so only the count drops.
            self.assertEqual(shrunk.declared_vars, shrunk.max_used_variable())

    def test_signal_test_notices_bad_endings(self):
        for mode, status in (("patient", 0), ("crash", 1)):
            with self.subTest(mode), tempfile.TemporaryDirectory() as keep:
                rc, out = tool("signal-test", "--binary", FAKE, "--runs", "4", "--generate", "tiny",
                               "--max-delay", "0.2", "-j", "4", "--keep", keep, mode=mode)
                self.assertEqual(rc, status, out)
                expected = "4 passed, 0 failed" if status == 0 else "0 passed, 4 failed"
                self.assertEqual(out.strip().splitlines()[-1], expected)
                if mode == "patient":
                    self.assertIn("4 of 4 passing runs printed a result", out)
                    self.assertIn("4 runs stopped in the local search", out)

    def test_quality_table_uses_old_copies_and_scores(self):
        with tempfile.TemporaryDirectory() as d:
            text = "p wcnf 2 3 10\n10 1 2 0\n3 -1 0\n4 -2 0\n"   # optimum 3
            with gzip.open(os.path.join(d, "a.old.wcnf.gz"), "wt") as f:
                f.write(text)
            with gzip.open(os.path.join(d, "a.wcnf.gz"), "wt") as f:
                f.write("h 1 2 0\nnot readable by the solver\n")
            with open(os.path.join(d, "b.wcnf"), "w") as f:
                f.write(text)
            with open(os.path.join(d, "MANIFEST.tsv"), "w") as f:
                f.write("name\tfile\tformat\tbest_known_cost\n"
                        "a\ta.wcnf.gz\tnew\t3\nb\tb.wcnf\told\t1\n")
            rc, out = tool("quality.py", "--binary", FAKE, "--dir", d, "-j", "2", "--timeout", "5")
            self.assertEqual(rc, 0, out)
            rows = {line.split()[0]: line.split() for line in out.splitlines()[2:4]}
            self.assertEqual(rows["a"][1:4], ["3", "3", "1.0000"])
            self.assertEqual(rows["b"][1:4], ["3", "1", "0.5000"])   # (1 + 1) / (3 + 1)
            self.assertIn("mean score 0.7500 over 2 instances", out)


if __name__ == "__main__":
    unittest.main()
