"""Shared helpers of the end-to-end tests: running the anymaxsat binary,
masking time stamps and checking printed results with tools/check-result.

Every test module is started as
    python3 test_x.py ANYMAXSAT_BINARY CHECK_RESULT_TOOL [unittest options]
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

BINARY = None
CHECKER = None
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
# Generous bound so that a hanging run fails instead of blocking the suite;
# no test depends on how fast a run is.
RUN_LIMIT_SECONDS = 120

_STAMP = re.compile(r"^c (WARNING |ERROR )?\d\d:\d\d:\d\d ", re.MULTILINE)


def fixture(name):
    return os.path.join(FIXTURES, name)


def mask(text):
    """Replaces the elapsed-time stamp of every log line by HH:MM:SS."""
    return _STAMP.sub(lambda m: "c " + (m.group(1) or "") + "HH:MM:SS ", text)


class Run:
    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.masked = mask(stdout)
        self.lines = self.masked.splitlines()

    def o_lines(self):
        return [l for l in self.lines if l.startswith("o ")]

    def v_lines(self):
        return [l for l in self.lines if l == "v" or l.startswith("v ")]

    def s_lines(self):
        return [l for l in self.lines if l.startswith("s ")]

    def comment_free(self):
        """The lines that are not comments."""
        return [l for l in self.lines if not l.startswith("c")]

    def __repr__(self):
        return (f"status {self.status}\n--- stdout\n{self.stdout}"
                f"--- stderr\n{self.stderr}")


def run(arguments, cwd=None):
    """Runs the binary with `arguments` and returns its Run."""
    done = subprocess.run([BINARY] + list(arguments), cwd=cwd, capture_output=True,
                          timeout=RUN_LIMIT_SECONDS)
    return Run(done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1"))


def check_result(testcase, instance, output, expect_cost=None, status=None, no_solution=False,
                 options=()):
    """Asserts that tools/check-result accepts `output` for `instance`; with
    `status`, also that the exit status agrees with the output (`options`:
    further checker options such as --expect-no-solution)."""
    command = [sys.executable, CHECKER, instance, "-"] + list(options)
    if expect_cost is not None:
        command += ["--expect-cost", str(expect_cost)]
    if status is not None:
        command += ["--status", str(status)]
    if no_solution:
        command += ["--expect-no-solution"]
    checked = subprocess.run(command, input=output.encode("latin-1"), capture_output=True)
    testcase.assertEqual(checked.returncode, 0,
                         checked.stdout.decode() + checked.stderr.decode() + output)


class TempDirTest(unittest.TestCase):
    """A test case with a fresh working directory for files the run writes."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.tmp = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)


def main():
    global BINARY, CHECKER
    BINARY = os.path.abspath(sys.argv[1])
    CHECKER = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
