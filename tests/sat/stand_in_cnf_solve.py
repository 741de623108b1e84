#!/usr/bin/env python3
"""A stand-in for cnf-solve with known faults, to test the scripts that
check cnf-solve (check-proofs.py, fuzz-cnf-solve.py) without it.

usage: stand_in_cnf_solve.py [-cdclmode 0|1] [-simp] [-proof FILE] FORMULA

It decides the formula by DPLL with unit propagation and, for an
unsatisfiable one, writes the refuted branches as a DRAT proof: the negated
decisions of every refuted node, children before parents, ending with the
empty clause at the root (each lemma is RUP given those of its two
children). Its behaviour comes from the environment variable STAND_IN:
  honest        (the default) right answers, models and proofs;
  no-proof      -proof is an unknown option, as in a driver without proofs;
  claims-unsat  every answer UNSATISFIABLE, with the proof "0";
  bad-model     satisfiable answers come with the all-true assignment.
"""
import gzip
import os
import sys


def read_clauses(path):
    clauses, current = [], []
    with (gzip.open if path.endswith(".gz") else open)(path, "rt") as f:
        for line in f:
            if line.startswith(("c", "p")):
                continue
            for token in line.split():
                if token == "0":
                    clauses.append(current)
                    current = []
                else:
                    current.append(int(token))
    return clauses


def propagate(clauses, assignment):
    """Extends assignment (variable -> bool) by unit propagation; False on a
    conflict."""
    changed = True
    while changed:
        changed = False
        for clause in clauses:
            open_literals = []
            for lit in clause:
                value = assignment.get(abs(lit))
                if value is None:
                    open_literals.append(lit)
                elif value == (lit > 0):
                    break
            else:
                if not open_literals:
                    return False
                if len(open_literals) == 1:
                    assignment[abs(open_literals[0])] = open_literals[0] > 0
                    changed = True
    return True


def dpll(clauses, variables, decisions, assignment, lemmas):
    assignment = dict(assignment)
    if propagate(clauses, assignment):
        free = next((v for v in range(1, variables + 1) if v not in assignment), None)
        if free is None:
            return assignment
        for lit in (free, -free):
            model = dpll(clauses, variables, decisions + [lit], {**assignment, free: lit > 0}, lemmas)
            if model:
                return model
    lemmas.append([-d for d in decisions])
    return None


def main():
    behaviour = os.environ.get("STAND_IN", "honest")
    proof, path, args = None, None, sys.argv[1:]
    while args:
        arg = args.pop(0)
        if arg == "-cdclmode" and args and args[0] in ("0", "1"):
            args.pop(0)
        elif arg == "-proof" and args and behaviour != "no-proof":
            proof = args.pop(0)
        elif arg == "-simp":
            pass
        elif arg.startswith("-") or path:
            print('cnf-solve: unknown option "%s"' % arg, file=sys.stderr)
            return 1
        else:
            path = arg
    clauses = read_clauses(path)
    variables = max((abs(lit) for clause in clauses for lit in clause), default=0)
    lemmas = []
    model = None if behaviour == "claims-unsat" else dpll(clauses, variables, [], {}, lemmas)
    if behaviour == "claims-unsat":
        lemmas = [[]]
    if proof:
        with open(proof, "w") as f:
            f.write("".join(" ".join(map(str, lemma + [0])) + "\n" for lemma in lemmas))
    if model is None:
        print("s UNSATISFIABLE")
        return 20
    if behaviour == "bad-model":
        model = {v: True for v in model}
    print("s SATISFIABLE")
    print("v " + " ".join(str(v if model[v] else -v) for v in sorted(model)) + " 0")
    return 10


if __name__ == "__main__":
    sys.exit(main())
