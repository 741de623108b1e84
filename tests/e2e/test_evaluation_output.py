"""End-to-end tests of option -mse, the MaxSAT Evaluation form of the output:
the o lines as the cost improves, the one s line and its exit status for
each outcome, the 0/1 v line, and the few comment lines of a run without
solution. Every printed answer goes through tools/check-result with the
exit status."""

import os
import unittest

import e2e_support as e2e

GREEDY = e2e.fixture("greedy.wcnf")
UNSATISFIABLE = e2e.fixture("unsatisfiable_hard.wcnf")
NO_SOLUTION_LINE = "c HH:MM:SS no assignment satisfying the hard clauses was found within the limits"


def mse_run(arguments):
    return e2e.run(["-mse"] + arguments)


class OutcomeTest(unittest.TestCase):
    def test_each_outcome_has_its_s_line_and_status(self):
        cases = [
            # (name, instance, options, s line, status, o lines, v line or
            # the v lines of equal cost)
            ("cost 0", GREEDY, ["-calcinitsol", "2", "-maxit", "0"],
             "s OPTIMUM FOUND", 30, ["o 0"], "v 101"),
            ("positive cost", e2e.fixture("endless_search.wcnf"), ["-calcinitsol", "0", "-maxit", "50"],
             "s SATISFIABLE", 10, ["o 1"], ("v 0", "v 1")),
            ("refuted by the CDCL start", UNSATISFIABLE, ["-maxit", "50"],
             "s UNSATISFIABLE", 20, [], None),
            ("refuted by propagation", UNSATISFIABLE, ["-calcinitsol", "2", "-maxit", "50"],
             "s UNSATISFIABLE", 20, [], None),
            # Without propagation and CDCL solver nothing proves the hard
            # clauses unsatisfiable: no claim.
            ("unsatisfiable, unproved", UNSATISFIABLE, ["-calcinitsol", "2", "-nopreproc", "-maxit", "50"],
             "s UNKNOWN", 0, [], None),
            # All false breaks the hard clause (1 2), and no iteration may
            # repair it.
            ("nothing within -maxit", GREEDY, ["-calcinitsol", "0", "-nopreproc", "-maxit", "0"],
             "s UNKNOWN", 0, [], None),
        ]
        for name, instance, options, s_line, status, o_lines, v_line in cases:
            with self.subTest(name):
                run = mse_run(options + [instance])
                if isinstance(v_line, tuple):
                    self.assertIn(run.v_lines()[-1:], [[v] for v in v_line], run)
                    v_line = run.v_lines()[-1]
                self.assertEqual(run.status, status, run)
                self.assertEqual(run.s_lines(), [s_line], run)
                self.assertEqual(run.o_lines(), o_lines, run)
                self.assertEqual(run.v_lines(), [v_line] if v_line else [], run)
                # The s line comes after every o line, the v line last.
                self.assertEqual(run.comment_free(), o_lines + [s_line] + ([v_line] if v_line else []))
                e2e.check_result(self, instance, run.stdout, status=status, no_solution=v_line is None)
                if s_line == "s UNKNOWN":
                    self.assertIn(NO_SOLUTION_LINE, run.lines)

    def test_without_mse_the_output_keeps_its_form(self):
        run = e2e.run(["-calcinitsol", "2", "-maxit", "0", GREEDY])
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.comment_free(), ["o 0", "v 1 -2 3"])


class EarlyGreedyAnswerTest(unittest.TestCase):
    """Without -timeout the opt-in searches answer before the CDCL start when
    the greedy start satisfies every hard clause; a run with -timeout, or
    one whose greedy start cannot be an answer, answers after it."""

    def test_the_greedy_start_answers_before_the_cdcl_start(self):
        all_soft = e2e.fixture("all_soft.wcnf")
        cases = [
            # (name, instance, options, answer before the CDCL start)
            ("search 1, no time limit", all_soft, ["-search", "1"], True),
            ("satimprove, no time limit", all_soft, ["-satimprove"], True),
            ("mse alone, no time limit", all_soft, [], True),
            ("with a time limit", all_soft, ["-search", "1", "-timeout", "100"], False),
            ("hard clauses of its own", GREEDY, ["-search", "1"], False),
        ]
        for name, instance, options, early in cases:
            with self.subTest(name):
                run = mse_run(options + ["-maxit", "0", instance])
                self.assertEqual(run.status, 10 if run.o_lines()[-1] != "o 0" else 30, run)
                first_o = next(i for i, l in enumerate(run.lines) if l.startswith("o "))
                start = next(i for i, l in enumerate(run.lines) if "glucose found start solution" in l)
                self.assertEqual(first_o < start, early, run)
                # The search starts from the cheaper of the two: its result
                # is the last o line, with no fallback to an earlier answer.
                self.assertFalse([l for l in run.lines if l.startswith("c ERROR")], run)
                e2e.check_result(self, instance, run.stdout, status=run.status)


