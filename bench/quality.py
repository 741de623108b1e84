#!/usr/bin/env python3
"""Solution quality of the solver on a benchmark folder.

Usage:
  python3 bench/quality.py [--binary build/anymaxsat] [--options "SET"]
                           [--timeout SEC] [--kill-grace SEC] [-j JOBS]
                           [--dir DIR] [--all-formats] [--only SUBSTRING]

Runs the solver with the option set and -timeout SEC on every instance that
DIR/MANIFEST.tsv lists (default DIR: /work/shared/bench/instances). The
manifest's columns used are name, file, format (old, legacy or new) and
best_known_cost (may be empty). For an instance in the legacy or new format
the old-format copy NAME.old.wcnf.gz is run instead, because the solver reads
the old format only; --all-formats runs the listed file itself. Without a
manifest every *.wcnf* file of DIR is run and no best-known cost is known.

Every result is checked with tools/check-result against the file the solver
read. The table lists per instance the cost found ("-" when no solution),
the best-known cost, the score (best_known + 1) / (found + 1) (0 without
solution, "-" without best-known cost), the wall time and the verdict; then
the mean score over the instances with a best-known cost. Exit status 1 when
some run failed (rejected result, non-zero status, killed).

Example:
  python3 bench/quality.py --options "-calcinitsol 2" --timeout 30 -j 8
"""

import argparse
import csv
import os
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import solverrun  # noqa: E402
import wcnfformat  # noqa: E402

DEFAULT_DIR = "/work/shared/bench/instances"


def instances_of(directory, all_formats):
    """List of (name, path, best_known or None)."""
    manifest = os.path.join(directory, "MANIFEST.tsv")
    if not os.path.exists(manifest):
        names = sorted(n for n in os.listdir(directory) if ".wcnf" in n)
        return [(n, os.path.join(directory, n), None) for n in names]
    rows = []
    with open(manifest, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            path = os.path.join(directory, row["file"])
            if row["format"] != "old" and not all_formats:
                path = os.path.join(directory, row["name"] + ".old.wcnf.gz")
            best = row.get("best_known_cost", "").strip()
            rows.append((row["name"], path, int(best) if best else None))
    return rows


def measure(item, cfg):
    name, path, best = item
    options, timeout = solverrun.with_timeout(solverrun.split_options(cfg["options"]),
                                              cfg["timeout"])
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="quality-") as work:
        run = solverrun.run_solver(cfg["binary"], options, path,
                                   timeout + cfg["kill_grace"], cwd=work)
    seconds = time.monotonic() - started
    try:
        inst = wcnfformat.read_instance(path)
        verdict = solverrun.judge(inst, run)
    except (OSError, wcnfformat.FormatError) as e:
        verdict = solverrun.Verdict(False, f"instance unreadable: {e}")
    found = verdict.cost if verdict.ok else None
    if best is None:
        score = None
    else:
        score = 0.0 if found is None else (best + 1) / (found + 1)
    return dict(name=name, found=found, best=best, score=score, seconds=seconds,
                ok=verdict.ok, reason=verdict.reason)


def main(argv):
    ap = argparse.ArgumentParser(description="Solution quality on a benchmark folder.")
    ap.add_argument("--binary", default=solverrun.DEFAULT_BINARY)
    ap.add_argument("--options", default="")
    ap.add_argument("--timeout", type=int, default=60)
    ap.add_argument("--kill-grace", type=int, default=30)
    ap.add_argument("-j", "--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--dir", default=DEFAULT_DIR)
    ap.add_argument("--all-formats", action="store_true")
    ap.add_argument("--only")
    args = ap.parse_args(argv)
    items = instances_of(args.dir, args.all_formats)
    if args.only:
        items = [i for i in items if args.only in i[0]]
    cfg = dict(binary=os.path.abspath(args.binary), options=args.options,
               timeout=args.timeout, kill_grace=args.kill_grace)
    # The runs are separate processes, so threads are enough to keep JOBS busy.
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda item: measure(item, cfg), items))
    width = max([len(r["name"]) for r in results] + [8])
    print(f"options [{args.options}] timeout {args.timeout}s")
    print(f"{'instance':<{width}}  {'found':>20}  {'best-known':>20}  {'score':>6}  "
          f"{'time':>7}  verdict")
    failed = 0
    for r in results:
        found = "-" if r["found"] is None else str(r["found"])
        best = "-" if r["best"] is None else str(r["best"])
        score = "-" if r["score"] is None else f"{r['score']:.4f}"
        failed += not r["ok"]
        print(f"{r['name']:<{width}}  {found:>20}  {best:>20}  {score:>6}  "
              f"{r['seconds']:>6.1f}s  {r['reason']}")
    scored = [r["score"] for r in results if r["score"] is not None]
    mean = sum(scored) / len(scored) if scored else 0.0
    print(f"mean score {mean:.4f} over {len(scored)} instances with a best-known cost; "
          f"{sum(r['found'] is not None for r in results)} of {len(results)} solved, "
          f"{failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
