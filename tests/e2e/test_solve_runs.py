"""End-to-end tests of whole runs: start assignments, result output, the
solution file, the verbose checks and dump, input failures and the two
mends (reading stopped at the time limit, values of fixed variables)."""

import gzip
import os
import re
import shutil
import unittest

import e2e_support as e2e

GREEDY = e2e.fixture("greedy.wcnf")

# The lines the pipeline itself writes, in the order it writes them.
PIPELINE_MESSAGES = ("start maxsat solver", "model has nClauses:", "check solution",
                     "num_unsat = ", "c ERROR HH:MM:SS ", "final_clique_gap = ",
                     "finished solver", "c WARNING HH:MM:SS ")


# The end of a run without solution whose hard clauses were not proved
# unsatisfiable.
NO_SOLUTION_FOUND = ("c HH:MM:SS finished solver, no assignment satisfying the hard clauses was found within the limits")
PROVED_UNSATISFIABLE = "c HH:MM:SS finished solver, Model is UNSAT"


def pipeline_lines(run):
    """The pipeline's own lines and the result lines, other lines left out."""
    kept = []
    for line in run.lines:
        if line.startswith(("o ", "v")):
            kept.append(line)
        elif line.startswith("c ERROR HH:MM:SS hard clause unsat: "):
            continue  # the local search's own final check
        elif any(line.startswith(m) or line.startswith("c HH:MM:SS " + m)
                 for m in PIPELINE_MESSAGES):
            kept.append(line)
    return kept


class StartAssignmentTest(unittest.TestCase):
    # Without preprocessing and without search iterations the printed result
    # is the start assignment itself.
    def test_each_method_gives_its_start_assignment(self):
        cases = [
            ("0", None, None),  # all false breaks the hard clause (1 2)
            ("1", "o 1", "v 1 2 3"),
            ("2", "o 0", "v 1 -2 3"),
        ]
        for method, o_line, v_line in cases:
            with self.subTest(calcinitsol=method):
                run = e2e.run(["-calcinitsol", method, "-nopreproc", "-maxit", "0", GREEDY])
                self.assertEqual(run.status, 0, run)
                expected = ["c HH:MM:SS start maxsat solver",
                            "c HH:MM:SS model has nClauses: 3 nVars: 3"]
                if o_line is None:
                    # No solution, but no proof that none exists either.
                    expected.append(NO_SOLUTION_FOUND)
                else:
                    cost = o_line.split()[1]
                    expected += [f"c HH:MM:SS final_clique_gap = {cost}", o_line,
                                 "c HH:MM:SS finished solver", v_line]
                    e2e.check_result(self, GREEDY, run.stdout, expect_cost=int(cost))
                self.assertEqual(pipeline_lines(run), expected)

    def test_the_search_improves_an_all_false_start_to_the_optimum(self):
        run = e2e.run(["-calcinitsol", "0", GREEDY])
        self.assertEqual(run.status, 0, run)
        e2e.check_result(self, GREEDY, run.stdout, expect_cost=0)


class FixedValueTest(unittest.TestCase):
    # Preprocessing fixes variables and removes them from the instance that
    # the search sees; the printed assignment must still give them their
    # fixed values, or it breaks hard clauses of the file.
    def test_fixed_variables_print_their_fixed_values(self):
        cases = [
            (GREEDY, "v 1 -2 3"),  # 3 occurs only positively: pure, fixed true
            (e2e.fixture("fixed_by_units.wcnf"), "v 1 2 3"),  # units fix 2 and 3
        ]
        for instance, v_line in cases:
            with self.subTest(instance=os.path.basename(instance)):
                run = e2e.run(["-calcinitsol", "2", "-maxit", "0", instance])
                self.assertEqual(run.status, 0, run)
                self.assertEqual(run.v_lines(), [v_line])
                e2e.check_result(self, instance, run.stdout, expect_cost=0)


class UnsatisfiableHardClausesTest(unittest.TestCase):
    def test_contradicting_hard_units_give_no_result_with_or_without_propagation(self):
        # Unsatisfiability is claimed only where it is proved: by the reader's
        # propagation or by the CDCL start, not by a search without solution.
        instance = e2e.fixture("unsatisfiable_hard.wcnf")
        cases = [(["-calcinitsol", "2", "-preproc"], PROVED_UNSATISFIABLE),
                 (["-calcinitsol", "2", "-nopreproc"], NO_SOLUTION_FOUND),
                 (["-calcinitsol", "3"], PROVED_UNSATISFIABLE)]
        for options, last_line in cases:
            with self.subTest(options=options):
                run = e2e.run(options + ["-maxit", "100", instance])
                self.assertEqual(run.status, 0, run)
                self.assertEqual(run.lines[-1], last_line)
                self.assertEqual(run.o_lines() + run.v_lines(), [])


