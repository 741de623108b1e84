#!/usr/bin/env python3
"""Random CNF through cnf-solve in both configurations, with and without
preprocessing: small formulas of mixed clause lengths (units, binaries and
clauses of up to five literals) against exhaustive enumeration, and medium
random 3-CNF, large enough for the mode switches, rephasing, reductions and
vivification of configuration 1, checked by their answers alone. Every
model is checked against the formula by tools/check-cnf-model.py; every
unsatisfiable answer comes with a DRAT proof that drat-check must verify.
(fuzz-cnf-solve.py covers small uniform 3-CNF.)

    fuzz-configurations.py SOLVER MODEL_CHECK DRAT_CHECK
"""
import os
import random
import subprocess
import sys
import tempfile


def random_formula(rng, variables, clauses, lengths):
    formula = []
    for _ in range(clauses):
        k = rng.choice(lengths)
        chosen = rng.sample(range(1, variables + 1), k)
        formula.append([v if rng.random() < 0.5 else -v for v in chosen])
    return formula


def satisfiable_by_enumeration(variables, formula):
    masks = []
    for clause in formula:
        positive = negative = 0
        for l in clause:
            if l > 0:
                positive |= 1 << (l - 1)
            else:
                negative |= 1 << (-l - 1)
        masks.append((positive, negative))
    full = (1 << variables) - 1
    for a in range(1 << variables):
        na = full & ~a
        if all((a & p) or (na & n) for p, n in masks):
            return True
    return False


def write_cnf(path, variables, formula):
    with open(path, "w") as f:
        f.write("p cnf %d %d\n" % (variables, len(formula)))
        for clause in formula:
            f.write(" ".join(map(str, clause)) + " 0\n")


def main():
    solver, modelcheck, dratcheck = sys.argv[1:4]
    rng = random.Random(20270102)
    work = tempfile.mkdtemp()
    cnf = os.path.join(work, "f.cnf")
    proof = os.path.join(work, "f.drat")
    output = os.path.join(work, "f.out")
    cases = []
    for i in range(40):
        variables = 8 + i % 5
        ratio = 2.6 + 0.1 * (i % 8)
        cases.append((variables, random_formula(rng, variables, int(variables * ratio), [1, 2, 2, 3, 3, 4, 5]),
                      True))
    for i in range(8):
        variables = 100 + 10 * i
        cases.append((variables, random_formula(rng, variables, int(variables * 4.3), [3]), False))

    passed = failed = 0
    counts = {"sat": 0, "unsat": 0}
    for number, (variables, formula, enumerate_it) in enumerate(cases):
        write_cnf(cnf, variables, formula)
        expected = satisfiable_by_enumeration(variables, formula) if enumerate_it else None
        for mode in ("0", "1"):
            for simp in ([], ["-simp"]):
                name = "case %d (%d variables) -cdclmode %s %s" % (number, variables, mode, " ".join(simp))
                run = subprocess.run([solver, "-quiet", "-cdclmode", mode, *simp, "-proof", proof, cnf],
                                     capture_output=True, text=True)
                problem = None
                if run.returncode not in (10, 20):
                    problem = "exit status %d" % run.returncode
                elif expected is not None and (run.returncode == 10) != expected:
                    problem = "answer %d, enumeration says %s" % (run.returncode, expected)
                elif run.returncode == 10:
                    with open(output, "w") as f:
                        f.write(run.stdout)
                    check = subprocess.run(["python3", modelcheck, cnf, output, "sat"], capture_output=True,
                                           text=True)
                    if check.returncode != 0:
                        problem = "model check: " + check.stdout.strip()
                else:
                    check = subprocess.run([dratcheck, cnf, proof], capture_output=True, text=True)
                    if check.returncode != 0 or "s VERIFIED" not in check.stdout.splitlines():
                        problem = "drat-check: " + check.stdout.strip()
                if problem is None:
                    passed += 1
                    counts["sat" if run.returncode == 10 else "unsat"] += 1
                else:
                    failed += 1
                    print("FAIL", name, problem)
    print("answers: %d satisfiable, %d unsatisfiable" % (counts["sat"], counts["unsat"]))
    print("%d passed, %d failed" % (passed, failed))
    # Both answers must occur, or the table tests too little.
    return 0 if failed == 0 and counts["sat"] > 20 and counts["unsat"] > 10 else 1


if __name__ == "__main__":
    sys.exit(main())
