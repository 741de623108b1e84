#!/usr/bin/env python3
"""Lower bounds and optimality proofs of the core-guided phase.

Usage:
  python3 bench/satsearch/cores-bench.py DIR --peer-costs FILE
      [--binary build/anymaxsat] [--limit SEC] [-j JOBS] [--only SUBSTRING]
      [--kill-grace SEC] [--csv OUT.csv] [--vs OTHER_BINARY]

Runs every instance that DIR/MANIFEST.tsv lists (its columns name and file;
where only the copy in the older format, NAME.old.wcnf.gz, exists, that one)
side by side with two option sets at -timeout SEC:

  cores:    -mse -search 1 -satimprove -cores
  baseline: -mse -search 1 -satimprove

With --vs, the cores set runs with OTHER_BINARY too, in the same run, and
the table adds its proof, cost and lower bound ("vs" columns) to compare two
builds on the same load.

Every result is checked with tools/check-result (with --status). The peer
table (columns instance, secs, best_peer, ... , evalmaxsat_proved) gives the
best known cost of each instance (the lowest number in any of its cost
columns, at any limit) and whether the complete peer ended with a proof at
this limit. A logged lower bound ("lower bound N") above the best known
cost, or above the run's own cost, is a wrong result.

The table shows per instance: the proof (status 30) of both sets and the
peer's, the cost of both, the last lower bound of the cores set, its gap
(cost - LB) / cost, and the time of the proof (the wall time of a run that
ended with status 30). Then a summary line. Exit status 1 when any result
was rejected, a run failed, or a lower bound was wrong.
"""

import argparse
import concurrent.futures
import csv
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
CHECKER = os.path.join(ROOT, "tools", "check-result")
sys.path.insert(0, os.path.join(ROOT, "tools"))
from benchdata import manifest_rows  # noqa: E402
SETS = {
    "cores": ["-mse", "-search", "1", "-satimprove", "-cores"],
    "baseline": ["-mse", "-search", "1", "-satimprove"],
}
BOUND = re.compile(r"^c .*\blower bound (\d+)$")


def read_manifest(folder):
    rows = manifest_rows(folder)
    if rows is None:
        sys.exit(f"{folder} has no MANIFEST.tsv")
    return [(row["name"], os.path.join(folder, row["file"])) for row in rows]


def existing_copy(path):
    """The listed file, or its copy in the older format (NAME.old.wcnf.gz)
    where the data folder holds only that one."""
    if os.path.exists(path):
        return path
    for suffix in (".wcnf.gz", ".wcnf"):
        if path.endswith(suffix):
            old = path[: -len(suffix)] + ".old" + suffix
            if os.path.exists(old):
                return old
    return path


def read_peers(path, limit):
    """name -> (best known cost or None, peer proved at this limit)."""
    best, proved = {}, {}
    with open(path) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            name = row["instance"]
            for key, value in row.items():
                if key in ("instance", "secs", "evalmaxsat_proved") or value is None:
                    continue
                if value.strip().isdigit():
                    cost = int(value)
                    best[name] = cost if best.get(name) is None else min(best[name], cost)
            if row.get("secs") == str(limit):
                proved[name] = row.get("evalmaxsat_proved", "").strip() == "yes"
    return {n: (best.get(n), proved.get(n, False)) for n in set(best) | set(proved)}


def run_one(binary, options, path, limit, grace):
    with tempfile.NamedTemporaryFile("w+", suffix=".out", delete=False) as out:
        start = time.monotonic()
        try:
            proc = subprocess.run([binary] + options + ["-timeout", str(limit), path], stdout=out,
                                  stderr=subprocess.DEVNULL, timeout=limit + grace)
            status = proc.returncode
        except subprocess.TimeoutExpired:
            status = None
        wall = time.monotonic() - start
        output_path = out.name
    with open(output_path) as f:
        text = f.read()
    verdict = "killed"
    if status == 0 and "s UNKNOWN" in text.splitlines():
        verdict = "ok"  # nothing feasible found within the limit
    elif status is not None:
        check = subprocess.run([sys.executable, CHECKER, path, output_path, "--status", str(status)],
                               capture_output=True, text=True)
        verdict = "ok" if check.returncode == 0 else "REJECTED " + (check.stdout + check.stderr).strip()
    os.unlink(output_path)
    costs = [int(line[2:]) for line in text.splitlines() if re.fullmatch(r"o \d+", line)]
    bounds = [int(m.group(1)) for m in map(BOUND.match, text.splitlines()) if m]
    return dict(status=status, wall=wall, verdict=verdict, cost=costs[-1] if costs else None,
                bounds=bounds)


