"""Tests of tools/anymaxsat-batch (through GNU parallel, against the stand-in
solver fake_batch_solver.py with known faults, and against the real solver when
ANYMAXSAT_BINARY names it) and of tools/anymaxsat-plot. They need the Debian
packages parallel and python3-matplotlib and fail, not skip, without them."""

import csv
import importlib.machinery
import importlib.util
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.path.join(ROOT, "tools")
BATCH = os.path.join(TOOLS, "anymaxsat-batch")
PLOT = os.path.join(TOOLS, "anymaxsat-plot")
FAKE = os.path.join(HERE, "fake_batch_solver.py")
sys.path.insert(0, TOOLS)
import batchruns  # noqa: E402
import bruteforce  # noqa: E402
import wcnfformat  # noqa: E402
import wcnfgen  # noqa: E402

# name -> instance text; "unsat" has unsatisfiable hard clauses. In "pair"
# every assignment has its own cost, so the complement of the optimum is
# always rejected.
FIXTURES = {
    "pair": "p wcnf 2 3 10\n10 1 2 0\n3 -1 0\n4 -2 0\n",
    "unsat": "p wcnf 1 2 10\n10 1 0\n10 -1 0\n",
    "soft-only": "p wcnf 3 3\n2 1 0\n3 -1 2 0\n5 -2 -3 0\n",
    "gen": wcnfgen.generate(11, "tiny").text,
}


def write_fixtures(folder, names=None):
    os.makedirs(folder, exist_ok=True)
    for name in names or FIXTURES:
        with open(os.path.join(folder, name + ".wcnf"), "w") as f:
            f.write(FIXTURES[name])
    return folder


def optimum(name):
    return bruteforce.solve(wcnfformat.parse_instance(FIXTURES[name]))[0]


def batch(*args, env=None, solver=FAKE, timeout=120):
    full_env = dict(os.environ, **(env or {}))
    proc = subprocess.run([sys.executable, BATCH, "--solver", solver, *args],
                          capture_output=True, text=True, env=full_env, timeout=timeout)
    return proc.returncode, proc.stdout, proc.stderr


def rows_by_name(csv_path):
    return {r["instance"]: r for r in batchruns.read_runs(csv_path)}


class Packages(unittest.TestCase):
    def test_gnu_parallel_is_installed(self):
        self.assertIsNotNone(shutil.which("parallel"),
                             "GNU parallel is missing: apt-get install parallel")


def load_batch_tool():
    loader = importlib.machinery.SourceFileLoader("anymaxsat_batch", BATCH)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module


class MseForm(unittest.TestCase):
    def test_conversion_to_the_checker_form_and_its_faults(self):
        tool = load_batch_tool()
        good = [
            ("o 7\no 5\no 5\ns SATISFIABLE\nv 011\n", "o 5\nv -1 2 3\n", 10),
            ("c x\no 0\ns OPTIMUM FOUND\nv 1\n", "o 0\nv 1\n", 30),
            ("s UNKNOWN\n", "", 0),
            ("s UNSATISFIABLE\n", "", 20),
        ]
        for text, converted, status in good:
            with self.subTest(text):
                self.assertEqual(tool.mse_to_checker_form(text), (converted, status))
        bad = [
            ("o 3\ns UNSATISFIABLE\n", "o lines with 's UNSATISFIABLE'"),
            ("s UNKNOWN\nv 01\n", "v line with 's UNKNOWN'"),
            ("o 3\ns OPTIMUM FOUND\n", "needs o lines and one v line"),
            ("s SATISFIABLE\nv 01\n", "needs o lines and one v line"),
            ("o 3\ns SATISFIABLE\nv 01\nv 01\n", "needs o lines and one v line"),
            ("o 3\ns OPTIMUM FOUND\nv 0 1\n", "not a string of 0 and 1"),
            ("o 3\ns OPTIMUM FOUND\nv -1 2\n", "not a string of 0 and 1"),
            ("o 3\ns OPTIMUM FOUND\ns OPTIMUM FOUND\nv 01\n", "2 s lines"),
            ("o 3\nv 01\n", "0 s lines"),
            ("o 3\ns DONE\nv 01\n", "unknown s line"),
            ("o -3\ns SATISFIABLE\nv 01\n", "does not hold one non-negative integer"),
            ("o 3\no 4\ns SATISFIABLE\nv 01\n", "an o line rises: 3 then 4"),
        ]
        for text, words in bad:
            with self.subTest(text):
                with self.assertRaises(tool.Malformed) as caught:
                    tool.mse_to_checker_form(text)
                self.assertIn(words, str(caught.exception))


