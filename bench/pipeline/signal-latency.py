#!/usr/bin/env python3
"""Time from a termination signal to the end of the process, per stage of a run.

Usage:
  bench/pipeline/signal-latency.py BINARY INSTANCE [--options=SET] [--signal TERM|INT]
                                   [--repeat N] [STAGE ...]

A stage is named by the output line that starts it and a delay after that
line; the signal is sent when the delay has passed, and the time until the
process has ended is measured (wall clock, by the parent). Stages:

  reading      "start maxsat solver" + 0.05 s (the file is still being read)
  cdcl-start   "model has nClauses" + 0.1 s (the CDCL start runs)
  search-setup "glucose found start solution" + 0 s (the start is checked and
               the search built: the first stage with an answer)
  search       "start with objective value" + 1 s
  repair       like search, with -maxstepsperturbtosat 0 -iterLimitGlucose 100000,
               so that the search spends its time in repairs through the CDCL solver
  restoration  "find eliminated vars solution" + 0 s (only on instances with
               eliminated variables)

A stage that has not begun after --limit seconds (default 120) is reported
as not reached and its run killed. For each run it prints the stage, whether the stage was reached while the
process still ran, the latency, the exit status and the s line (or the last
result line). The machine may be shared: repeat and take the largest value.
Example:
  bench/pipeline/signal-latency.py build/anymaxsat \
      /work/shared/bench/large/wmvc-wordgraph-ed1.wcnf.gz --options=-mse --repeat 3
"""

import argparse
import shlex
import signal
import subprocess
import sys
import threading
import time

STAGES = {
    "reading": ("start maxsat solver", 0.05, []),
    "cdcl-start": ("model has nClauses", 0.1, []),
    "search-setup": ("glucose found start solution", 0.0, []),
    "search": ("start with objective value", 1.0, []),
    "repair": ("start with objective value", 1.0, ["-maxstepsperturbtosat", "0", "-iterLimitGlucose", "100000"]),
    "restoration": ("find eliminated vars solution", 0.0, []),
}


def measure(binary, instance, options, stage, number, limit):
    marker, delay, extra = STAGES[stage]
    proc = subprocess.Popen([binary] + options + extra + [instance], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    seen = threading.Event()
    lines = []

    def pump():
        for line in proc.stdout:
            text = line.decode("latin-1")
            lines.append(text[:80])
            if marker in text:
                seen.set()
        seen.set()

    reader = threading.Thread(target=pump)
    reader.start()
    if not seen.wait(limit):
        # The stage never came (a run without eliminated variables has no
        # restoration): the run is killed and reported as not reached.
        proc.kill()
        proc.wait()
        reader.join()
        return False, float("nan"), proc.returncode, "-"
    time.sleep(delay)
    reached = proc.poll() is None and any(marker in l for l in lines)
    sent = time.monotonic()
    if proc.poll() is None:
        proc.send_signal(number)
    proc.wait()
    latency = time.monotonic() - sent
    reader.join()
    results = [l.strip() for l in lines if l.startswith(("s ", "o "))]
    last = next((l for l in reversed(results) if l.startswith("s ")), results[-1] if results else "-")
    return reached, latency, proc.returncode, last


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("instance")
    ap.add_argument("stages", nargs="*", default=["reading", "cdcl-start", "search-setup", "search", "repair",
                                                  "restoration"])
    ap.add_argument("--options", default="-mse")
    ap.add_argument("--signal", default="TERM", choices=["TERM", "INT"])
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--limit", type=float, default=120.0,
                    help="seconds to wait for a stage before the run is killed")
    args = ap.parse_intermixed_args(argv)
    number = signal.SIGTERM if args.signal == "TERM" else signal.SIGINT
    print("stage\treached\tlatency_s\tstatus\tanswer")
    for stage in args.stages:
        for _ in range(args.repeat):
            reached, latency, status, last = measure(args.binary, args.instance,
                                                     shlex.split(args.options), stage, number, args.limit)
            print(f"{stage}\t{'yes' if reached else 'no'}\t{latency:.3f}\t{status}\t{last}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
