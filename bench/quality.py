#!/usr/bin/env python3
"""Solution quality of the solver on a benchmark folder.

Usage:
  python3 bench/quality.py [--binary build/anymaxsat] [--options "SET"]
                           [--timeout SEC] [--kill-grace SEC] [-j JOBS]
                           [--dir DIR] [--all-formats] [--only SUBSTRING]
                           [--against="SET"] [--peer-costs TSV]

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

With --against=SET (the "=" keeps a set that starts with "-" one value) a
second option set runs side by side with the first: the runs of both are
interleaved in one pool, so that both see the same load. The table then
compares them: the cost of each (A, B), "worse" where B ends higher than A,
and "proof" where B logged its best as proved optimal. With --peer-costs TSV
(columns instance, secs, then one column per peer solver, "-" for none) the
peers' costs at SEC seconds are listed too, and "<=all" marks the rows where
B's cost is at most every peer's. The summary counts the instances where B
is worse, B's proofs (listed by name) and the rows at most every peer.

Example:
  python3 bench/quality.py --options "-calcinitsol 2" --timeout 30 -j 8
  python3 bench/quality.py --against="-satimprove" --timeout 60 -j 3 \
      --peer-costs /work/shared/bench/peer-costs.tsv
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
    proved = any(line.startswith("c ") and "proved optimal" in line
                 for line in run.stdout.splitlines())
    return dict(name=name, found=found, best=best, score=score, seconds=seconds,
                ok=verdict.ok, reason=verdict.reason, proved=proved)


def peer_costs_of(path, seconds):
    """{instance: [(peer, cost or None)]} at the given limit, and the peer names."""
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    peers = [c for c in (rows[0].keys() if rows else []) if c not in ("instance", "secs")]
    table = {}
    for row in rows:
        if int(row["secs"]) != seconds:
            continue
        table[row["instance"]] = [(p, None if row[p].strip() in ("", "-") else int(row[p]))
                                  for p in peers]
    return table, peers


def compare(args, items, cfgs):
    """The side-by-side table of two option sets; the exit status."""
    tasks = [(item, k) for item in items for k in range(len(cfgs))]
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        done = list(pool.map(lambda task: measure(task[0], cfgs[task[1]]), tasks))
    results = {}
    for (item, k), r in zip(tasks, done):
        results.setdefault(item[0], [None] * len(cfgs))[k] = r
    peers_table, peers = (peer_costs_of(args.peer_costs, args.timeout) if args.peer_costs
                          else ({}, []))
    width = max([len(i[0]) for i in items] + [8])
    print(f"A [{args.options}] B [{args.against}] timeout {args.timeout}s")
    header = f"{'instance':<{width}}  {'A':>10}  {'B':>10}"
    for p in peers:
        header += f"  {p:>10}"
    print(header + "  verdicts")
    failed = worse = proofs = at_most_peers = 0
    proved_names = []
    for name, _, _ in items:
        a, b = results[name]
        failed += (not a["ok"]) + (not b["ok"])
        cost = lambda r: "-" if r["found"] is None else str(r["found"])
        line = f"{name:<{width}}  {cost(a):>10}  {cost(b):>10}"
        for _, c in peers_table.get(name, [(p, None) for p in peers]):
            line += f"  {'-' if c is None else c:>10}"
        notes = []
        if a["found"] is not None and (b["found"] is None or b["found"] > a["found"]):
            notes.append("worse")
            worse += 1
        if b["proved"]:
            notes.append("proof")
            proofs += 1
            proved_names.append(name)
        known = [c for _, c in peers_table.get(name, []) if c is not None]
        if known and b["found"] is not None and all(b["found"] <= c for c in known):
            notes.append("<=all")
            at_most_peers += 1
        for r in (a, b):
            if not r["ok"]:
                notes.append(f"FAILED: {r['reason']}")
        print(line + "  " + " ".join(notes))
    with_peers = sum(1 for name, _, _ in items if any(
        c is not None for _, c in peers_table.get(name, [])))
    print(f"B worse than A on {worse} of {len(items)} instances; B proved {proofs} optimal; "
          f"B at most every peer on {at_most_peers} of {with_peers} instances with peer costs; "
          f"{failed} runs failed")
    longest = [max(results[name][k]["seconds"] for name, _, _ in items) for k in range(2)]
    print(f"longest run: A {longest[0]:.1f}s, B {longest[1]:.1f}s")
    if proved_names:
        print("proved optimal: " + " ".join(proved_names))
    return 1 if failed else 0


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
    ap.add_argument("--against")
    ap.add_argument("--peer-costs")
    args = ap.parse_args(argv)
    items = instances_of(args.dir, args.all_formats)
    if args.only:
        items = [i for i in items if args.only in i[0]]
    cfg = dict(binary=os.path.abspath(args.binary), options=args.options,
               timeout=args.timeout, kill_grace=args.kill_grace)
    if args.against is not None:
        return compare(args, items, [cfg, dict(cfg, options=args.against)])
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
