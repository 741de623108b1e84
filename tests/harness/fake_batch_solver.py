#!/usr/bin/env python3
"""A stand-in solver for the batch tool's tests. Called like the real solver
(options, then the instance file), it prints the brute-force optimum: in the
single-result form (one o line, a v line of signed literals, exit 0), or with
-mse among the options in the streamed form (falling o lines FAKE_STEP seconds
apart, an s line, a v line of 0/1 characters, exit 30).

Environment:
  FAKE_SLEEP      seconds to wait before the result (default 0)
  FAKE_STEP       seconds between the streamed o lines (default 0.2)
  FAKE_FAULT      a fault, on instances whose path holds FAKE_FAULT_ON (all
                  when FAKE_FAULT_ON is unset):
                    bad-v     the v line of the complement of the optimum
                    rising    (-mse) a higher o line after a lower one
                    bad-exit  (-mse) exit status 10 with 's OPTIMUM FOUND'
                    crash     exit status 3 after the first lines
                    hang      never ends on its own
  FAKE_ALLOCATE_MB  megabytes to allocate and touch before the result
  FAKE_RUN_LOG    a file that gets "start PATH" and "end PATH" per run
"""

import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import bruteforce  # noqa: E402
import wcnfformat  # noqa: E402


def log(event, path):
    log_path = os.environ.get("FAKE_RUN_LOG")
    if log_path:
        with open(log_path, "a") as f:
            f.write(f"{event} {path}\n")


def main():
    path = sys.argv[-1]
    mse = "-mse" in sys.argv[1:-1]
    on = os.environ.get("FAKE_FAULT_ON")
    fault = os.environ.get("FAKE_FAULT", "") if on is None or on in path else ""
    log("start", path)
    print("c 00:00:00 start maxsat solver", flush=True)
    inst = wcnfformat.read_instance(path)
    cost, assignment = bruteforce.solve(inst)
    if fault == "crash":
        return 3
    if fault == "hang":
        while True:
            time.sleep(1)
    ballast = bytearray(int(os.environ.get("FAKE_ALLOCATE_MB", "0")) << 20)
    for i in range(0, len(ballast), 4096):
        ballast[i] = 1
    time.sleep(float(os.environ.get("FAKE_SLEEP", "0")))
    top_var = inst.max_used_variable()
    if cost is not None and fault == "bad-v":
        assignment = {v: not b for v, b in assignment.items()}
    if not mse:
        if cost is not None:
            print("c 00:00:00 new best (it=0 ~t=0) of value:9 gap=9", flush=True)
        sys.stdout.write(bruteforce.result_text(inst, cost, assignment))
        log("end", path)
        return 0
    if cost is None:
        print("s UNSATISFIABLE", flush=True)
        log("end", path)
        return 20
    step = float(os.environ.get("FAKE_STEP", "0.2"))
    costs = [cost + 3, cost + 1, cost]
    if fault == "rising":
        costs = [cost + 1, cost + 2, cost]
    for i, c in enumerate(costs):
        if i:
            time.sleep(step)
        print(f"o {c}", flush=True)
    print("s OPTIMUM FOUND")
    print("v " + "".join("1" if assignment.get(v, False) else "0" for v in range(1, top_var + 1)))
    log("end", path)
    return 10 if fault == "bad-exit" else 30


if __name__ == "__main__":
    sys.exit(main())
