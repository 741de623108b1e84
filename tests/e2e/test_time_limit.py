"""End-to-end tests of the stages before the search: a CDCL start that uses
up its share of the limit (a half) hands over to the greedy start, and an
instance whose only hard clauses are the label clauses, which the greedy
start satisfies, keeps its CDCL start only while it is small; a larger one
builds no CDCL solver at all, neither for the start nor for the search's
repairs, nor for the core-guided phase, which is off there from 500,000
literals on. Every result goes through tools/check-result."""

import e2e_support as e2e
from test_sat_start import messages, pigeonhole_instance, write_wcnf

CUT_LINE = ("the CDCL start used up its share of the time limit (1.000 s): "
            "the search starts from the greedy assignment")


def colouring_instance(path, vertices, edges, seed):
    """The 3-colouring CNF of a random graph with every clause soft, weight
    1, and no hard clause: more soft clauses than the labelling threshold,
    so every non-unit one gets a label and its hard clause C | b."""
    import random
    rng = random.Random(seed)
    x = lambda v, c: 3 * v + c + 1
    clauses = [(1, [x(v, 0), x(v, 1), x(v, 2)]) for v in range(vertices)]
    for _ in range(edges):
        u, v = rng.sample(range(vertices), 2)
        clauses += [(1, [-x(u, c), -x(v, c)]) for c in range(3)]
    write_wcnf(path, len(clauses) + 1, clauses, 3 * vertices)


class TimeLimitTest(e2e.TempDirTest):
    def test_a_start_past_its_share_hands_over_to_the_greedy_start(self):
        # Pigeonhole keeps the CDCL solver busy far beyond one second; the
        # hard clauses are unsatisfiable, so the run ends without a result.
        instance = self.path("pigeons.wcnf")
        pigeonhole_instance(instance, 11)
        run = e2e.run(["-timeout", "2", instance])
        self.assertEqual(run.status, 0, run)
        seen = messages(run)
        self.assertIn("glucose did not find start solution", seen)
        self.assertIn(CUT_LINE, seen)
        self.assertEqual(seen[seen.index(CUT_LINE) + 1][:26], "start with objective value", run)
        # Nothing proved the hard clauses unsatisfiable: the limit ended the run.
        self.assertIn("finished solver, no assignment satisfying the hard clauses was found "
                      "within the limits", seen)
        e2e.check_result(self, instance, run.stdout, options=["--expect-no-solution"])

    def test_label_clauses_alone_build_no_cdcl_solver_on_a_large_instance(self):
        # 5 literals per vertex and 12 per edge after labelling: 101,200, just
        # above the threshold of 100,000.
        instance = self.path("colouring.wcnf")
        colouring_instance(instance, 2000, 7600, 5)
        # Option maxstepsperturbtosat 0, with the automatic parameters off,
        # calls for a repair after every iteration that improved nothing;
        # without a solver the random walk takes its place. Option v names
        # every repair that runs.
        for search, first_search_line in (("0", "start with objective value"), ("1", "weighting search: round 1")):
            with self.subTest(search=search):
                run = e2e.run(["-v", "-search", search, "-autoparam", "-maxstepsperturbtosat", "0",
                               "-maxit", "2000", instance], cwd=self.tmp)
                self.assertEqual(run.status, 0, run)
                seen = messages(run)
                line = "no CDCL solver for 101200 literals without a hard clause of their own: no CDCL start, no repairs"
                self.assertIn(line, seen, run)
                self.assertTrue(seen[seen.index(line) + 1].startswith(first_search_line), run)
                self.assertFalse(any("glucose" in m or "satsolver perturb" in m for m in seen), run)
                e2e.check_result(self, instance, run.stdout)

    def test_the_core_phase_is_off_on_a_large_instance_without_hard_clauses(self):
        # 10,000 vertices give 50,000 literals; each edge 12: 500,000 literals
        # with 37,500 edges, the first count at which the phase's solver is
        # not built, and 12 fewer with one edge less.
        for edges, off in ((37500, True), (37499, False)):
            with self.subTest(edges=edges):
                instance = self.path("colouring-%d.wcnf" % edges)
                colouring_instance(instance, 10000, edges, 9)
                literals = 50000 + 12 * edges
                run = e2e.run(["-search", "1", "-cores", "-maxit", "20000", instance])
                self.assertEqual(run.status, 0, run)
                seen = messages(run)
                line = ("cores: %d literals without a hard clause of their own: the phase's solver would hold a "
                        "clause per soft clause; the phase is off" % literals)
                self.assertEqual(line in seen, off, run)
                self.assertEqual(any(m.startswith("no CDCL solver for") for m in seen), off, run)
                self.assertEqual(any(m.startswith("cores: cost") for m in seen), not off, run)
                e2e.check_result(self, instance, run.stdout)

    def test_label_clauses_alone_keep_a_quick_cdcl_start(self):
        instance = self.path("colouring.wcnf")
        colouring_instance(instance, 1500, 3500, 5)
        for limits in (["-maxit", "300"], ["-timeout", "20", "-maxit", "300"]):
            with self.subTest(limits=limits):
                run = e2e.run(limits + [instance])
                self.assertEqual(run.status, 0, run)
                self.assertIn("glucose found start solution", messages(run))
                self.assertFalse(any("share of the time limit" in m for m in messages(run)), run)
                e2e.check_result(self, instance, run.stdout)


if __name__ == "__main__":
    e2e.main()
