"""End-to-end tests of the default start (-calcinitsol 3): the SAT-based
start with simplification, the restoration of eliminated variables, the
solver choice under a short time limit, unsatisfiable hard clauses, the
starting-assignment file, the diagnostic CNF files and SIGTERM while the
CDCL solver of the start runs. Every printed result goes through
tools/check-result."""

import os
import random
import signal
import subprocess
import time

import e2e_support as e2e

ELIMINABLE = e2e.fixture("eliminable.wcnf")
UNSATISFIABLE = e2e.fixture("unsatisfiable_start.wcnf")


def write_wcnf(path, top, clauses, variables):
    with open(path, "w") as f:
        f.write(f"p wcnf {variables} {len(clauses)} {top}\n")
        for weight, literals in clauses:
            f.write(" ".join(str(x) for x in [weight] + literals + [0]) + "\n")


def gates_instance(path, seed, gates):
    """Or-gates a_i <-> (x_i or x_{i+1}) whose outputs occur only in hard
    clauses, so the preprocessing solver eliminates them, and weighted soft
    units against the inputs and for the outputs' consequences."""
    rng = random.Random(seed)
    top = 1000
    inputs = gates + 1
    clauses = []
    for i in range(1, gates + 1):
        a, x, y = inputs + i, i, i + 1
        clauses += [(top, [-a, x, y]), (top, [a, -x]), (top, [a, -y])]
    for i in range(1, gates + 1, 3):
        clauses.append((top, [inputs + i, inputs + i + 1]))
    for x in range(1, inputs + 1):
        clauses.append((rng.randint(1, 9), [-x]))
    write_wcnf(path, top, clauses, inputs + gates)


def pigeonhole_instance(path, holes):
    """holes + 1 pigeons in `holes` holes: no CDCL solver refutes this
    quickly, so the start stays in its solve for a long time."""
    var = lambda p, h: p * holes + h + 1
    clauses = [(100, [var(p, h) for h in range(holes)]) for p in range(holes + 1)]
    for h in range(holes):
        for p in range(holes + 1):
            for q in range(p + 1, holes + 1):
                clauses.append((100, [-var(p, h), -var(q, h)]))
    clauses += [(1, [-v]) for v in range(1, (holes + 1) * holes + 1)]
    write_wcnf(path, 100, clauses, (holes + 1) * holes)


def messages(run):
    prefix = "c HH:MM:SS "
    return [l[len(prefix):] for l in run.lines if l.startswith(prefix)]


class SatStartTest(e2e.TempDirTest):
    def test_eliminated_variables_get_values_that_satisfy_the_instance_as_read(self):
        for seed in range(3):
            with self.subTest(seed=seed):
                instance = self.path(f"gates{seed}.wcnf")
                gates_instance(instance, seed, 12)
                run = e2e.run(["-maxit", "2000", "-seed", str(seed), instance])
                self.assertEqual(run.status, 0, run)
                eliminated = [m for m in messages(run) if m.startswith("eliminated: ")]
                self.assertEqual(len(eliminated), 1, run)
                self.assertGreater(int(eliminated[0].split()[1]), 0, run)
                self.assertTrue(any(m.startswith("find eliminated vars solution, fixed=")
                                    for m in messages(run)), run)
                e2e.check_result(self, instance, run.stdout)

    def test_without_elim_nothing_is_rebuilt_or_restored(self):
        instance = self.path("gates.wcnf")
        gates_instance(instance, 7, 12)
        run = e2e.run(["-noelim", "-maxit", "2000", instance])
        self.assertEqual(run.status, 0, run)
        self.assertFalse(any(m.startswith(("eliminated: ", "remaining variables: ",
                                           "find eliminated vars solution"))
                             for m in messages(run)), run)
        e2e.check_result(self, instance, run.stdout)

    def test_a_short_time_limit_uses_the_plain_solver(self):
        run = e2e.run(["-timeout", "5", "-verbose", "-maxit", "100", ELIMINABLE], cwd=self.tmp)
        self.assertEqual(run.status, 0, run)
        self.assertIn("use normal solver", messages(run))
        self.assertFalse(any(m.startswith("eliminated: ") for m in messages(run)), run)
        e2e.check_result(self, ELIMINABLE, run.stdout, expect_cost=1)

    def test_unsatisfiable_hard_clauses_give_no_start_and_no_result(self):
        run = e2e.run(["-maxit", "100", UNSATISFIABLE])
        self.assertEqual(run.status, 0, run)
        self.assertIn("glucose did not find start solution", messages(run))
        self.assertIn("finished solver, Model is UNSAT", messages(run))
        self.assertEqual(run.o_lines() + run.v_lines(), [])

    def test_an_initsol_file_against_the_hard_clauses_finds_no_start(self):
        contradicting = self.path("contradicting.sol")
        with open(contradicting, "w") as f:
            f.write("v 1 -2 -3 0\n")  # x2 and x3 false break x1 or x2, not x1 or x3
        run = e2e.run(["-initsol", contradicting, "-maxit", "100", ELIMINABLE])
        self.assertEqual(run.status, 0, run)
        self.assertIn("glucose did not find start solution", messages(run))
        # The search starts from the file's values and still finds a result.
        e2e.check_result(self, ELIMINABLE, run.stdout, expect_cost=1)

    def test_an_initsol_file_that_cannot_be_opened_is_named_and_skipped(self):
        missing = self.path("missing.sol")
        run = e2e.run(["-initsol", missing, "-maxit", "100", ELIMINABLE])
        self.assertEqual(run.status, 0, run)
        self.assertTrue(any(l.startswith("c WARNING HH:MM:SS ") and missing in l
                            for l in run.lines), run)
        self.assertIn("glucose found start solution", messages(run))
        e2e.check_result(self, ELIMINABLE, run.stdout, expect_cost=1)

    def test_verbose_writes_the_loaded_and_the_simplified_clauses(self):
        run = e2e.run(["-verbose", "-maxit", "100", ELIMINABLE], cwd=self.tmp)
        self.assertEqual(run.status, 0, run)
        for name in ("tmp.cnf", "tmp_simpl.cnf"):
            with self.subTest(file=name):
                with open(self.path(name), "rb") as written, \
                        open(e2e.fixture("eliminable." + name), "rb") as expected:
                    self.assertEqual(written.read(), expected.read())
        e2e.check_result(self, ELIMINABLE, run.stdout, expect_cost=1)


class SatStartSignalTest(e2e.TempDirTest):
    def test_sigterm_during_the_start_ends_the_run_with_a_notice(self):
        instance = self.path("pigeons.wcnf")
        pigeonhole_instance(instance, 10)
        process = subprocess.Popen([e2e.BINARY, "-verbose", "-timeout", "600", instance],
                                   cwd=self.tmp, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, bufsize=0)
        try:
            # The solver is registered right after the loader has written
            # tmp.cnf; its solve then lasts far longer than this pause.
            seen = b""
            while b"write tmp file done" not in seen:
                line = process.stdout.readline()
                self.assertTrue(line, "output ended early:\n" + seen.decode())
                seen += line
            time.sleep(0.2)
            process.send_signal(signal.SIGTERM)
            rest, err = process.communicate(timeout=e2e.RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
        run = e2e.Run(process.returncode, (seen + rest).decode("latin-1"), err.decode("latin-1"))
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.lines[-1], "c HH:MM:SS plan exit satsolver", run)
        self.assertEqual(run.o_lines() + run.v_lines(), [])
        self.assertNotIn("glucose found start solution", messages(run))


if __name__ == "__main__":
    e2e.main()
