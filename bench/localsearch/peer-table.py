#!/usr/bin/env python3
"""Costs of two builds side by side, against the local-search peers' costs.

Usage:
  python3 bench/localsearch/peer-table.py --before BINARY --after BINARY
      [--options "SET"]... [--timeout S | --maxit N] [--seeds 1,2,3]
      [--peer-costs FILE] [-j 2] PATH...

PATH is an instance file or a folder; a folder with a MANIFEST.tsv runs
every instance it lists (the old-format copy NAME.old.wcnf.gz of one in a
newer format), any other folder every *.wcnf* file in it. Every option set
(default "-search 1 -satimprove") runs on every instance with every seed,
once with each build; the two runs of a pair start together, so that both
see the same load (-j 2 runs one pair at a time). With --maxit the runs are
flip-limited and deterministic; otherwise each gets -timeout S (default 10).

Every result is checked by tools/check-result against the instance. The
table lists per instance and option set the peers' costs at S seconds
(columns nuwls and nosat of the peer table, "-" without a row), the costs of
each build per seed and their mean, and which build is lower in the mean;
the summary counts the instances where the after build's mean is higher.
Exit status 1 when a run failed its check.

Example:
  python3 bench/localsearch/peer-table.py --before /work/base-main/build/anymaxsat \\
      --after build/anymaxsat --options "-search 1 -satimprove" \\
      --options "-search 1 -weighting 0" --timeout 10 --seeds 1,2 \\
      --peer-costs /work/shared/bench/peer-costs.tsv \\
      /work/shared/bench/instances/rbac_role-smallcomp-multiple-0.8-6.old.wcnf.gz
"""

import argparse
import csv
import os
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import solverrun  # noqa: E402
from benchdata import manifest_rows  # noqa: E402
import wcnfformat  # noqa: E402

PEERS = ("nuwls", "nosat")


def instances_of(path):
    """List of (name, file)."""
    if os.path.isfile(path):
        name = os.path.basename(path)
        for suffix in (".gz", ".wcnf", ".old"):
            name = name[:-len(suffix)] if name.endswith(suffix) else name
        return [(name, path)]
    manifest = manifest_rows(path)
    if manifest is None:
        return [(n.split(".wcnf")[0], os.path.join(path, n))
                for n in sorted(os.listdir(path)) if ".wcnf" in n]
    rows = []
    for row in manifest:
        file = row["file"] if row["format"] == "old" else row["name"] + ".old.wcnf.gz"
        rows.append((row["name"], os.path.join(path, file)))
    return rows


def peer_costs(path, seconds):
    table = {}
    if path is None or seconds is None:
        return table
    with open(path, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if int(row["secs"]) == seconds:
                table[row["instance"]] = {p: row.get(p, "-").strip() or "-" for p in PEERS}
    return table


def run_one(binary, options, path, seed, args):
    options = solverrun.split_options(options) + ["-seed", str(seed)]
    if args.maxit is not None:
        options += ["-maxit", str(args.maxit)]
        cap = 3600
    else:
        options, seconds = solverrun.with_timeout(options, args.timeout)
        cap = seconds + 30
    with tempfile.TemporaryDirectory(prefix="peer-table-") as work:
        run = solverrun.run_solver(binary, options, path, cap, cwd=work)
    try:
        verdict = solverrun.judge(wcnfformat.read_instance(path), run)
    except (OSError, wcnfformat.FormatError) as e:
        verdict = solverrun.Verdict(False, f"instance unreadable: {e}")
    return verdict


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--options", action="append")
    ap.add_argument("--timeout", type=int, default=10)
    ap.add_argument("--maxit", type=int)
    ap.add_argument("--seeds", default="1")
    ap.add_argument("--peer-costs")
    ap.add_argument("-j", "--jobs", type=int, default=2)
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args(argv)
    sets = args.options or ["-search 1 -satimprove"]
    seeds = [int(s) for s in args.seeds.split(",")]
    items = [i for p in args.paths for i in instances_of(p)]
    peers = peer_costs(args.peer_costs, None if args.maxit is not None else args.timeout)
    builds = [os.path.abspath(args.before), os.path.abspath(args.after)]
    tasks = [(name, path, o, s, b) for name, path in items for o in sets for s in seeds for b in builds]
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        verdicts = list(pool.map(lambda t: run_one(t[4], t[2], t[1], t[3], args), tasks))
    results = {}
    for (name, _, o, s, b), v in zip(tasks, verdicts):
        results.setdefault((name, o), {}).setdefault(b, []).append(v)

    limit = f"-maxit {args.maxit}" if args.maxit is not None else f"-timeout {args.timeout}"
    print(f"before {builds[0]}\nafter  {builds[1]}\nlimit {limit}, seeds {args.seeds}")
    width = max(len(n) for n, _ in items)
    print(f"{'instance':<{width}}  {'options':<28}  {'nuwls':>9}  {'nosat':>9}  "
          f"{'before (mean)':>14}  {'after (mean)':>14}  per seed before / after")
    failed = 0
    higher = []
    show = lambda v: "-" if v is None else f"{v:.1f}".rstrip("0").rstrip(".")  # noqa: E731
    for name, _ in items:
        for o in sets:
            row = results[(name, o)]
            means = []
            per_seed = []
            for b in builds:
                costs = [v.cost for v in row[b]]
                failed += sum(not v.ok for v in row[b])
                solved = [c for c in costs if c is not None]
                means.append(sum(solved) / len(solved) if len(solved) == len(costs) else None)
                per_seed.append(" ".join("-" if c is None else str(c) for c in costs))
            p = peers.get(name, {})
            print(f"{name:<{width}}  {o:<28}  {p.get('nuwls', '-'):>9}  {p.get('nosat', '-'):>9}  "
                  f"{show(means[0]):>14}  {show(means[1]):>14}  {per_seed[0]} / {per_seed[1]}")
            if means[1] is None and means[0] is not None or (
                    None not in means and means[1] > means[0]):
                higher.append((name, o))
    print(f"after's mean higher on {len(higher)} of {len(items) * len(sets)}"
          + "".join(f"\n  {n} [{o}]" for n, o in higher))
    for (name, o), row in results.items():
        for b, vs in row.items():
            for seed, v in zip(seeds, vs):
                if not v.ok:
                    print(f"FAILED {name} [{o}] seed {seed} {b}: {v.reason}")
    print(f"{failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
