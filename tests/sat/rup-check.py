#!/usr/bin/env python3
"""A slow, independent check of a DRAT proof by reverse unit propagation,
for tests only: every added clause must be implied by unit propagation on
the clauses present (input clauses and earlier additions, less deletions),
and the proof must add the empty clause.

    rup-check.py CNF PROOF

Exit status 0 with "s VERIFIED" when the proof refutes the formula, 1 with
"s NOT VERIFIED" and the reason otherwise. Plain or gzip CNF.
"""
import gzip
import sys


def read_clauses(path, proof=False):
    opener = gzip.open if open(path, "rb").read(2) == b"\x1f\x8b" else open
    with opener(path, "rt") as f:
        tokens = []
        for line in f:
            line = line.strip()
            if not line or line[0] in "cp%":
                continue
            tokens.extend(line.split())
    clauses, current, deletion = [], [], False
    for t in tokens:
        if proof and t == "d":
            deletion = True
            continue
        v = int(t)
        if v == 0:
            clauses.append((deletion, current))
            current, deletion = [], False
        else:
            current.append(v)
    return clauses


class Checker:
    def __init__(self):
        self.clauses = []  # literal lists; None when deleted
        self.index = {}  # sorted literal tuple -> ids present
        self.watches = {}  # literal -> clause ids watching it
        self.units = {}  # unit clause id -> literal

    def add(self, lits):
        lits = list(dict.fromkeys(lits))
        cid = len(self.clauses)
        self.clauses.append(lits)
        self.index.setdefault(tuple(sorted(lits)), []).append(cid)
        if len(lits) == 1:
            self.units[cid] = lits[0]
        elif len(lits) >= 2:
            for l in lits[:2]:
                self.watches.setdefault(l, []).append(cid)
        return cid

    def delete(self, lits):
        ids = self.index.get(tuple(sorted(set(lits))))
        if not ids:
            return False
        cid = ids.pop()
        self.clauses[cid] = None
        self.units.pop(cid, None)
        return True

    def propagates_to_conflict(self, assumptions):
        value = {}
        trail = []

        def assign(l):
            if value.get(l) is True:
                return True
            if value.get(l) is False:
                return False
            value[l], value[-l] = True, False
            trail.append(l)
            return True

        for cid, l in self.units.items():
            if not assign(l):
                return True
        if any(len(c) == 0 for c in self.clauses if c is not None):
            return True
        for l in assumptions:
            if not assign(l):
                return True
        head = 0
        while head < len(trail):
            false_lit = -trail[head]
            head += 1
            watching = self.watches.get(false_lit, [])
            keep = []
            conflict = False
            for i, cid in enumerate(watching):
                c = self.clauses[cid]
                if c is None:
                    continue  # deleted: dropped from the list
                if conflict:
                    keep.append(cid)
                    continue
                if c[0] == false_lit:
                    c[0], c[1] = c[1], c[0]
                if value.get(c[0]) is True:
                    keep.append(cid)
                    continue
                moved = False
                for k in range(2, len(c)):
                    if value.get(c[k]) is not False:
                        c[1], c[k] = c[k], c[1]
                        self.watches.setdefault(c[1], []).append(cid)
                        moved = True
                        break
                if moved:
                    continue
                keep.append(cid)
                if value.get(c[0]) is False:
                    conflict = True
                else:
                    assign(c[0])
            self.watches[false_lit] = keep
            if conflict:
                return True
        return False


def main():
    if len(sys.argv) != 3:
        print("usage: rup-check.py CNF PROOF", file=sys.stderr)
        return 2
    checker = Checker()
    for _, lits in read_clauses(sys.argv[1]):
        checker.add(lits)
    refuted = any(len(c) == 0 for c in checker.clauses)
    for number, (deletion, lits) in enumerate(read_clauses(sys.argv[2], proof=True), 1):
        if refuted:
            break
        if deletion:
            checker.delete(lits)
            continue
        if not checker.propagates_to_conflict([-l for l in lits]):
            print(f"step {number}: clause {' '.join(map(str, lits))} 0 is not implied by unit propagation")
            print("s NOT VERIFIED")
            return 1
        checker.add(lits)
        if not lits:
            refuted = True
    if not refuted:
        print("the proof does not add the empty clause")
        print("s NOT VERIFIED")
        return 1
    print("s VERIFIED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
