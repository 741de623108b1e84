#!/usr/bin/env python3
"""Flips per second and peak memory of the weighting search (-search 1).

Usage:
  python3 bench/localsearch/weighting-speed.py [--binary build/anymaxsat]
      [--options "SET"] [--timeout SEC] [-j JOBS] DIR...

Runs the whole program with -search 1, the option set and -timeout SEC on
every instance file of each DIR (an old-format copy NAME.old.wcnf.gz is taken
in place of the file it copies), one process per instance, and prints per
instance the search's flips per second (from its statistics line "weighting
search: N flips in S s (R per second)"), the process's peak resident memory
(maximum RSS of the whole run, reading and CDCL start included, measured by
/usr/bin/time), the cost and
the verdict of tools/check-result on the output.

Example:
  python3 bench/localsearch/weighting-speed.py --timeout 10 -j 3 \\
      /work/shared/bench/instances /work/shared/bench/large
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import solverrun  # noqa: E402
import wcnfformat  # noqa: E402

RATE = re.compile(r"weighting search: (\d+) flips in ([0-9.]+) s \((\d+) per second\)")


def files_of(directory):
    names = sorted(n for n in os.listdir(directory) if n.endswith(".wcnf.gz"))
    chosen = []
    for n in names:
        if not n.endswith(".old.wcnf.gz") and n[:-len(".wcnf.gz")] + ".old.wcnf.gz" in names:
            continue
        chosen.append(os.path.join(directory, n))
    return chosen


def run_one(path, cfg):
    command = [cfg["binary"], "-search", "1"] + solverrun.split_options(cfg["options"]) + \
        ["-timeout", str(cfg["timeout"]), path]
    with tempfile.TemporaryDirectory(prefix="wspeed-") as work:
        out_path = os.path.join(work, "out.txt")
        rss_path = os.path.join(work, "rss.txt")
        # The peak RSS through /usr/bin/time: the usage that wait4 gives for
        # a child forked from this interpreter counts the interpreter's own
        # pages from before the exec.
        with open(out_path, "wb") as out_file:
            status = subprocess.call(["/usr/bin/time", "-o", rss_path, "-f", "%M"] + command,
                                     stdout=out_file, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL, cwd=work)
        with open(out_path, "rb") as f:
            out = f.read().decode("latin-1")
        with open(rss_path) as f:
            rss_kib = int(f.read().split()[-1])
    run = solverrun.Run(command, status, out, "", False)
    try:
        verdict = solverrun.judge(wcnfformat.read_instance(path), run)
    except (OSError, wcnfformat.FormatError) as e:
        verdict = solverrun.Verdict(False, f"instance unreadable: {e}")
    rate = RATE.search(out)
    return dict(name=os.path.basename(path), rate=int(rate.group(3)) if rate else None,
                flips=int(rate.group(1)) if rate else None,
                seconds=float(rate.group(2)) if rate else None,
                rss=rss_kib / 1024.0, verdict=verdict)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=solverrun.DEFAULT_BINARY)
    ap.add_argument("--options", default="")
    ap.add_argument("--timeout", type=int, default=10)
    ap.add_argument("-j", "--jobs", type=int, default=1)
    ap.add_argument("dirs", nargs="+")
    args = ap.parse_args(argv)
    files = [f for d in args.dirs for f in files_of(d)]
    cfg = dict(binary=os.path.abspath(args.binary), options=args.options, timeout=args.timeout)
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda f: run_one(f, cfg), files))
    width = max(len(r["name"]) for r in results)
    print(f"-search 1 {args.options} -timeout {args.timeout}")
    print(f"{'instance':<{width}}  {'flips':>12}  {'search s':>8}  {'flips/s':>10}  "
          f"{'peak MiB':>9}  verdict")
    failed = 0
    for r in results:
        show = lambda v: "-" if v is None else str(v)  # noqa: E731
        failed += not r["verdict"].ok
        print(f"{r['name']:<{width}}  {show(r['flips']):>12}  {show(r['seconds']):>8}  "
              f"{show(r['rate']):>10}  {r['rss']:>9.1f}  {r['verdict'].reason}")
    print(f"{failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