class ParallelBatch(unittest.TestCase):
    def test_rows_checks_and_traces_of_both_output_forms(self):
        for options, exit_ok, exit_unsat in (("", 0, 0), ("-mse", 30, 20)):
            with self.subTest(options=options), tempfile.TemporaryDirectory() as d:
                inst = write_fixtures(os.path.join(d, "inst"))
                out = os.path.join(d, "runs.csv")
                rc, stdout, stderr = batch("--options", options, "--timeout", "5", "-j", "3",
                                           "--out", out, inst,
                                           env={"FAKE_STEP": "0.25", "FAKE_ALLOCATE_MB": "64"})
                self.assertEqual(rc, 0, stdout + stderr)
                self.assertIn("summary", stdout.splitlines()[-1])
                self.assertIn("4 runs, 3 solved, 0 wrong, 1 without solution", stdout)
                self.assertIn("mean score 1.0000 over 3 instances", stdout)
                rows = rows_by_name(out)
                self.assertEqual(sorted(rows), sorted(FIXTURES))
                for name, row in rows.items():
                    self.assertEqual(row["options"], options)
                    # The stand-in holds 64 MiB besides its Python; the
                    # figure is the solver's, not that of the batch tool.
                    self.assertGreater(row["peak_rss_kb"], 64 * 1024, name)
                    self.assertLess(row["peak_rss_kb"], 64 * 1024 + 40000, name)
                    self.assertGreaterEqual(row["wall_time"], row["last_improvement"] or 0)
                    if name == "unsat":
                        self.assertEqual((row["status"], row["cost"], row["exit_status"]),
                                         ("nosolution", None, exit_unsat))
                        continue
                    self.assertEqual((row["status"], row["cost"], row["exit_status"]),
                                     ("ok", optimum(name), exit_ok))
                    self.assertEqual(row["detail"], f"ok: cost {optimum(name)}")
                    if not options:
                        self.assertIsNone(row["trace"])
                        continue
                    # Arrival times are taken by the tool: the stand-in waits
                    # 0.25 s between its three o lines.
                    trace = batchruns.read_trace(row["trace"])
                    self.assertEqual([c for _, c in trace], [optimum(name) + k for k in (3, 1, 0)])
                    gaps = [b[0] - a[0] for a, b in zip(trace, trace[1:])]
                    self.assertTrue(all(0.2 <= g < 2 for g in gaps), gaps)
                    self.assertAlmostEqual(row["last_improvement"], trace[-1][0], places=2)
                self.assertEqual(os.listdir(os.path.join(d, "runs.batch", "outputs")), [])

    def test_bar_without_a_terminal_is_left_out_with_one_notice(self):
        with tempfile.TemporaryDirectory() as d:
            inst = write_fixtures(os.path.join(d, "inst"), ["pair", "gen", "soft-only"])
            # After setsid the tool has no controlling terminal, as under a scheduler.
            proc = subprocess.run([sys.executable, BATCH, "--solver", FAKE, "--bar", "--timeout", "5",
                                   "-j", "2", "--out", os.path.join(d, "runs.csv"), inst],
                                  capture_output=True, text=True, timeout=120, start_new_session=True,
                                  stdin=subprocess.DEVNULL, env=dict(os.environ, FAKE_STEP="0"))
            self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
            self.assertNotIn("/dev/tty", proc.stderr)
            self.assertEqual(proc.stderr.count("no terminal, so no progress bar"), 1, proc.stderr)
            self.assertIn("3 runs, 3 solved", proc.stdout)

    def test_faults_are_noticed(self):
        # (fault, options, status of the faulty run, batch exit status, words in its detail)
        cases = [
            ("bad-v", "", "wrong", 1, "printed cost 3 but the assignment costs"),
            ("bad-v", "-mse", "wrong", 1, "printed cost 3 but the assignment costs"),
            ("rising", "-mse", "wrong", 1, "an o line rises: 4 then 5"),
            ("bad-exit", "-mse", "error", 0, "exit status 10 (expected 30)"),
            ("crash", "", "error", 0, "exit status 3"),
            ("crash", "-mse", "error", 0, "exit status 3"),
            ("hang", "-mse", "timeout", 0, "ended with SIGTERM"),
        ]
        for fault, options, status, rc_expected, words in cases:
            with self.subTest(fault=fault, options=options), tempfile.TemporaryDirectory() as d:
                inst = write_fixtures(os.path.join(d, "inst"), ["pair", "gen"])
                out = os.path.join(d, "runs.csv")
                rc, stdout, stderr = batch(
                    "--options", options, "--timeout", "1", "--kill-grace", "1", "-j", "2",
                    "--out", out, inst, env={"FAKE_FAULT": fault, "FAKE_FAULT_ON": "pair",
                                             "FAKE_STEP": "0"})
                self.assertEqual(rc, rc_expected, stdout + stderr)
                rows = rows_by_name(out)
                self.assertEqual((rows["pair"]["status"], rows["pair"]["cost"]), (status, None))
                self.assertIn(words, rows["pair"]["detail"])
                self.assertEqual(rows["gen"]["status"], "ok")
                kept = os.path.join(d, "runs.batch", "outputs", "pair.out")
                self.assertTrue(os.path.exists(kept))
                if status == "wrong":
                    self.assertIn("WRONG RESULT: pair", stdout)
                    self.assertIn("WRONG RESULT: pair", stderr)
                    self.assertIn("1 wrong", stdout.splitlines()[-1])

    def test_resume_after_interruption_runs_each_instance_to_its_row_once(self):
        with tempfile.TemporaryDirectory() as d:
            inst = os.path.join(d, "inst")
            os.makedirs(inst)
            for seed in range(8):
                with open(os.path.join(inst, f"g{seed}.wcnf"), "w") as f:
                    f.write(wcnfgen.generate(100 + seed, "tiny").text)
            out = os.path.join(d, "runs.csv")
            log = os.path.join(d, "run.log")
            env = dict(os.environ, FAKE_SLEEP="0.5", FAKE_RUN_LOG=log)
            args = [sys.executable, BATCH, "--solver", FAKE, "--timeout", "5", "-j", "2",
                    "--out", out, inst]
            rows_dir = os.path.join(d, "runs.batch", "rows")
            proc = subprocess.Popen(args, env=env, start_new_session=True,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            deadline = time.monotonic() + 60
            # A row is written to NAME.json.tmp and renamed when complete: only
            # the renamed ones count, a run cut off by the interrupt may leave
            # its temporary file half written.
            def finished():
                if not os.path.isdir(rows_dir):
                    return []
                return [n for n in os.listdir(rows_dir) if n.endswith(".json")]
            while len(finished()) < 3:
                self.assertLess(time.monotonic(), deadline, "no rows appeared")
                time.sleep(0.02)
            os.killpg(proc.pid, signal.SIGINT)      # as Ctrl-C in a terminal
            first, _ = proc.communicate(timeout=60)
            self.assertEqual(proc.returncode, 3, first)
            self.assertIn("run the same command with --resume", first)
            done_before = set()
            for n in finished():
                with open(os.path.join(rows_dir, n)) as f:
                    done_before.add(json.load(f)["file"])
            self.assertGreaterEqual(len(done_before), 3)
            self.assertLess(len(done_before), 8)
            with open(out) as f:
                self.assertEqual(len(list(csv.DictReader(f))), len(done_before))
            # Without --resume the earlier batch is not overwritten.
            again = subprocess.run(args, env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(again.returncode, 2)
            self.assertIn("--resume", again.stderr)
            resumed = subprocess.run(args + ["--resume"], env=env, capture_output=True,
                                     text=True, timeout=120)
            self.assertEqual(resumed.returncode, 0, resumed.stdout + resumed.stderr)
            rows = batchruns.read_runs(out)
            self.assertEqual(sorted(r["instance"] for r in rows), [f"g{s}" for s in range(8)])
            self.assertTrue(all(r["status"] in ("ok", "nosolution") for r in rows))
            with open(log) as f:
                events = [line.split(None, 1) for line in f.read().splitlines()]
            for path in done_before:
                self.assertEqual([e for e, p in events if p == path], ["start", "end"], path)
            ended = {p for e, p in events if e == "end"}
            self.assertEqual(len(ended), 8)
            # A further --resume finds nothing left to run.
            resumed = subprocess.run(args + ["--resume"], env=env, capture_output=True,
                                     text=True, timeout=60)
            self.assertEqual(resumed.returncode, 0)
            with open(log) as f:
                self.assertEqual(len(f.read().splitlines()), len(events))

    def test_summary_scores_against_the_best_of_all_csvs(self):
        with tempfile.TemporaryDirectory() as d:
            inst = write_fixtures(os.path.join(d, "inst"), ["pair", "soft-only"])
            good, bad = os.path.join(d, "good.csv"), os.path.join(d, "bad.csv")
            self.assertEqual(batch("--timeout", "5", "-j", "2", "--out", good, inst)[0], 0)
            rc, stdout, _ = batch("--timeout", "5", "-j", "2", "--out", bad, "--best-from", good,
                                  inst, env={"FAKE_FAULT": "bad-v", "FAKE_FAULT_ON": "pair"})
            self.assertEqual(rc, 1)
            # pair scores 0 (wrong), soft-only 1.
            self.assertIn("mean score 0.5000 over 2 instances (best cost of 2 CSVs)", stdout)
            proc = subprocess.run([sys.executable, BATCH, "--summary", good, bad],
                                  capture_output=True, text=True)
            self.assertEqual(proc.returncode, 1)
            lines = proc.stdout.splitlines()
            self.assertIn("2 solved, 0 wrong", lines[0])
            self.assertIn("mean score 1.0000", lines[0])
            self.assertIn("1 solved, 1 wrong", lines[1])
            self.assertIn("mean score 0.5000", lines[1])

    def test_slurm_dry_run_prints_the_array_job(self):
        with tempfile.TemporaryDirectory() as d:
            inst = write_fixtures(os.path.join(d, "inst"))
            out = os.path.join(d, "runs.csv")
            rc, stdout, stderr = batch("--slurm", "--dry-run", "--timeout", "100", "-j", "2",
                                       "--memory", "2000", "--out", out, inst)
            self.assertEqual(rc, 0, stderr)
            lines = stdout.splitlines()
            self.assertEqual(lines[0], "#!/bin/bash")
            for expected in ("#SBATCH --array=1-4%2", "#SBATCH --cpus-per-task=1",
                             "#SBATCH --mem=2000M", "#SBATCH --time=7"):
                self.assertIn(expected, lines)
            self.assertTrue(lines[-1].startswith("exec "), lines[-1])
            self.assertFalse(os.path.exists(os.path.join(d, "runs.batch")))

    def test_real_solver(self):
        binary = os.environ.get("ANYMAXSAT_BINARY")
        if not binary:
            self.skipTest("ANYMAXSAT_BINARY not set (ctest sets it)")
        with tempfile.TemporaryDirectory() as d:
            inst = write_fixtures(os.path.join(d, "inst"))
            shutil.copy(os.path.join(ROOT, "examples", "small.wcnf"), inst)
            out = os.path.join(d, "runs.csv")
            rc, stdout, stderr = batch("--options", "-maxit 3000", "--timeout", "10", "-j", "2",
                                       "--out", out, inst, solver=binary)
            self.assertEqual(rc, 0, stdout + stderr)
            rows = rows_by_name(out)
            self.assertEqual(rows["small"]["cost"], 12)
            self.assertEqual(rows["unsat"]["status"], "nosolution")
            for name in ("pair", "soft-only", "gen"):
                self.assertEqual((rows[name]["status"], rows[name]["cost"]),
                                 ("ok", optimum(name)), rows[name]["detail"])


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Plot(unittest.TestCase):
    def test_pictures_and_table(self):
        with tempfile.TemporaryDirectory() as d:
            traces = os.path.join(d, "a.traces")
            os.makedirs(traces)
            batchruns.write_trace(os.path.join(traces, "x.trace"), [(0.01, 40), (0.5, 20), (3, 10)])
            a = [dict(instance="x", status="ok", cost=10, last_improvement=3, wall_time=10,
                      trace="a.traces/x.trace"),
                 dict(instance="y|z", status="ok", cost=5, last_improvement=1, wall_time=10),
                 dict(instance="u", status="nosolution", wall_time=10)]
            b = [dict(instance="x", status="ok", cost=12, last_improvement=0.2, wall_time=10),
                 dict(instance="y|z", status="wrong", wall_time=10),
                 dict(instance="only-b", status="timeout", wall_time=20)]
            batchruns.write_runs(os.path.join(d, "a.csv"), a)
            batchruns.write_runs(os.path.join(d, "b.csv"), b)
            folder = os.path.join(d, "pics")
            proc = subprocess.run([sys.executable, PLOT, "--out", folder,
                                   os.path.join(d, "a.csv"), os.path.join(d, "b.csv")],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
            pictures = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
            self.assertEqual(pictures, ["cost-only-b.png", "cost-u.png", "cost-x.png",
                                        "cost-y_z.png", "score-over-time.png"])
            for name in pictures:
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                self.assertEqual(data[:8], PNG_SIGNATURE, name)
                self.assertEqual(data[12:16], b"IHDR", name)
                width, height = struct.unpack(">II", data[16:24])
                self.assertEqual((width, height), (700, 420), name)
                self.assertGreater(len(data), 10000, name)
            with open(os.path.join(folder, "compare.md")) as f:
                table = f.read().splitlines()
            self.assertTrue(table[0].startswith("| instance | best | a cost |"), table[0])
            body = {line.split(" | ")[0][2:]: line for line in table[2:] if line.startswith("| ")}
            self.assertEqual(sorted(body), ["only-b", "u", "x", "y\\|z"])
            self.assertTrue(body["x"].endswith("| a |"), body["x"])
            self.assertIn("| 10 | 1.0000 | 3.00 | 12 | 0.8462 | 0.20 |", body["x"])
            self.assertIn("| wrong |", body["y\\|z"])
            self.assertIn("(no run)", body["only-b"])
            self.assertIn("a better on 2, b better on 0, equal on 2 of 4 instances.", table)


if __name__ == "__main__":
    unittest.main()
