#!/usr/bin/env python3
"""Checks a SAT solver's answer against a DIMACS CNF file (plain or gzip).

usage: check-cnf-model.py FORMULA.cnf[.gz] SOLVER_OUTPUT [EXPECTED]

Reads the "s" line and the "v" lines of the solver output. For
SATISFIABLE every clause must contain a literal of the model (variables
missing from the model count as unassigned, so they satisfy nothing).
EXPECTED, when given, is "sat" or "unsat" and must match the answer.
Prints OK or the first problem; exit status 0 when the answer checks.
"""
import gzip
import sys


def read_clauses(path):
    opener = gzip.open if path.endswith(".gz") else open
    clauses, current = [], []
    with opener(path, "rt") as f:
        for line in f:
            line = line.strip()
            if not line or line[0] in "cp%":
                if line.startswith("%"):
                    break
                continue
            for token in line.split():
                lit = int(token)
                if lit == 0:
                    clauses.append(current)
                    current = []
                else:
                    current.append(lit)
    if current:
        clauses.append(current)
    return clauses


def read_answer(path):
    status, model = None, set()
    with open(path) as f:
        for line in f:
            if line.startswith("s "):
                status = line[2:].strip()
            elif line.startswith("v"):
                for token in line[1:].split():
                    lit = int(token)
                    if lit != 0:
                        model.add(lit)
    return status, model


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().splitlines()[2])
        return 2
    status, model = read_answer(sys.argv[2])
    expected = sys.argv[3] if len(sys.argv) == 4 else None
    if status not in ("SATISFIABLE", "UNSATISFIABLE"):
        print("FAIL: no answer (s line: %s)" % status)
        return 1
    if expected and (status == "SATISFIABLE") != (expected == "sat"):
        print("FAIL: answer %s, expected %s" % (status, expected))
        return 1
    if status == "SATISFIABLE":
        for lit in model:
            if -lit in model:
                print("FAIL: model contains %d and %d" % (lit, -lit))
                return 1
        for index, clause in enumerate(read_clauses(sys.argv[1])):
            if not any(lit in model for lit in clause):
                print("FAIL: clause %d (%s) is falsified" % (index + 1, " ".join(map(str, clause))))
                return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