class SolutionLineTest(unittest.TestCase):
    def test_the_v_line_has_one_value_per_declared_variable_in_order(self):
        cases = [
            # Variables 3, 5 and 6 are declared and unused: false.
            (e2e.fixture("declared_unused.wcnf"), "v 100100", 0),
            # The 2022 format: the highest variable number, 5, with the unused 4.
            (e2e.fixture("small_2022.wcnf"), "v 10001", 2),
        ]
        for instance, v_line, cost in cases:
            with self.subTest(instance):
                run = mse_run(["-maxit", "200", instance])
                self.assertEqual(run.v_lines(), [v_line], run)
                self.assertEqual(run.o_lines()[-1], f"o {cost}", run)
                status = 30 if cost == 0 else 10
                self.assertEqual(run.status, status, run)
                e2e.check_result(self, instance, run.stdout, expect_cost=cost, status=status)

    def test_o_lines_strictly_decrease_down_to_the_cost_of_the_v_line(self):
        instance = e2e.fixture("descending_costs.wcnf")
        # Pure propagation fixes 3 .. 8 false before the all-true start.
        for options, start_cost in ((["-calcinitsol", "1", "-nopreproc"], 36), (["-calcinitsol", "1"], 3)):
            with self.subTest(options=options):
                run = mse_run(options + ["-maxit", "500", instance])
                costs = [int(line.split()[1]) for line in run.o_lines()]
                self.assertGreaterEqual(len(costs), 2, run)
                self.assertEqual(costs[0], start_cost, run)
                self.assertEqual(costs, sorted(set(costs), reverse=True), run)
                self.assertEqual(costs[-1], 1, run)
                self.assertEqual(run.s_lines(), ["s SATISFIABLE"])
                e2e.check_result(self, instance, run.stdout, expect_cost=1, status=10)


class FilesTest(e2e.TempDirTest):
    def test_no_file_is_written_unless_asked_and_outsol_holds_the_answer(self):
        run = e2e.run(["-mse", "-calcinitsol", "2", "-maxit", "0", GREEDY], cwd=self.tmp)
        self.assertEqual(run.status, 30, run)
        self.assertEqual(os.listdir(self.tmp), [])
        # The file takes the signed form that -initsol reads back.
        solution = self.path("solution.txt")
        run = e2e.run(["-mse", "-calcinitsol", "2", "-maxit", "0", "-outsol", solution, GREEDY], cwd=self.tmp)
        self.assertEqual(run.comment_free(), ["o 0", "s OPTIMUM FOUND", "v 101"], run)
        with open(solution) as f:
            self.assertEqual(f.read(), "v 1 -2 3\n")


class WalkWithoutStartClauseTest(unittest.TestCase):
    # A search whose plateau moves satisfy the last clause used to end with
    # its start assignment and report the hard clause (4 6) unsatisfied.
    def test_the_assignment_that_satisfies_everything_is_kept(self):
        instance = e2e.fixture("walk_without_start_clause.wcnf")
        options = ["-calcinitsol", "2", "-nopreproc", "-timeout", "2"]
        run = e2e.run(options + [instance])
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.comment_free(), ["o 0", "v 1 2 3 4 -5 -6"], run)
        e2e.check_result(self, instance, run.stdout, expect_cost=0)
        run = mse_run(options + [instance])
        self.assertEqual(run.comment_free(), ["o 0", "s OPTIMUM FOUND", "v 111100"], run)
        self.assertEqual(run.status, 30, run)


class FewCommentLinesTest(unittest.TestCase):
    def test_unsatisfied_hard_clauses_are_counted_on_one_line(self):
        run = mse_run(["-calcinitsol", "0", "-nopreproc", "-maxit", "0", GREEDY])
        self.assertNotIn("hard clause unsat:", run.stdout)
        self.assertIn("c ERROR HH:MM:SS hard clauses unsat: 1", run.lines)

    def test_new_best_lines_give_way_to_o_lines(self):
        run = mse_run(["-calcinitsol", "1", "-nopreproc", "-maxit", "500", e2e.fixture("descending_costs.wcnf")])
        self.assertNotIn("new best", run.stdout)
        self.assertGreaterEqual(len(run.o_lines()), 2, run)


if __name__ == "__main__":
    e2e.main()
