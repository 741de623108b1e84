#!/usr/bin/env python3
"""What the assignments of the improvements cost a solve (ImproveModel::Given
against Omitted).

Usage: bench/library/improve-model.py BUILD [--literals N] [--flips N]
                                      [--options WORDS] [--seed S] [INSTANCE...]

Without INSTANCE it draws one: soft clauses of one to three literals over
N / 6 variables, about N literals in all, and a few hard clauses of three
literals, so that the weighting search from its start improves at almost
every flip at first. Each instance is solved by BUILD/bench/library/api_improve
twice at the same time, flip-limited and hence deterministic: with the
improvement callback given no model and given each improvement's model.
Both outputs (every improvement delivered as an "o" line, then the result)
go through tools/check-result, and the two results must have the same cost.
Printed per instance: the solve() time of each, their ratio, and how many
improvements each callback got.
Exit status 1 when a result is rejected or the costs differ.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-result")


def draw_instance(path, literals, seed):
    rng = random.Random(seed)
    variables = max(3, literals // 6)
    lines = []
    count = 0
    for _ in range(variables // 50):
        lines.append("h " + " ".join(str(rng.choice((1, -1)) * rng.randint(1, variables)) for _ in range(3)) + " 0")
        count += 3
    while count < literals:
        length = rng.randint(1, 3)
        clause = " ".join(str(rng.choice((1, -1)) * rng.randint(1, variables)) for _ in range(length))
        lines.append(f"{rng.randint(1, 100)} {clause} 0")
        count += length
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def run_pair(driver, instance, flips, options, work):
    runs = {}
    for mode in ("omitted", "given"):
        out = open(os.path.join(work, mode), "w")
        runs[mode] = (subprocess.Popen([driver, "--flips", str(flips), "--options", options, "--improve", mode,
                                        instance], stdout=out, stderr=subprocess.DEVNULL), out)
    report = {}
    for mode, (process, out) in runs.items():
        process.wait()
        out.close()
        path = os.path.join(work, mode)
        check = subprocess.run([CHECK, "--quiet", instance, path], capture_output=True, text=True)
        seconds, improvements, cost = 0.0, 0, None
        with open(path) as f:
            for line in f:
                if line.startswith("c solve seconds"):
                    seconds = float(line.split()[-1])
                elif line.startswith("c improvements"):
                    improvements = int(line.split()[2])
                elif line.startswith("o "):
                    cost = int(line.split()[1])
        report[mode] = (check.returncode == 0, (check.stdout + check.stderr).strip(), seconds, improvements, cost)
    return report


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("instances", nargs="*")
    parser.add_argument("--literals", type=int, default=320000)
    parser.add_argument("--flips", type=int, default=200000)
    parser.add_argument("--options", default="")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    driver = os.path.join(args.build, "bench", "library", "api_improve")
    failures = 0
    print(f"{'instance':44} {'omitted s':>9} {'given s':>8} {'x':>6} {'improvements omitted/given':>27}")
    with tempfile.TemporaryDirectory() as work:
        instances = args.instances
        if not instances:
            drawn = os.path.join(work, f"drawn-{args.literals}-{args.seed}.wcnf")
            draw_instance(drawn, args.literals, args.seed)
            instances = [drawn]
        for instance in instances:
            report = run_pair(driver, instance, args.flips, args.options, work)
            name = os.path.basename(instance)[:44]
            for mode, (ok, problem, *_rest) in report.items():
                if not ok:
                    print(f"WRONG RESULT ({mode}) {name}: {problem}")
                    failures += 1
            if report["omitted"][4] != report["given"][4]:
                print(f"DIFFERENT COSTS {name}: {report['omitted'][4]} / {report['given'][4]}")
                failures += 1
            omitted, given = report["omitted"][2], report["given"][2]
            print(f"{name:44} {omitted:9.3f} {given:8.3f} {given / max(omitted, 1e-9):6.2f} "
                  f"{report['omitted'][3]:>13}/{report['given'][3]}", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
