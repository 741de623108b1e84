#!/usr/bin/env python3
"""The library against the program on the same instances.

Usage: bench/library/compare.py BUILD DIR [--flips N] [--options SET]...
                                [--only NAME...] [--from K] [--cap SECONDS]
                                [--repeat K]

For every instance of DIR (the files MANIFEST.tsv lists, else every *.wcnf*
file) and every option set (default: the default options and "-search 1"),
flip-limited and hence deterministic:

  - the program: BUILD/anymaxsat -maxit N SET FILE;
  - the API reading the file: BUILD/bench/library/api_solve --flips N;
  - the API given the clauses from memory: api_solve --memory, run at the
    same time as the program so that both see the same load.

Every output goes through tools/check-result; the costs of the three must
agree. --cap ends every run after SECONDS (without -timeout the CDCL start
of a hard instance is not bounded); a pair whose program run hits the cap
is reported as capped and not compared. --from K starts at the K-th
instance (1-based). The program and the API from memory run side by side
--repeat times (default 3), every output checked; the times and peaks shown
are the medians. Printed per run: the costs, the program's wall time and peak RSS, the
API's solve() time, wall time and peak RSS (memory mode), and the ratios.
Exit status 1 when a result is rejected or a cost differs.
"""

import argparse
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check-result")
sys.path.insert(0, os.path.join(ROOT, "tools"))
from benchdata import manifest_rows  # noqa: E402


def instances(folder):
    rows = manifest_rows(folder)
    if rows is not None:
        return [os.path.join(folder, row["file"]) for row in rows]
    return sorted(glob.glob(os.path.join(folder, "*.wcnf*")))


# Peak RSS through GNU time (package "time"): a child that Python starts
# inherits the interpreter's resident set in its ru_maxrss, which would
# hide the solver's own peak on small instances.
TIME = "/usr/bin/time"


CAP = []


def start(command, out):
    command = CAP + command
    report = tempfile.NamedTemporaryFile("r", suffix=".rss", delete=False)
    wrapped = [TIME, "-f", "%M", "-o", report.name] + command if os.path.exists(TIME) else command
    return subprocess.Popen(wrapped, stdout=out, stderr=subprocess.DEVNULL), time.monotonic(), report


def finish(process, started, report):
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - started
    text = report.read().strip().splitlines()
    report.close()
    os.unlink(report.name)
    peak = int(text[-1]) / 1024.0 if text and text[-1].isdigit() else usage.ru_maxrss / 1024.0
    return wall, peak


def checked_cost(instance, output_path):
    # A run that found no assignment within its flips agrees with another
    # such run (cost "none"); one that prints a solution is checked.
    result = subprocess.run([CHECK, "--quiet", "--allow-no-solution", instance, output_path], capture_output=True,
                            text=True)
    if result.returncode != 0:
        return None, (result.stdout + result.stderr).strip()
    with open(output_path) as f:
        costs = [line.split()[1] for line in f if line.startswith("o ")]
    return (int(costs[-1]) if costs else "none"), ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("folder")
    parser.add_argument("--flips", type=int, default=100000)
    parser.add_argument("--options", action="append")
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--from", dest="first", type=int, default=1)
    parser.add_argument("--cap", type=int, default=0)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    option_sets = args.options or ["", "-search 1"]
    if args.cap > 0:
        CAP.extend(["timeout", str(args.cap)])
    program = os.path.join(args.build, "anymaxsat")
    driver = os.path.join(args.build, "bench", "library", "api_solve")
    failures = 0
    rows = []
    print(f"{'instance':50} {'options':10} {'cost prog/read/mem':>24} {'prog s':>7} {'api solve s':>11} "
          f"{'api s':>7} {'prog MB':>8} {'api MB':>8} {'time x':>7} {'rss x':>6}")
    with tempfile.TemporaryDirectory() as work:
        for instance in instances(args.folder)[args.first - 1:]:
            name = os.path.basename(instance)
            if not os.path.exists(instance):
                print(f"{name[:50]:50} listed in the manifest but missing: skipped", flush=True)
                continue
            if args.only and not any(o in name for o in args.only):
                continue
            for options in option_sets:
                # The pair runs --repeat times; each figure is the median of
                # its runs (a run's peak RSS moves by up to 200 KB from one
                # run to the next: the program's reading thread and the
                # pages of each binary that the kernel maps around a fault).
                walls, solves, program_peaks, api_peaks = [], [], [], []
                kinds = []
                capped = False
                for k in range(args.repeat):
                    outputs = {f"program{k}": os.path.join(work, f"program{k}"),
                               f"memory{k}": os.path.join(work, f"memory{k}")}
                    with open(outputs[f"program{k}"], "w") as p_out, open(outputs[f"memory{k}"], "w") as m_out:
                        p = start([program, "-maxit", str(args.flips)] + options.split() + [instance], p_out)
                        m = start([driver, "--memory", "--flips", str(args.flips), "--options", options, instance],
                                  m_out)
                        program_wall, program_rss = finish(*p)
                        api_wall, api_rss = finish(*m)
                    if p[0].returncode == 124:
                        capped = True
                        break
                    with open(outputs[f"memory{k}"]) as f:
                        solves.append(next((float(l.split()[-1]) for l in f if l.startswith("c solve seconds")), 0.0))
                    walls.append(program_wall)
                    program_peaks.append(program_rss)
                    api_peaks.append(api_rss)
                    kinds += [(f"program{k}", outputs[f"program{k}"]), (f"memory{k}", outputs[f"memory{k}"])]
                if capped:
                    print(f"{name[:50]:50} {options or 'default':10} capped after {args.cap} s", flush=True)
                    continue
                read_output = os.path.join(work, "read")
                with open(read_output, "w") as r_out:
                    finish(*start([driver, "--flips", str(args.flips), "--options", options, instance], r_out))
                kinds.append(("read", read_output))
                costs = []
                for kind, output in kinds:
                    cost, problem = checked_cost(instance, output)
                    if cost is None:
                        print(f"WRONG RESULT ({kind}) {name} {options}: {problem}")
                        failures += 1
                    costs.append(cost)
                program_wall, solve_seconds = statistics.median(walls), statistics.median(solves)
                program_rss, api_rss = statistics.median(program_peaks), statistics.median(api_peaks)
                # Shown: the program's, the file read's and the memory mode's.
                shown = [costs[0], costs[-1], costs[1]]
                same = len(set(costs)) == 1 and costs[0] is not None
                costs = shown
                if not same:
                    failures += 1
                rows.append((program_wall, solve_seconds, program_rss, api_rss))
                print(f"{name[:50]:50} {options or 'default':10} {'/'.join(map(str, costs)):>24}"
                      f"{'' if same else ' DIFFERENT'} {program_wall:7.2f} {solve_seconds:11.2f} {api_wall:7.2f} "
                      f"{program_rss:8.1f} {api_rss:8.1f} {solve_seconds / max(program_wall, 1e-9):7.3f} "
                      f"{api_rss / max(program_rss, 1e-9):6.3f}", flush=True)
    if rows:
        total = [sum(r[i] for r in rows) for i in range(4)]
        print(f"total: program {total[0]:.1f} s, API solve {total[1]:.1f} s (x{total[1] / total[0]:.3f}); "
              f"peak RSS summed: program {total[2]:.0f} MB, API {total[3]:.0f} MB (x{total[3] / total[2]:.3f}); "
              f"{len(rows)} runs, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
