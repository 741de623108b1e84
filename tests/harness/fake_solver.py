#!/usr/bin/env python3
"""A stand-in solver with known behaviour, to test that the harness tools
notice every kind of faulty run. Called like the real solver (options, then
the instance file); the behaviour comes from the environment variable
FAKE_SOLVER_MODE:

  exact       the brute-force optimum in the solver's output form
  wrong-cost  the optimum's assignment with its cost plus one
  falsify     an assignment that falsifies a hard clause, with its cost
  bounded     the exact result after a log line "lower bound OPTIMUM"
  high-bound  the exact result after a log line "lower bound OPTIMUM+1"
  silent      prints comment lines only, exit status 0
  crash       exit status 3
  hang        never ends on its own
  patient     prints a log line, then waits for SIGTERM and answers it with
              the exact result and exit status 0
"""

import os
import signal
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import bruteforce  # noqa: E402
import wcnfformat  # noqa: E402


def main():
    mode = os.environ.get("FAKE_SOLVER_MODE", "exact")
    inst = wcnfformat.read_instance(sys.argv[-1])
    print("c 00:00:00 start maxsat solver", flush=True)
    if mode == "crash":
        return 3
    if mode == "hang":
        while True:
            time.sleep(1)
    cost, assignment = bruteforce.solve(inst)
    result = bruteforce.result_text(inst, cost, assignment)
    if mode == "patient":
        def answer(signum, frame):
            print("c 00:00:01 plan exit srsolver", flush=True)
            sys.stdout.write(result)
            sys.stdout.flush()
            os._exit(0)
        signal.signal(signal.SIGTERM, answer)
        while True:
            time.sleep(1)
    if mode == "silent" or cost is None:
        return 0
    if mode in ("bounded", "high-bound"):
        bound = cost + (1 if mode == "high-bound" else 0)
        print(f"c 00:00:00 cores: lower bound {bound}", flush=True)
    if mode == "wrong-cost":
        result = result.replace(f"o {cost}\n", f"o {cost + 1}\n")
    if mode == "falsify":
        hard = inst.hard_clauses()
        if hard and hard[0].literals:
            flipped = dict(assignment)
            for lit in hard[0].literals:
                flipped[abs(lit)] = lit < 0
            if not any(flipped[abs(l)] == (l > 0) for l in hard[0].literals):
                _, falsified_cost = wcnfformat.cost_of(inst, flipped)
                result = bruteforce.result_text(inst, falsified_cost, flipped)
    sys.stdout.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