class InputTest(e2e.TempDirTest):
    def test_gzip_input_reads_like_the_plain_file(self):
        packed = self.path("greedy.wcnf.gz")
        with open(GREEDY, "rb") as plain, gzip.open(packed, "wb") as out:
            shutil.copyfileobj(plain, out)
        run = e2e.run(["-calcinitsol", "2", "-maxit", "0", packed])
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.v_lines(), ["v 1 -2 3"])
        e2e.check_result(self, GREEDY, run.stdout, expect_cost=0)

    def test_malformed_and_missing_files_end_the_run_with_their_status(self):
        cases = [
            (e2e.fixture("wrong_p_line.wcnf"), 1, "c ERROR HH:MM:SS wrong p line", ""),
            (e2e.fixture("plus_weight.wcnf"), 3, None, "PARSE ERROR! Unexpected char: +\n"),
            (self.path("missing.wcnf"), 1, None, None),
        ]
        for instance, status, line, stderr in cases:
            with self.subTest(instance=os.path.basename(instance)):
                run = e2e.run(["-calcinitsol", "2", instance])
                self.assertEqual(run.status, status, run)
                if line is not None:
                    self.assertIn(line, run.lines)
                if stderr is not None:
                    self.assertEqual(run.stderr, stderr)
                self.assertEqual(run.o_lines() + run.v_lines(), [])

    def test_a_file_of_comments_only_is_an_empty_instance(self):
        run = e2e.run(["-calcinitsol", "2", e2e.fixture("only_comments.wcnf")])
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.o_lines() + run.v_lines(), ["o 0", "v"])

    def test_reading_stopped_at_the_time_limit_prints_a_warning_and_no_result(self):
        # With -timeout 1 the reader's threshold is 0 ms, so a file that takes
        # more than a millisecond to read is always cut short.
        instance = self.path("large.wcnf")
        with open(instance, "w") as f:
            f.write("p wcnf 1000 200000 100\n")
            for i in range(200000):
                f.write(f"1 {i % 1000 + 1} -{(i + 1) % 1000 + 1} 0\n")
        run = e2e.run(["-calcinitsol", "2", "-timeout", "1", instance])
        self.assertEqual(run.status, 0, run)
        self.assertIn("c HH:MM:SS skipped", run.lines)
        warnings = [l for l in run.lines if l.startswith("c WARNING HH:MM:SS ")]
        self.assertEqual(len(warnings), 1, run)
        self.assertIn("no solution", warnings[0])
        self.assertIn("time limit", warnings[0])
        self.assertEqual(run.o_lines() + run.v_lines(), [])


class InitialSolutionTest(e2e.TempDirTest):
    # Without preprocessing and iterations the result is the start
    # assignment with the file's values laid over it.
    def run_with(self, text, method="0"):
        path = self.path("start.txt")
        with open(path, "w") as f:
            f.write(text)
        return e2e.run(["-calcinitsol", method, "-nopreproc", "-maxit", "0", "-initsol", path,
                        GREEDY])

    def test_file_values_overlay_the_start_assignment(self):
        cases = [
            # Comment, status and cost lines first; the values continue on
            # the next line without a new v.
            ("c from an earlier run\ns OPTIMUM FOUND\no 5\nv 1 -2\n3 0\n", "0", "v 1 -2 3"),
            # A file shorter than the instance leaves the variables beyond
            # its end alone (3 stays true).
            ("v 1 -2\n", "1", "v 1 -2 3"),
            # Values for variables the instance does not have are ignored.
            ("v 1 -2 3 -9 0\n", "0", "v 1 -2 3"),
        ]
        for text, method, v_line in cases:
            with self.subTest(text=text):
                run = self.run_with(text, method)
                self.assertEqual(run.status, 0, run)
                self.assertEqual(run.v_lines(), [v_line])
                e2e.check_result(self, GREEDY, run.stdout, expect_cost=0)

    def test_malformed_files_end_the_run(self):
        run = self.run_with("v 1 -2\nv 3\n")
        self.assertEqual(run.status, 3, run)
        self.assertEqual(run.stderr, "PARSE ERROR! Unexpected char: v\n")
        run = self.run_with("1 -2 3\n")
        self.assertEqual(run.status, 1, run)
        self.assertTrue(any(l.startswith("c ERROR HH:MM:SS ") for l in run.lines), run)
        self.assertEqual(run.o_lines() + run.v_lines(), [])

    def test_a_missing_file_is_reported_and_the_start_assignment_kept(self):
        missing = self.path("missing.txt")
        run = e2e.run(["-calcinitsol", "2", "-maxit", "0", "-initsol", missing, GREEDY])
        self.assertEqual(run.status, 0, run)
        self.assertTrue(any(l.startswith("c WARNING HH:MM:SS ") and missing in l
                            for l in run.lines), run)
        self.assertEqual(run.v_lines(), ["v 1 -2 3"])


