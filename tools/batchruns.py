"""The run table of a batch: one CSV row per solver run, the o-line traces beside
it, and the scores computed from them.

Written by tools/anymaxsat-batch and read by it (for its summary) and by
tools/anymaxsat-plot. The columns:

  instance          the instance's name: its file name without the compression
                    suffix and without .wcnf / .cnf; runs of several CSVs are
                    matched by this name
  file              the instance file the solver read
  options           the solver options of the run (without the instance)
  timeout           the time limit in seconds
  status            ok          a solution, accepted by tools/check-result
                    nosolution  no solution printed (none found, or the hard
                                clauses are unsatisfiable), output well formed
                    wrong       the solver ended normally but its result was
                                rejected: wrong cost, falsified hard clause,
                                malformed result lines
                    error       abnormal ending: unexpected exit status, killed
                                by a signal, unreadable instance
                    timeout     still running after the limit and its grace time,
                                killed by the batch tool
  cost              the checked cost (only with status ok)
  last_improvement  seconds from the start until the last improvement arrived:
                    the last o line with -mse, otherwise the last progress line
                    announcing a new best (else the o line)
  wall_time         seconds from the start until the solver's end
  peak_rss_kb       the solver process's peak resident memory in KiB
  exit_status       the solver's exit status; negative: killed by that signal
  host              the machine the run ran on
  trace             the run's trace file relative to the CSV's folder, empty
                    when the run printed no streamed o lines
  detail            the checker's verdict or why the run failed

A trace holds one line "SECONDS<TAB>COST" per o line, in arrival order, after a
header line; SECONDS is measured by the batch tool when it reads the line from
the solver's pipe.

The score of a run against the best cost B of its instance is
(B + 1) / (cost + 1), 0 for a run without accepted solution; B is the lowest
cost of an ok run of that instance in all the CSVs looked at. Instances without
any ok run have no score.
"""

import csv
import math
import os

COLUMNS = ["instance", "file", "options", "timeout", "status", "cost", "last_improvement",
           "wall_time", "peak_rss_kb", "exit_status", "host", "trace", "detail"]
STATUSES = ["ok", "nosolution", "wrong", "error", "timeout"]
COMPRESSION_SUFFIXES = (".gz", ".xz", ".bz2", ".lzma")
FORMAT_SUFFIXES = (".wcnf", ".cnf")


def instance_name(path):
    name = os.path.basename(path)
    for suffix in COMPRESSION_SUFFIXES:
        if name.endswith(suffix):
            name = name[:-len(suffix)]
            break
    for suffix in FORMAT_SUFFIXES:
        if name.endswith(suffix) and len(name) > len(suffix):
            name = name[:-len(suffix)]
            break
    return name


def write_runs(path, rows):
    """Writes the rows (dicts with the COLUMNS) atomically."""
    tmp = path + ".tmp"
    with open(tmp, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=COLUMNS, extrasaction="ignore")
        writer.writeheader()
        for row in rows:
            writer.writerow({k: "" if row.get(k) is None else row[k] for k in COLUMNS})
    os.replace(tmp, path)


def _number(text, kind):
    return None if text in ("", None) else kind(text)


def read_runs(path):
    """The rows of one CSV with typed values; 'trace' becomes a full path or None."""
    folder = os.path.dirname(os.path.abspath(path))
    rows = []
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        missing = [c for c in ("instance", "status", "cost") if c not in (reader.fieldnames or [])]
        if missing:
            raise ValueError(f"{path}: not a run table (missing columns {', '.join(missing)})")
        for row in reader:
            row["cost"] = _number(row.get("cost"), int)
            for key in ("timeout", "last_improvement", "wall_time"):
                row[key] = _number(row.get(key), float)
            for key in ("peak_rss_kb", "exit_status"):
                row[key] = _number(row.get(key), int)
            trace = row.get("trace") or ""
            row["trace"] = os.path.join(folder, trace) if trace else None
            rows.append(row)
    return rows


def write_trace(path, points):
    with open(path, "w") as f:
        f.write("seconds\tcost\n")
        for seconds, cost in points:
            f.write(f"{seconds:.4f}\t{cost}\n")


def read_trace(path):
    """List of (seconds, cost) in arrival order."""
    points = []
    with open(path) as f:
        next(f, None)
        for line in f:
            fields = line.split()
            if len(fields) == 2:
                points.append((float(fields[0]), int(fields[1])))
    return points


def best_costs(tables):
    """Lowest cost of an ok run per instance over all tables (lists of rows)."""
    best = {}
    for rows in tables:
        for row in rows:
            if row["status"] == "ok" and row["cost"] is not None:
                name = row["instance"]
                best[name] = min(best.get(name, row["cost"]), row["cost"])
    return best


def score(best, cost):
    return 0.0 if cost is None else (best + 1) / (cost + 1)


def run_score(row, best):
    """Score of one row, None when its instance has no best cost."""
    name = row["instance"]
    if name not in best:
        return None
    return score(best[name], row["cost"] if row["status"] == "ok" else None)


def summary(rows, best):
    counts = {s: sum(r["status"] == s for r in rows) for s in STATUSES}
    scores = [s for s in (run_score(r, best) for r in rows) if s is not None]
    return dict(runs=len(rows), counts=counts,
                mean_score=sum(scores) / len(scores) if scores else math.nan,
                scored=len(scores))


def summary_line(label, rows, best, tables_count):
    s = summary(rows, best)
    c = s["counts"]
    mean = "-" if not s["scored"] else f"{s['mean_score']:.4f}"
    return (f"{label}: {s['runs']} runs, {c['ok']} solved, {c['wrong']} wrong, "
            f"{c['nosolution']} without solution, {c['error']} error, {c['timeout']} timeout; "
            f"mean score {mean} over {s['scored']} instances "
            f"(best cost of {tables_count} CSV{'s' if tables_count != 1 else ''})")
