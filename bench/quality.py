#!/usr/bin/env python3
"""Solution quality of the solver on a benchmark folder.

Usage:
  python3 bench/quality.py [--binary build/anymaxsat] [--options "SET"]
                           [--compare "SET"] [--peer-costs FILE]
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

With --compare every instance is also run with a second option set, and
the table shows both costs and scores side by side (the best-known cost is
then the lowest of the manifest, of every run and of the peer table).
--peer-costs FILE reads a table with the columns instance, secs, nuwls,
satlike and evalmaxsat ("-" = no solution) and shows the peers' costs for
the rows whose secs equal --timeout; the summary then counts on how many
instances each option set is no worse than both local-search peers (nuwls,
satlike) and lists the instances where evalmaxsat is lower, with the gap.
A run whose output has a "weighting search: N flips in S s (R per second)"
line shows R in the column flips/s.

Example:
  python3 bench/quality.py --options "-calcinitsol 2" --timeout 30 -j 8
  python3 bench/quality.py --options "-search 0" --compare "-search 1" \
      --peer-costs /work/shared/bench/peer-costs.tsv --timeout 10 -j 3
"""

import argparse
import csv
import os
import re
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


RATE = re.compile(r"weighting search: \d+ flips in [0-9.]+ s \((\d+) per second\)")
PEERS = ("nuwls", "satlike", "evalmaxsat")


def peer_costs(path, seconds):
    """{instance: {peer: cost or None}} for the rows at `seconds`."""
    table = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if int(row["secs"]) != seconds:
                continue
            table[row["instance"]] = {p: None if row[p].strip() in ("", "-") else int(row[p])
                                      for p in PEERS}
    return table


def measure(item, options_text, cfg):
    name, path, _ = item
    options, timeout = solverrun.with_timeout(solverrun.split_options(options_text),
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
    rate = RATE.search(run.stdout)
    return dict(name=name, found=verdict.cost if verdict.ok else None, seconds=seconds,
                ok=verdict.ok, reason=verdict.reason, rate=int(rate.group(1)) if rate else None)


def score_of(best, found):
    if best is None:
        return None
    return 0.0 if found is None else (best + 1) / (found + 1)


def no_worse(found, peer):
    """True when `found` is no higher than the peer's cost (a peer without
    solution is beaten by any solution)."""
    if peer is None:
        return True
    return found is not None and found <= peer


def main(argv):
    ap = argparse.ArgumentParser(description="Solution quality on a benchmark folder.")
    ap.add_argument("--binary", default=solverrun.DEFAULT_BINARY)
    ap.add_argument("--options", default="")
    ap.add_argument("--compare", default=None)
    ap.add_argument("--peer-costs", default=None)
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
    peers = peer_costs(args.peer_costs, args.timeout) if args.peer_costs else {}
    if args.peer_costs:
        # Rows of the table only (the large folder lists some at 60 s only).
        items = [i for i in items if i[0] in peers] or items
    sets = [args.options] + ([args.compare] if args.compare is not None else [])
    cfg = dict(binary=os.path.abspath(args.binary), timeout=args.timeout,
               kill_grace=args.kill_grace)
    tasks = [(item, k) for item in items for k in range(len(sets))]
    # The runs are separate processes, so threads are enough to keep JOBS busy.
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        done = list(pool.map(lambda t: measure(t[0], sets[t[1]], cfg), tasks))
    results = {}
    for (item, k), r in zip(tasks, done):
        results.setdefault(item[0], [None] * len(sets))[k] = r

    width = max([len(i[0]) for i in items] + [8])
    print("options " + " | ".join(f"[{o}]" for o in sets) + f" timeout {args.timeout}s")
    header = f"{'instance':<{width}}"
    for k in range(len(sets)):
        header += f"  {'cost' + str(k + 1):>12}"
    if peers:
        header += "".join(f"  {p:>12}" for p in PEERS)
    header += f"  {'best':>12}"
    for k in range(len(sets)):
        header += f"  {'score' + str(k + 1):>6}"
    header += f"  {'flips/s':>10}  verdict"
    print(header)
    failed = 0
    scores = [[] for _ in sets]
    peer_ok = [0 for _ in sets]
    complete_lower = []
    show = lambda v: "-" if v is None else str(v)  # noqa: E731
    for name, _, manifest_best in items:
        runs = results[name]
        row_peers = peers.get(name, {})
        known = [c for c in [manifest_best] + [r["found"] for r in runs] +
                 [row_peers.get(p) for p in PEERS] if c is not None]
        best = min(known) if known else None
        line = f"{name:<{width}}"
        for r in runs:
            line += f"  {show(r['found']):>12}"
        if peers:
            line += "".join(f"  {show(row_peers.get(p)):>12}" for p in PEERS)
        line += f"  {show(best):>12}"
        for k, r in enumerate(runs):
            sc = score_of(best, r["found"])
            if sc is not None:
                scores[k].append(sc)
            line += f"  {'-' if sc is None else f'{sc:.4f}':>6}"
            if peers and name in peers and all(no_worse(r["found"], row_peers[p]) for p in ("nuwls", "satlike")):
                peer_ok[k] += 1
        rate = runs[-1]["rate"]
        line += f"  {show(rate):>10}  " + "; ".join(r["reason"] for r in runs)
        failed += sum(not r["ok"] for r in runs)
        print(line)
        last = runs[-1]["found"]
        complete = row_peers.get("evalmaxsat")
        if complete is not None and (last is None or complete < last):
            complete_lower.append((name, last, complete))
    for k, o in enumerate(sets):
        mean = sum(scores[k]) / len(scores[k]) if scores[k] else 0.0
        solved = sum(results[i[0]][k]["found"] is not None for i in items)
        print(f"[{o}]: mean score {mean:.4f} over {len(scores[k])} instances; "
              f"{solved} of {len(items)} solved", end="")
        if peers:
            print(f"; no worse than nuwls and satlike on {peer_ok[k]} of "
                  f"{sum(i[0] in peers for i in items)}", end="")
        print()
    if peers:
        for name, last, complete in complete_lower:
            gap = "no solution" if last is None else f"{last} against {complete} (+{last - complete})"
            print(f"evalmaxsat lower than [{sets[-1]}] on {name}: {gap}")
    print(f"{failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