class SolutionFileTest(e2e.TempDirTest):
    def test_the_solution_file_holds_the_v_line(self):
        solution = self.path("solution.txt")
        run = e2e.run(["-calcinitsol", "2", "-maxit", "0", "-outsol", solution, GREEDY])
        self.assertEqual(run.status, 0, run)
        with open(solution) as f:
            self.assertEqual(f.read(), "v 1 -2 3\n")

    def test_the_solution_file_is_written_even_when_a_hard_clause_is_falsified(self):
        solution = self.path("solution.txt")
        run = e2e.run(["-calcinitsol", "0", "-nopreproc", "-maxit", "0", "-o", solution, GREEDY])
        self.assertEqual(run.status, 0, run)
        self.assertIn(NO_SOLUTION_FOUND, run.lines)
        self.assertEqual(run.o_lines() + run.v_lines(), [])
        with open(solution) as f:
            self.assertEqual(f.read(), "v -1 -2 -3\n")

    def test_an_unwritable_solution_file_fails_after_the_result_lines(self):
        run = e2e.run(["-calcinitsol", "2", "-maxit", "0", "-outsol", self.tmp, GREEDY])
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.lines[-4:], ["o 0", "c HH:MM:SS finished solver", "v 1 -2 3",
                                          f"c ERROR HH:MM:SS could not open file {self.tmp}"])
        e2e.check_result(self, GREEDY, run.stdout, expect_cost=0)


    def test_a_solution_file_that_loses_its_line_fails(self):
        run = e2e.run(["-calcinitsol", "2", "-maxit", "0", "-outsol", "/dev/full", GREEDY])
        self.assertEqual(run.status, 1, run)
        self.assertEqual(run.lines[-1], "c ERROR HH:MM:SS could not write file /dev/full")


class WeightingSearchTest(e2e.TempDirTest):
    # The second search (-search 1) on every start method and both weighting
    # schemes, with elimination and restoration (eliminable.wcnf) and values
    # fixed by preprocessing: each result passes the checker, and a seed
    # with a flip limit fixes the whole output.
    def test_every_start_and_scheme_gives_a_checked_result(self):
        cases = [(GREEDY, 0), (e2e.fixture("eliminable.wcnf"), None),
                 (e2e.fixture("fixed_by_units.wcnf"), 0)]
        for instance, cost in cases:
            for start in ["0", "2", "3"]:
                for scheme in ["0", "1"]:
                    with self.subTest(instance=os.path.basename(instance), start=start, scheme=scheme):
                        run = e2e.run(["-search", "1", "-weighting", scheme, "-calcinitsol", start,
                                       "-maxit", "20000", instance])
                        self.assertEqual(run.status, 0, run)
                        self.assertEqual(len(run.o_lines()), 1, run)
                        e2e.check_result(self, instance, run.stdout, expect_cost=cost)

    def test_unsatisfiable_hard_clauses_give_no_result(self):
        run = e2e.run(["-search", "1", "-calcinitsol", "0", "-nopreproc", "-maxit", "20000",
                       e2e.fixture("unsatisfiable_start.wcnf")])
        self.assertEqual(run.status, 0, run)
        # Nothing proved the hard clauses unsatisfiable: the search ran out.
        self.assertIn("c HH:MM:SS finished solver, no assignment satisfying the hard clauses "
                      "was found within the limits", run.lines)
        self.assertEqual(run.o_lines() + run.v_lines(), [])

    def test_a_seed_and_a_flip_limit_fix_the_output_and_the_solution_file_matches(self):
        solution = self.path("solution.txt")
        arguments = ["-search", "1", "-seed", "7", "-maxit", "50000", "-calcinitsol", "0",
                     e2e.fixture("eliminable.wcnf")]
        first = e2e.run(arguments)
        second = e2e.run(["-outsol", solution] + arguments)
        self.assertEqual(first.status, 0, first)
        # Durations aside ("time file read = 0.001000s", "... flips in S s
        # (R per second)", "the last at S s").
        def steady(run):
            return [l for l in run.lines
                    if not re.search(r"= [0-9.]+s$", l) and " s (" not in l and "the last at" not in l]
        self.assertEqual(steady(first), steady(second))
        with open(solution) as f:
            self.assertEqual(f.read().splitlines(), first.v_lines())


