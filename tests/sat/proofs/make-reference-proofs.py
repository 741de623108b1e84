#!/usr/bin/env python3
"""Writes the small unsatisfiable formulas of this folder and their
reference DRAT proofs, made by the Debian `cadical` binary
(`cadical --no-binary FORMULA PROOF` writes the proof as text).

usage: make-reference-proofs.py [FOLDER]

The tests read the files as committed and need neither cadical nor this
script; run it again only to change the set. NAME.cnf goes with NAME.drat,
NAME.cnf.gz with NAME.drat.gz.
"""
import gzip
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import formulas  # noqa: E402


def messy_input():
    """A random unsatisfiable formula with what real files contain: repeated
    literals, a tautology, a duplicate clause, a unit clause given twice.
    The proof's deletions of these must find their clauses."""
    variables, clauses = formulas.random_3cnf(1, 60, 270)
    clauses[0] = clauses[0] + [clauses[0][0]]
    clauses[5] = [clauses[5][1]] + clauses[5]
    clauses.insert(10, [4, -4, 9])
    clauses.insert(20, list(clauses[30]))
    clauses += [[7], [7]]
    clauses.insert(40, [-12, 13, -12, 13])
    return variables, clauses


FORMULAS = [
    ("pigeon-hole-5-4", formulas.pigeon_hole(4), "5 pigeons, 4 holes"),
    ("pigeon-hole-6-5.cnf.gz", formulas.pigeon_hole(5), "6 pigeons, 5 holes"),
    ("tseitin-grid-3x4", formulas.tseitin_grid(3, 4), "parity on a 3x4 grid, odd charge"),
    ("odd-cycle-21", formulas.odd_cycle(21), "neighbours differ around a cycle of 21"),
    ("random3-20-unsat", formulas.random_3cnf(1, 20, 110), "random 3-CNF, seed 1"),
    ("random3-60-unsat", formulas.random_3cnf(1, 60, 270), "random 3-CNF, seed 1"),
    ("messy-input-unsat", messy_input(), "repeated literals, tautology, duplicates"),
]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, (variables, clauses), comment in FORMULAS:
        compressed = name.endswith(".cnf.gz")
        stem = name[: -len(".cnf.gz")] if compressed else name
        cnf = os.path.join(folder, stem + (".cnf.gz" if compressed else ".cnf"))
        formulas.write_dimacs(cnf, variables, clauses, [comment])
        with tempfile.TemporaryDirectory() as scratch:
            proof = os.path.join(scratch, "proof.drat")
            status = subprocess.run(["cadical", "--no-binary", "-q", cnf, proof],
                                    stdout=subprocess.DEVNULL).returncode
            if status != 20:
                sys.exit("%s: cadical answered with status %d, not unsatisfiable" % (cnf, status))
            with open(proof) as f:
                text = f.read()
        target = os.path.join(folder, stem + (".drat.gz" if compressed else ".drat"))
        if compressed:
            # mtime=0: the same proof gives the same bytes.
            with open(target, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as f:
                f.write(text.encode())
        else:
            with open(target, "w") as f:
                f.write(text)
        print("%s: %d proof lines" % (target, text.count("\n")))


if __name__ == "__main__":
    main()
