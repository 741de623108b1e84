"""End-to-end tests of files that declare more variables than their clauses
use: memory follows the clauses, not the declared count, and the declared
variables that occur in no clause are printed false, streamed into the v
line."""

import os
import subprocess
import unittest

import e2e_support as e2e

# A run of a one-clause file holds a few megabytes whatever it declares.
MOST_KILOBYTES = 32 * 1024


def v_line_bytes(declared):
    """Length of "v -1 -2 ... -N" and its line feed for N declared variables:
    every literal takes a blank, a sign and its digits."""
    total = len("v\n")
    digits, low = 1, 1
    while low <= declared:
        high = min(declared, 10 ** digits - 1)
        total += (high - low + 1) * (2 + digits)
        digits, low = digits + 1, 10 ** digits
    return total


def run_measured(arguments, stdout):
    """Runs the binary, its standard output to `stdout`; returns the exit
    status and the peak resident set size in kilobytes."""
    process = subprocess.Popen([e2e.BINARY] + arguments, stdout=stdout,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss


class DeclaredCountsTest(e2e.TempDirTest):
    def instance(self, declared):
        path = self.path(f"declared-{declared}.wcnf")
        with open(path, "w") as f:
            f.write(f"p wcnf {declared} 1 10\n10 1 0\n")
        return path

    def test_the_v_line_lists_every_declared_variable(self):
        # The hard unit x1 and every other declared variable false.
        for declared in (1, 10, 10 ** 6):
            with self.subTest(declared=declared):
                path = self.instance(declared)
                output = self.path("out")
                with open(output, "wb") as out:
                    status, kilobytes = run_measured(["-timeout", "5", path], out)
                self.assertEqual(status, 0)
                self.assertLess(kilobytes, MOST_KILOBYTES)
                with open(output, "rb") as f:
                    text = f.read().decode("latin-1")
                run = e2e.Run(status, text, "")
                self.assertEqual(run.o_lines(), ["o 0"])
                [v_line] = run.v_lines()
                # x1 is true: one sign less than all false.
                self.assertEqual(len(v_line) + 1, v_line_bytes(declared) - 1)
                self.assertTrue(v_line.startswith("v 1" if declared == 1 else "v 1 -2"))
                self.assertTrue(v_line.endswith(f" -{declared}") or declared == 1)
                e2e.check_result(self, path, text, expect_cost=0)

    def test_a_tiny_file_declaring_two_billion_variables_runs_in_a_few_megabytes(self):
        # The v line of 2,000,000,000 literals (about 23 GB) is streamed to
        # /dev/null; the run must not hold it, nor any array of that size.
        with open(os.devnull, "wb") as sink:
            status, kilobytes = run_measured(["-timeout", "5", self.instance(2 * 10 ** 9)], sink)
        self.assertEqual(status, 0)
        self.assertLess(kilobytes, MOST_KILOBYTES)

    def test_labels_are_not_printed_under_a_declared_variable(self):
        # Variables 1..3 are used and 6 declared; the soft clause gets a
        # label, which must not show up as variable 4, 5 or 7.
        path = self.path("labelled.wcnf")
        with open(path, "w") as f:
            f.write("p wcnf 6 2 10\n10 1 2 0\n4 -1 3 0\n")
        run = e2e.run(["-timeout", "5", path])
        self.assertEqual(run.status, 0, run)
        [v_line] = run.v_lines()
        self.assertEqual([abs(int(l)) for l in v_line.split()[1:]], [1, 2, 3, 4, 5, 6])
        self.assertTrue(v_line.endswith(" -4 -5 -6"))
        e2e.check_result(self, path, run.stdout, expect_cost=0)


if __name__ == "__main__":
    e2e.main()