class VerboseTest(e2e.TempDirTest):
    def test_verbose_checks_report_falsified_hard_clauses(self):
        run = e2e.run(["-v", "-calcinitsol", "0", "-nopreproc", "-maxit", "0", GREEDY],
                      cwd=self.tmp)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(pipeline_lines(run)[2:], [
            "c HH:MM:SS check solution",
            "c ERROR HH:MM:SS 1(0) 2(0) w=10",
            "c HH:MM:SS num_unsat = 1",
            "c HH:MM:SS check solution original model",
            "c ERROR HH:MM:SS 1(0) 2(0) w=10",
            "c HH:MM:SS num_unsat = 1",
            NO_SOLUTION_FOUND,
        ])

    def test_verbose_run_dumps_the_instance_and_counts_zero(self):
        run = e2e.run(["-v", "-calcinitsol", "2", "-nopreproc", "-maxit", "0", GREEDY],
                      cwd=self.tmp)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.masked.count("c HH:MM:SS num_unsat = 0\n"), 2, run)
        e2e.check_result(self, GREEDY, run.stdout, expect_cost=0)
        with open(self.path("tmp.wcnf")) as f:
            dump = f.read()
        self.assertEqual(dump, "c file generatejd by Tormalind Maxsat Model\n"
                               "p wcnf 3 3 10\n10 1 2 0\n10 -1 3 0\n1 -2 0\n")
        # The dump is itself a valid instance with the same result.
        e2e.check_result(self, self.path("tmp.wcnf"), run.stdout, expect_cost=0)

    def test_without_verbose_there_is_no_dump_and_no_check(self):
        run = e2e.run(["-calcinitsol", "2", "-maxit", "0", GREEDY], cwd=self.tmp)
        self.assertEqual(run.status, 0, run)
        self.assertFalse(os.path.exists(self.path("tmp.wcnf")))
        self.assertNotIn("c HH:MM:SS check solution", run.lines)

    def test_an_unwritable_dump_ends_the_run_with_status_1(self):
        os.mkdir(self.path("tmp.wcnf"))
        run = e2e.run(["-v", "-calcinitsol", "2", GREEDY], cwd=self.tmp)
        self.assertEqual(run.status, 1, run)
        self.assertIn("c ERROR HH:MM:SS could not open file tmp.wcnf", run.lines)
        self.assertEqual(run.o_lines() + run.v_lines(), [])


class AllSoftLabellingTest(e2e.TempDirTest):
    """A large unweighted instance without hard clauses is labelled, unless
    the weighting search (option search 1) runs under option softlabels 0:
    it then holds the soft clauses as they are and weighs them by its rules
    for instances without hard clauses, on half the clauses and a third of
    the variables."""

    def test_softlabels_0_leaves_it_unlabelled_for_the_weighting_search(self):
        # An odd ring that wants alternating values: every edge soft both
        # ways, 10,002 soft clauses (above the labelling threshold).
        size = 5001
        instance = self.path("ring.wcnf")
        with open(instance, "w") as out:
            out.write(f"p wcnf {size} {2 * size} 2\n")
            for i in range(1, size + 1):
                j = i % size + 1
                out.write(f"1 {i} {j} 0\n1 -{i} -{j} 0\n")
        cases = [
            # (name, options, labelled)
            ("default search", [], True),
            ("default search, softlabels 0", ["-softlabels", "0"], True),
            ("weighting search", ["-search", "1"], True),
            ("weighting search, softlabels 0", ["-search", "1", "-softlabels", "0"], False),
            ("and SAT-based phases", ["-search", "1", "-softlabels", "0", "-satimprove"], False),
        ]
        for name, options, labelled in cases:
            with self.subTest(name):
                run = e2e.run(options + ["-maxit", "20000", instance])
                self.assertEqual(run.status, 0, run)
                added = [l for l in run.lines if "added labels = " in l]
                self.assertEqual(added, ["c HH:MM:SS added labels = 10002"] if labelled else [], run)
                # The cost is at least 1 (the ring is odd) and is checked
                # against the file.
                self.assertNotEqual(run.o_lines()[-1], "o 0", run)
                e2e.check_result(self, instance, run.stdout)


if __name__ == "__main__":
    e2e.main()
