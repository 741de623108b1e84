#!/usr/bin/env python3
"""The time-limit and memory benchmark: one run per instance and limit.

For every instance file (*.wcnf, *.wcnf.gz, .xz, .bz2; directories are
searched for them, *.old.wcnf.gz variants skipped as in the other
benchmarks) and every limit T it runs BINARY -timeout T [OPTIONS] INSTANCE
and prints one row:

  wall     wall time of the run in seconds (fork to exit)
  ok       "yes" when the run ended by T + 1 s
  stage    the stage that was running when T seconds had passed: read,
           cdcl-start, search, restore, output, or "done" when the run had
           already ended; taken from the run's log lines, time-stamped here
           as they arrive
  rss      peak resident set size in MiB, as GNU time (/usr/bin/time) reports
           it: the solver runs under that small program, so that no part of
           this script's own memory counts as the solver's
  input    decompressed size of the instance in MiB
  ratio    rss / input (both in MiB)
  result   the verdict of tools/check-result ("ok: cost C", "FAIL: ...",
           or "ok: no solution" for a run that found no assignment
           satisfying the hard clauses within the limit and printed the
           lines for that case, no o and no v line)

Usage: limit-bench.py [--limits 10,60] [--jobs 3] [--options "..."]
                      BINARY PATH...
At most --jobs runs at a time (default 3: the machine may be shared).
Exit status 1 when a run was late or its result was rejected.
"""

import argparse
import concurrent.futures
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from satstart import decompressed_size  # noqa: E402

CHECKER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools", "check-result")

# Log messages that begin a stage, in run order.
STAGE_MARKS = [
    ("model has nClauses", "cdcl-start"),
    ("start with objective value", "search"),
    ("sr_clique_gap", "restore"),
    ("final_clique_gap", "output"),
    ("finished solver", "output"),
]


def instance_files(paths):
    files = []
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if not any(name.endswith(e) for e in (".wcnf", ".wcnf.gz", ".wcnf.xz", ".wcnf.bz2")):
                    continue
                if not name.endswith(".old.wcnf.gz") and os.path.exists(
                        os.path.join(path, name.replace(".wcnf.gz", ".old.wcnf.gz"))):
                    continue
                files.append(os.path.join(path, name))
        else:
            files.append(path)
    return files


def stage_of(message, current):
    for mark, stage in STAGE_MARKS:
        if mark in message:
            return stage
    return current


def run_one(binary, options, limit, instance):
    rss_file = tempfile.NamedTemporaryFile("r", suffix=".rss")
    command = ["/usr/bin/time", "-f", "%M", "-o", rss_file.name,
               binary, "-timeout", str(limit)] + options + [instance]
    read_end, write_end = os.pipe()
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.monotonic()
    pid = os.posix_spawn(command[0], command, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, write_end, 1),
                                       (os.POSIX_SPAWN_DUP2, devnull, 2),
                                       (os.POSIX_SPAWN_CLOSE, read_end)])
    os.close(write_end)
    os.close(devnull)
    output = os.fdopen(read_end, "rb")
    stage = "read"
    stage_at_limit = None
    lines = []
    # A watchdog, so that a run that ignores its limit cannot hang the bench.
    killer = threading.Timer(limit + 60, lambda: os.kill(pid, signal.SIGKILL))
    killer.start()
    for raw in output:
        now = time.monotonic() - start
        if stage_at_limit is None and now >= limit:
            stage_at_limit = stage
        lines.append(raw)
        if raw.startswith(b"c "):
            stage = stage_of(raw.decode("latin-1"), stage)
    output.close()
    _, status = os.waitpid(pid, 0)
    wall = time.monotonic() - start
    killer.cancel()
    if stage_at_limit is None:
        stage_at_limit = stage if wall >= limit else "done"
    with tempfile.NamedTemporaryFile("wb", suffix=".out", delete=False) as out:
        out.write(b"".join(lines))
        output_path = out.name
    check = subprocess.run([CHECKER, "--allow-no-solution", instance, output_path],
                           capture_output=True, text=True)
    os.unlink(output_path)
    verdict = (check.stdout.strip() or check.stderr.strip()).splitlines()
    verdict = verdict[-1] if verdict else "no verdict"
    if os.waitstatus_to_exitcode(status) != 0:
        verdict = f"exit {os.waitstatus_to_exitcode(status)}; {verdict}"
    rss_lines = [l for l in open(rss_file.name).read().split() if l.isdigit()]
    rss_file.close()
    rss = int(rss_lines[-1]) / 1024.0 if rss_lines else float("nan")
    return wall, stage_at_limit, rss, verdict, check.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--limits", default="10,60")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--options", default="")
    parser.add_argument("binary")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    limits = [int(x) for x in args.limits.split(",")]
    options = shlex.split(args.options)
    files = instance_files(args.paths)
    sizes = {f: decompressed_size(f) / 1048576.0 for f in files}

    print(f"{'instance':<60} {'T':>3} {'wall':>7} {'ok':>3} {'stage':<10} {'rss':>8} "
          f"{'input':>8} {'ratio':>6}  result", flush=True)
    failures = 0
    lock = threading.Lock()

    def task(instance, limit):
        nonlocal failures
        wall, stage, rss, verdict, accepted = run_one(args.binary, options, limit, instance)
        late = wall > limit + 1
        with lock:
            if late or not accepted:
                failures += 1
            name = os.path.basename(instance)[:60]
            print(f"{name:<60} {limit:>3} {wall:7.2f} {'no' if late else 'yes':>3} {stage:<10} "
                  f"{rss:8.1f} {sizes[instance]:8.2f} {rss / max(sizes[instance], 1e-9):6.1f}  "
                  f"{verdict}", flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(task, f, t) for t in limits for f in files]
        for future in futures:
            future.result()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
