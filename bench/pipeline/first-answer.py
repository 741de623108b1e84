#!/usr/bin/env python3
"""Time to the first answer of a run without a time limit.

The MaxSAT Evaluation gives no -timeout: it sends SIGTERM at its limit and
takes the last answer printed. For every instance file (directories are
searched as in limit-bench.py) this runs BINARY -mse OPTIONS INSTANCE without
-timeout, time-stamps every output line as it arrives, sends SIGTERM at
--signal-at seconds and prints one row:

  read     when the reader's "model has nClauses" line arrived (the file is read)
  first_o  when the first "o" line arrived ("-" for none)
  after    first_o - read: the target is at most 2 s
  last_o   the cost of the last "o" line
  exit     seconds from the signal to the end of the process
  result   the verdict of tools/check-result --status on the whole output

Usage: first-answer.py [--options "-search 1 -satimprove"] [--signal-at 5]
                       [--jobs 2] BINARY PATH...
At most --jobs runs at a time (default 2: large instances take GBs). Exit
status 1 when a run printed no "o" line, answered late (more than 2 s after
reading) or its result was rejected.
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
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "timelimit"))
from importlib import import_module  # noqa: E402

instance_files = import_module("limit-bench").instance_files  # noqa: E402

CHECKER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tools", "check-result")
TARGET_SECONDS = 2.0


def run_one(binary, options, signal_at, instance):
    command = [binary, "-mse"] + options + [instance]
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    signalled = [None]

    def send():
        signalled[0] = time.monotonic() - start
        try:
            process.send_signal(signal.SIGTERM)
        except ProcessLookupError:
            pass

    timer = threading.Timer(signal_at, send)
    timer.start()
    # A run that ignores the signal is killed, so that the bench cannot hang.
    killer = threading.Timer(signal_at + 30, process.kill)
    killer.start()
    read_at = first_o = None
    last_o = "-"
    lines = []
    for raw in process.stdout:
        now = time.monotonic() - start
        lines.append(raw)
        if read_at is None and raw.startswith(b"c ") and b"model has nClauses" in raw:
            read_at = now
        if raw.startswith(b"o "):
            if first_o is None:
                first_o = now
            last_o = raw.split()[1].decode()
    status = process.wait()
    end = time.monotonic() - start
    timer.cancel()
    killer.cancel()
    with tempfile.NamedTemporaryFile("wb", suffix=".out", delete=False) as out:
        out.write(b"".join(lines))
        path = out.name
    check = subprocess.run([CHECKER, "--status", str(status), instance, path], capture_output=True, text=True)
    os.unlink(path)
    verdict = (check.stdout.strip() or check.stderr.strip()).splitlines()
    verdict = verdict[-1] if verdict else "no verdict"
    exit_after = end - signalled[0] if signalled[0] is not None else 0.0
    return read_at, first_o, last_o, exit_after, verdict, check.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--options", default="-search 1 -satimprove")
    parser.add_argument("--signal-at", type=float, default=5.0)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("binary")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    options = shlex.split(args.options)
    files = instance_files(args.paths)
    print(f"{'instance':<60} {'read':>6} {'first_o':>7} {'after':>6} {'last_o':>12} {'exit':>5}  result",
          flush=True)
    failures = 0
    lock = threading.Lock()

    def task(instance):
        nonlocal failures
        read_at, first_o, last_o, exit_after, verdict, accepted = run_one(
            args.binary, options, args.signal_at, instance)
        after = None if first_o is None or read_at is None else first_o - read_at
        late = after is None or after > TARGET_SECONDS
        with lock:
            if late or not accepted:
                failures += 1
            name = os.path.basename(instance)[:60]
            show = lambda x: "-" if x is None else f"{x:.2f}"  # noqa: E731
            print(f"{name:<60} {show(read_at):>6} {show(first_o):>7} {show(after):>6} {last_o:>12} "
                  f"{exit_after:5.2f}  {verdict}", flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for future in [pool.submit(task, f) for f in files]:
            future.result()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
