"""End-to-end tests of the command line: help, argument errors and refused
option values, all of which end the run before anything is read."""

import unittest

import e2e_support as e2e


def expected_help():
    with open(e2e.fixture("help.txt")) as f:
        return f.read().replace("PROGRAM", e2e.BINARY)


class HelpTest(unittest.TestCase):
    def test_short_and_long_help_print_the_grouped_options(self):
        for flag in ["-h", "-help"]:
            with self.subTest(flag=flag):
                run = e2e.run([flag])
                self.assertEqual(run.status, 0)
                self.assertEqual(run.stdout, expected_help())
                self.assertEqual(run.stderr, "")

    def test_help_after_a_file_and_options_shows_the_values_parsed_so_far(self):
        run = e2e.run([e2e.fixture("greedy.wcnf"), "-np", "-timeout", "5", "-h"])
        self.assertEqual(run.status, 0)
        self.assertIn("  -preproc -p, -nopreproc -np (default: false)\n", run.stdout)
        self.assertIn("  -timeout -z = <int> [0,2147483647](default: 5)\n", run.stdout)

    def test_help_wins_over_a_later_unknown_flag_and_loses_to_an_earlier_one(self):
        self.assertEqual(e2e.run(["-h", "-bogus"]).status, 0)
        run = e2e.run(["-bogus", "-h"])
        self.assertEqual(run.status, 1)
        self.assertEqual(run.stdout, "ERROR: unknown flag -bogus, use -h for help\n")

    def test_verbose_help_adds_the_indented_descriptions(self):
        for flag in ["-H", "-help-verb"]:
            with self.subTest(flag=flag):
                run = e2e.run([flag])
                self.assertEqual(run.status, 0)
                self.assertIn("  -geom = <double> (0.000000,1.000000)(default: 0.75)\n"
                              "\n        Geom para.\n\n", run.stdout)
                self.assertIn("  -perturbtoweights = <int> [0,2147483647](default: 1)\n"
                              "\n        number of clauses from which the one with max "
                              "weight is chosen \n\n", run.stdout)
                # Same options and groups as the short help, descriptions aside.
                short_lines = [l for l in expected_help().splitlines() if l.strip()]
                verbose_lines = [l for l in run.stdout.splitlines()
                                 if l.strip() and not l.startswith("        ")]
                self.assertEqual(verbose_lines, short_lines)


class ArgumentErrorTest(unittest.TestCase):
    def test_errors_end_the_run_with_status_1_before_reading(self):
        usage = f"Usage: {e2e.BINARY} <INSTANCEFILE> [OPTIONS]\n"
        unknown = "ERROR: unknown flag {}, use -h for help\n"
        cases = [
            ([], "ERROR: non-optional argument <INSTANCEFILE> is not set, use -h for help\n"
                 + usage),
            (["-v"], "ERROR: non-optional argument <INSTANCEFILE> is not set, use -h for "
                     "help\n" + usage),
            (["-bogus", "file.wcnf"], unknown.format("-bogus")),
            (["-"], unknown.format("-")),
            (["file.wcnf", "-timeout"], unknown.format("-timeout")),
            (["-no-verbose", "file.wcnf"], unknown.format("-no-verbose")),
            # Refused values: the option's message, then the flag is unknown.
            (["-maxit", "abc", "file.wcnf"],
             "ERROR value abc for option maxit is not an integer\n" + unknown.format("-maxit")),
            (["-maxit", "-5", "file.wcnf"], unknown.format("-maxit")),
            (["-calcinitsol", "4", "file.wcnf"],
             "ERROR value 4 for option calcinitsol is not in range. Use -h for help.\n"
             + unknown.format("-calcinitsol")),
            (["-geom", "1", "file.wcnf"],
             "1\nERROR value 1 for option geom is not in range (0.000000,1.000000). "
             "Use -h for help.\n" + unknown.format("-geom")),
        ]
        for arguments, stdout in cases:
            with self.subTest(arguments=arguments):
                run = e2e.run(arguments)
                self.assertEqual(run.status, 1)
                self.assertEqual(run.stdout, stdout)
                self.assertEqual(run.stderr, "")

    def test_accepted_values_reach_the_run(self):
        # -zeta is the short form of -timeout (second character z); the
        # second positional argument is dropped without a message.
        run = e2e.run(["-zeta", "100", "-calcinitsol", "2", "-maxit", "12abc",
                       e2e.fixture("greedy.wcnf"), "ignored.wcnf"])
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.lines[0], "c HH:MM:SS start maxsat solver")
        e2e.check_result(self, e2e.fixture("greedy.wcnf"), run.stdout, expect_cost=0)


if __name__ == "__main__":
    e2e.main()
