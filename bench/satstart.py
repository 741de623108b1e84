#!/usr/bin/env python3
"""Time and memory of the SAT-based start (the default -calcinitsol 3).

Usage:
  python3 bench/satstart.py [--build build] [--timeout SEC] [-j JOBS]
                            [--rss] DIR_OR_FILE...

For every instance (every *.wcnf* file of a directory, or the files named)
runs build/bench/pipeline/satstart_bench with the time limit and prints the
seconds spent reading and in the start: loading the hard clauses into the
CDCL solver, simplification (top-level simplification and variable
elimination), the solve and the rest of the stage (the rebuild of the
working instance), the stage's total as a share of the time limit and
whether it stays within one sixth of it.

With --rss it also runs the solver itself (build/anymaxsat, default
options, -timeout SEC) on each instance and reports its peak resident set
size against the decompressed size of the instance file.
"""

import argparse
import bz2
import gzip
import lzma
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def instances(paths):
    found = []
    for path in paths:
        if os.path.isdir(path):
            found += sorted(os.path.join(path, n) for n in os.listdir(path) if ".wcnf" in n)
        else:
            found.append(path)
    return found


def decompressed_size(path):
    opener = {".gz": gzip.open, ".xz": lzma.open, ".bz2": bz2.open}.get(os.path.splitext(path)[1], open)
    size = 0
    with opener(path, "rb") as f:
        while True:
            block = f.read(1 << 20)
            if not block:
                return size
            size += len(block)


def stage_times(build, path, timeout):
    done = subprocess.run([os.path.join(build, "bench/pipeline/satstart_bench"), path, str(timeout)],
                          capture_output=True, text=True, errors="replace")
    for line in done.stdout.splitlines():
        if line.startswith("satstart\t"):
            fields = line.split("\t")
            read, load, simplify, solve, stage, rest = (float(x) for x in fields[2:8])
            return dict(read=read, load=load, simplify=simplify, solve=solve, stage=stage,
                        rest=rest if rest > 0 else 0.0, answer=fields[8], eliminated=int(fields[9]))
    return None


def peak_rss(build, path, timeout):
    """Peak resident set size in bytes of one default run."""
    process = subprocess.Popen([os.path.join(build, "anymaxsat"), "-timeout", str(timeout), path],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    return usage.ru_maxrss * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--build", default="build")
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("-j", "--jobs", type=int, default=1)
    parser.add_argument("--rss", action="store_true")
    args = parser.parse_args()

    files = instances(args.paths)

    def measure(path):
        row = stage_times(args.build, path, args.timeout)
        if row is not None and args.rss:
            row["rss"] = peak_rss(args.build, path, args.timeout)
            row["size"] = decompressed_size(path)
        return path, row

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(measure, files))

    header = "instance\tread\tload\tsimplify\tsolve\trest\tstage\tshare\t<=1/6\tanswer\teliminated"
    if args.rss:
        header += "\tpeakRSS_MB\tsize_MB\tRSS/size"
    print(header)
    over = 0
    for path, row in results:
        name = os.path.basename(path)
        if row is None:
            print(f"{name}\tfailed")
            over += 1
            continue
        share = row["stage"] / args.timeout
        within = share <= 1 / 6
        over += 0 if within else 1
        line = (f"{name}\t{row['read']:.3f}\t{row['load']:.3f}\t{row['simplify']:.3f}\t{row['solve']:.3f}\t"
                f"{row['rest']:.3f}\t{row['stage']:.3f}\t{share:.4f}\t{'yes' if within else 'NO'}\t"
                f"{row['answer']}\t{row['eliminated']}")
        if args.rss:
            line += (f"\t{row['rss'] / 1e6:.1f}\t{row['size'] / 1e6:.1f}\t"
                     f"{row['rss'] / max(row['size'], 1):.2f}")
        print(line)
    print(f"instances: {len(results)}, stage above one sixth of the limit: {over}")


if __name__ == "__main__":
    sys.exit(main())
