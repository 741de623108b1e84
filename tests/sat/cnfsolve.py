"""Running build/cnf-solve in each of its configurations, with a DRAT proof
when it writes one, and checking the answers: models with
tools/check-cnf-model.py, proofs with build/drat-check.

Which flags cnf-solve accepts is found out by trying them on a tiny
unsatisfiable formula: "-proof FILE" (or "-proof=FILE") and "-cdclmode N"
(or "-cdclmode=N"). A driver without them is answered with status 1 and
"unknown option"; the checks then cover what it has.
"""
import contextlib
import importlib.util
import io
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MODEL_CHECKER = os.path.join(HERE, "..", "..", "tools", "check-cnf-model.py")

# All eight clauses over three variables: unsatisfiable, no conflict by unit
# propagation alone.
PROBE_FORMULA = "p cnf 3 8\n" + "".join(
    "%d %d %d 0\n" % (a * 1, b * 2, c * 3) for a in (1, -1) for b in (1, -1) for c in (1, -1))

SOLVE_TIMEOUT = 120  # seconds; a safety net, the formulas take milliseconds


class Unsupported(Exception):
    pass


_loaded_checker = []


def _model_checker():
    """tools/check-cnf-model.py as a module (its name is no module name)."""
    if not _loaded_checker:
        location = importlib.util.spec_from_file_location("check_cnf_model", MODEL_CHECKER)
        module = importlib.util.module_from_spec(location)
        location.loader.exec_module(module)
        _loaded_checker.append(module)
    return _loaded_checker[0]


class CnfSolve:
    def __init__(self, binary, checker, scratch):
        self.binary, self.checker, self.scratch = binary, checker, scratch
        self.probe = os.path.join(scratch, "probe.cnf")
        with open(self.probe, "w") as f:
            f.write(PROBE_FORMULA)
        self.proof_flag = self._probe_flag("-proof", os.path.join(scratch, "probe.drat"), proof=True)
        self.mode_flag = self._probe_flag("-cdclmode", "1")
        # The values -cdclmode takes: 0, 1 and on while accepted.
        self.modes = []
        if self.mode_flag:
            self.modes = ["0", "1"]
            while len(self.modes) < 10 and self._accepts(self._flag(self.mode_flag, "-cdclmode",
                                                                    str(len(self.modes)))):
                self.modes.append(str(len(self.modes)))

    def _probe_flag(self, name, argument, proof=False):
        """How cnf-solve takes the flag: "separate" for "NAME VALUE", "joined"
        for "NAME=VALUE", None when it does not know it."""
        for form in ("separate", "joined"):
            if proof and os.path.exists(argument):
                os.remove(argument)
            flag = self._flag(form, name, argument)
            if self._accepts(flag) and (not proof or os.path.exists(argument)):
                return form
        return None

    def _accepts(self, flag):
        """Whether cnf-solve answers the probe formula with these flags:
        status 20; status 1 (usage) when it does not take them."""
        result = subprocess.run([self.binary, *flag, self.probe], capture_output=True, text=True,
                                timeout=SOLVE_TIMEOUT)
        if result.returncode not in (1, 20):
            raise RuntimeError("%s %s on the probe formula: status %d\n%s%s" % (
                self.binary, " ".join(flag), result.returncode, result.stdout, result.stderr))
        return result.returncode == 20

    def _flag(self, form, name, value):
        if form == "separate":
            return [name, value]
        return [name + "=" + value]

    def configurations(self):
        """(label, arguments) for every configuration: each -cdclmode value
        (or the one configuration when there is no such flag), plain and
        through the preprocessing solver."""
        result = []
        for mode in self.modes or [None]:
            base = self._flag(self.mode_flag, "-cdclmode", mode) if mode else []
            for simp in ([], ["-simp"]):
                args = base + simp
                result.append((" ".join(args) or "(default)", args))
        return result

    def solve(self, cnf, args, proof=None):
        """(status, output) of one run; with `proof` the run writes a proof
        there (Unsupported when cnf-solve cannot)."""
        command = [self.binary, *args]
        if proof is not None:
            if not self.proof_flag:
                raise Unsupported("cnf-solve does not write proofs")
            command += self._flag(self.proof_flag, "-proof", proof)
        try:
            result = subprocess.run(command + [cnf], capture_output=True, text=True,
                                    timeout=SOLVE_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None, "timeout after %d s: %s" % (SOLVE_TIMEOUT, " ".join(command + [cnf]))
        return result.returncode, result.stdout + result.stderr

    def check_model(self, cnf, output, expected):
        """None when the answer checks, else the checker's complaint. The
        model checker runs in this process (its start would cost more than
        the solve)."""
        answer = os.path.join(self.scratch, "answer.txt")
        with open(answer, "w") as f:
            f.write(output)
        report = io.StringIO()
        saved = sys.argv
        try:
            sys.argv = [MODEL_CHECKER, cnf, answer, expected]
            with contextlib.redirect_stdout(report):
                status = _model_checker().main()
        finally:
            sys.argv = saved
        return None if status == 0 else report.getvalue()

    def check_proof(self, cnf, proof):
        """None when drat-check verifies the proof, else its output."""
        result = subprocess.run([self.checker, cnf, proof], capture_output=True, text=True)
        return None if result.returncode == 0 else result.stdout + result.stderr
