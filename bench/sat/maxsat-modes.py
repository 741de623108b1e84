#!/usr/bin/env python3
"""Both CDCL configurations in the SAT-based phases of MaxSAT runs, side by side.

Usage:
  python3 bench/sat/maxsat-modes.py DIR [--options "OPTIONS"] [--limit SEC]
      [--binary build/anymaxsat] [--out FOLDER]
  python3 bench/sat/maxsat-modes.py --compare MODE0.csv MODE1.csv

Runs every instance of DIR (a folder with MANIFEST.tsv, or any folder of
.wcnf files) twice at the same time, with OPTIONS (default
"-mse -search 1 -satimprove") plus -cdclmode 0 and plus -cdclmode 1, at
-timeout SEC (default 60), through tools/anymaxsat-batch with one job each:
both settings see the same machine load throughout. Every result is checked
by tools/check-result (the batch tool does that). The run tables go to
FOLDER (default a fresh temporary folder, printed) as mode0.csv and
mode1.csv; --compare prints the table of two such tables without running.
Instances whose file is missing (a manifest entry without its file) are
listed as such and not compared.

The table shows per instance the status, exit status (30: proved optimal),
cost and wall time of both, marked where configuration 1 is worse (higher
cost, no proof where 0 has one) or better. The summary line counts the
proofs and the instances of each kind. Exit status 1 when a result was
wrong or a run failed (error, timeout) in either setting, or when
configuration 1 proves fewer instances optimal or ends higher in cost on
any instance; 0 otherwise.
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from batchruns import read_runs  # noqa: E402

PROVED = 30


def run_both(args):
    out = args.out or tempfile.mkdtemp(prefix="maxsat-modes-")
    os.makedirs(out, exist_ok=True)
    batch = os.path.join(ROOT, "tools", "anymaxsat-batch")
    procs = []
    for mode in (0, 1):
        csv_path = os.path.join(out, f"mode{mode}.csv")
        procs.append((csv_path, subprocess.Popen(
            [sys.executable, batch, "--solver", args.binary, "--options", f"{args.options} -cdclmode {mode}",
             "--timeout", str(args.limit), "-j", "1", "--out", csv_path, args.dir],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)))
    paths = []
    for csv_path, proc in procs:
        text, _ = proc.communicate()
        sys.stderr.write(text)
        paths.append(csv_path)
    print(f"run tables in {out}")
    return paths


def describe(row):
    if row is None:
        return f"{'-':>10} {'':>4} {'':>10} {'':>6}"
    cost = "" if row["cost"] is None else str(row["cost"])
    wall = "" if row["wall_time"] is None else f"{row['wall_time']:.1f}"
    return f"{row['status']:>10} {row['exit_status']!s:>4} {cost:>10} {wall:>6}"


def compare(path0, path1):
    rows0 = {r["instance"]: r for r in read_runs(path0)}
    rows1 = {r["instance"]: r for r in read_runs(path1)}
    failed = missing = 0
    proofs = [0, 0]
    higher = lower = proof_lost = proof_gained = 0
    print(f"{'instance':52} {'mode 0: status exit cost wall':>33} | {'mode 1: status exit cost wall':>33}")
    for name in sorted(set(rows0) | set(rows1)):
        r0, r1 = rows0.get(name), rows1.get(name)
        if not any(r is not None and os.path.exists(r["file"]) for r in (r0, r1)):
            # A manifest entry without its file: no run to compare.
            missing += 1
            print(f"{name[:52]:52} instance file missing")
            continue
        marks = []
        for k, r in enumerate((r0, r1)):
            if r is None:
                continue
            if r["status"] in ("wrong", "error", "timeout"):
                failed += 1
                marks.append(f"mode {k} {r['status']}")
            if r["exit_status"] == PROVED:
                proofs[k] += 1
        if r0 is not None and r1 is not None:
            c0, c1 = r0["cost"], r1["cost"]
            if c0 is not None and (c1 is None or c1 > c0):
                higher += 1
                marks.append("HIGHER COST")
            elif c1 is not None and (c0 is None or c1 < c0):
                lower += 1
                marks.append("lower cost")
            p0, p1 = r0["exit_status"] == PROVED, r1["exit_status"] == PROVED
            if p0 and not p1:
                proof_lost += 1
                marks.append("NO PROOF")
            elif p1 and not p0:
                proof_gained += 1
                marks.append("proof")
        print(f"{name[:52]:52} {describe(r0)} | {describe(r1)} {' '.join(marks)}")
    print(f"proved optimal: mode 0 {proofs[0]}, mode 1 {proofs[1]} (mode 1 lost {proof_lost}, gained "
          f"{proof_gained}); mode 1 higher in cost on {higher}, lower on {lower}; failed runs {failed}; "
          f"files missing {missing}")
    return 1 if failed or proofs[1] < proofs[0] or higher else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", nargs="?")
    parser.add_argument("--options", default="-mse -search 1 -satimprove")
    parser.add_argument("--limit", type=int, default=60)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "anymaxsat"))
    parser.add_argument("--out")
    parser.add_argument("--compare", nargs=2, metavar=("MODE0_CSV", "MODE1_CSV"))
    args = parser.parse_args()
    if args.compare:
        return compare(*args.compare)
    if not args.dir:
        parser.error("DIR or --compare is needed")
    return compare(*run_both(args))


if __name__ == "__main__":
    sys.exit(main())
