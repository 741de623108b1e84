"""One solver run under a time cap, and the verdict on its result.

Shared by the differential driver, the single-run checker used as a shrinking
predicate and by the regression fixtures, the signal test and the quality
benchmark, so that all of them judge a run by the same rules:

  - the process must end by itself within the cap, with exit status 0 (under
    -mse the status of its s line);
  - its output must pass tools/check-result (loaded from that file, so this is
    the very same checker that people run by hand);
  - an s UNSATISFIABLE claim is a failure when the hard clauses are known to
    be satisfiable, and s OPTIMUM FOUND when the cost is above a known optimum;
  - when the hard clauses are known to be satisfiable and the run used the
    default SAT-based start, a run without solution is a failure (that start
    finds a satisfying assignment before the local search begins);
  - when the hard clauses are known to be unsatisfiable, any solution is a
    failure (the checker rejects it anyway: it falsifies a hard clause);
  - when the optimum is known (tiny instances, by brute force), a cost below
    it is a failure, a cost above it is only noted.
"""

import importlib.machinery
import importlib.util
import os
import shlex
import signal
import subprocess
from dataclasses import dataclass

TOOLS = os.path.dirname(os.path.realpath(__file__))
DEFAULT_BINARY = os.path.join(os.path.dirname(TOOLS), "build", "anymaxsat")


def load_checker():
    path = os.path.join(TOOLS, "check-result")
    loader = importlib.machinery.SourceFileLoader("check_result", path)
    spec = importlib.util.spec_from_loader("check_result", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


checker = load_checker()


@dataclass
class Run:
    command: list
    status: int          # exit status; negative: killed by that signal
    stdout: str
    stderr: str
    timed_out: bool      # killed by the harness's own timer


@dataclass
class Verdict:
    ok: bool
    reason: str          # why it failed, or "ok: cost C" / "ok: no solution"
    cost: int = None     # the checked cost, None without solution
    above_optimum: bool = False


def split_options(option_set):
    return shlex.split(option_set)


def option_value(options, name):
    """The value after -name in an option list, or None."""
    for i, arg in enumerate(options[:-1]):
        if arg == "-" + name:
            return options[i + 1]
    return None


def uses_default_start(options):
    value = option_value(options, "calcinitsol")
    return value is None or value == "3"


def with_timeout(options, timeout):
    """Adds -timeout unless the option set has its own; returns (options, seconds)."""
    own = option_value(options, "timeout")
    if own is not None:
        return options, int(own)
    return options + ["-timeout", str(timeout)], timeout


def run_solver(binary, options, instance_path, kill_after, cwd=None, on_start=None):
    """Runs the solver, killing it after kill_after seconds.

    on_start(process) is called right after the start (the signal test uses it
    to send SIGTERM at a chosen moment)."""
    command = [binary] + list(options) + [instance_path]
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, cwd=cwd, start_new_session=True)
    if on_start is not None:
        on_start(proc)
    timed_out = False
    try:
        out, err = proc.communicate(timeout=kill_after)
    except subprocess.TimeoutExpired:
        timed_out = True
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
    return Run(command, proc.returncode, out.decode("latin-1"), err.decode("latin-1"), timed_out)


def judge(inst, run, hard_status="unknown", optimum=None, expects_solution=False):
    """Verdict on one run. hard_status is "sat", "unsat" or "unknown"; optimum is
    the exact optimum cost when known (None also when the hard part is unsatisfiable)."""
    if run.timed_out:
        return Verdict(False, "did not end within its time cap and was killed")
    if run.status < 0:
        return Verdict(False, f"killed by signal {-run.status}")
    try:
        message = checker.check(inst, run.stdout, allow_no_solution=True, status=run.status)
    except checker.Rejected as e:
        return Verdict(False, f"result rejected: {e}")
    if message == "ok: unsatisfiable":
        if hard_status == "sat":
            return Verdict(False, "s UNSATISFIABLE although the hard clauses are satisfiable")
        return Verdict(True, message)
    if message == "ok: no solution":
        if hard_status == "sat" and expects_solution:
            return Verdict(False, "no solution although the hard clauses are satisfiable")
        return Verdict(True, message)
    cost = int(message.split()[-1])
    if hard_status == "unsat":
        return Verdict(False, "a solution for unsatisfiable hard clauses", cost)
    if optimum is not None and cost < optimum:
        return Verdict(False, f"cost {cost} below the optimum {optimum}", cost)
    if optimum is not None and cost > optimum and "s OPTIMUM FOUND" in run.stdout.splitlines():
        return Verdict(False, f"s OPTIMUM FOUND with cost {cost} above the optimum {optimum}", cost)
    return Verdict(True, message, cost, optimum is not None and cost > optimum)