def last_bound(result):
    """The last logged lower bound of a run, its cost when it ended with a proof."""
    if result["status"] == 30 and result["cost"] is not None:
        return result["cost"]
    return result["bounds"][-1] if result["bounds"] else None


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir")
    ap.add_argument("--peer-costs", required=True)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "anymaxsat"))
    ap.add_argument("--limit", type=int, default=10)
    ap.add_argument("-j", "--jobs", type=int, default=2)
    ap.add_argument("--kill-grace", type=int, default=10)
    ap.add_argument("--only", default="")
    ap.add_argument("--csv")
    ap.add_argument("--vs", help="a second binary whose cores set runs beside")
    args = ap.parse_args(argv)

    listed = [(n, existing_copy(p)) for n, p in read_manifest(args.dir) if args.only in n]
    instances = [(n, p) for n, p in listed if os.path.exists(p)]
    for n, p in listed:
        if not os.path.exists(p):
            print(f"skipped (file missing): {n}")
    peers = read_peers(args.peer_costs, args.limit)
    runs = [(s, args.binary, SETS[s]) for s in SETS]
    if args.vs:
        runs.append(("vs", args.vs, SETS["cores"]))
    tasks = [(n, p, label, binary, options) for n, p in instances for label, binary, options in runs]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run_one, binary, options, p, args.limit, args.kill_grace): (n, label)
                   for n, p, label, binary, options in tasks}
        for future in concurrent.futures.as_completed(futures):
            results[futures[future]] = future.result()

    failures = []
    rows = []
    header = ("instance", "proof", "base proof", "peer proof", "cost", "base cost", "LB", "gap", "proof s")
    if args.vs:
        header += ("vs proof", "vs cost", "vs LB")
    for name, _ in instances:
        ours, base = results[(name, "cores")], results[(name, "baseline")]
        other = results.get((name, "vs"))
        best, peer_proved = peers.get(name, (None, False))
        checked = [("cores", ours), ("baseline", base)] + ([("vs", other)] if other else [])
        for label, r in checked:
            if r["verdict"] != "ok":
                failures.append(f"{name} [{label}]: {r['verdict']}")
        known = [c for c in [best] + [r["cost"] for _, r in checked] if c is not None]
        for label, r in checked:
            for bound in r["bounds"]:
                if known and bound > min(known):
                    failures.append(f"{name} [{label}]: lower bound {bound} above the best known cost {min(known)}")
                    break
        lb = last_bound(ours)
        gap = "-"
        if lb is not None and ours["cost"] is not None:
            gap = "0" if ours["cost"] == 0 else f"{(ours['cost'] - lb) / ours['cost']:.4f}"
        rows.append(dict(instance=name, proof="yes" if ours["status"] == 30 else "no",
                         base_proof="yes" if base["status"] == 30 else "no",
                         peer_proof="yes" if peer_proved else "no",
                         cost="-" if ours["cost"] is None else ours["cost"],
                         base_cost="-" if base["cost"] is None else base["cost"],
                         lb="-" if lb is None else lb, gap=gap,
                         proof_time=f"{ours['wall']:.2f}" if ours["status"] == 30 else "-"))
        if other:
            other_lb = last_bound(other)
            rows[-1].update(vs_proof="yes" if other["status"] == 30 else "no",
                            vs_cost="-" if other["cost"] is None else other["cost"],
                            vs_lb="-" if other_lb is None else other_lb)

    widths = [max(len(header[0]), max((len(r["instance"]) for r in rows), default=0))] + [10] * (len(header) - 1)
    print("  ".join(h.ljust(w) for h, w in zip(header, widths)))
    for r in rows:
        print("  ".join(str(v).ljust(w) for v, w in zip(r.values(), widths)))
    proofs = sum(r["proof"] == "yes" for r in rows)
    base_proofs = sum(r["base_proof"] == "yes" for r in rows)
    peer_proofs = sum(r["peer_proof"] == "yes" for r in rows)
    missed = [r["instance"] for r in rows if r["peer_proof"] == "yes" and r["proof"] == "no"]
    worse = [r["instance"] for r in rows if isinstance(r["cost"], int) and isinstance(r["base_cost"], int)
             and r["cost"] > r["base_cost"]]
    print(f"limit {args.limit} s: proofs {proofs} with -cores, {base_proofs} without, {peer_proofs} by the "
          f"complete peer; peer proofs missed: {len(missed)}; cost above the baseline: {len(worse)}")
    for name in missed:
        print(f"  peer proof missed: {name}")
    for name in worse:
        print(f"  cost above the baseline: {name}")
    if args.vs:
        vs_proofs = sum(r["vs_proof"] == "yes" for r in rows)
        vs_worse = [r["instance"] for r in rows if isinstance(r["vs_cost"], int) and isinstance(r["base_cost"], int)
                    and r["vs_cost"] > r["base_cost"]]
        print(f"  --vs {args.vs}: proofs {vs_proofs}; cost above the baseline: {len(vs_worse)}")
        for name in vs_worse:
            print(f"    vs cost above the baseline: {name}")
    if args.csv:
        with open(args.csv, "w", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=list(rows[0].keys()) if rows else ["instance"])
            writer.writeheader()
            writer.writerows(rows)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
