"""Exact MaxSAT optimum of tiny instances by enumerating every assignment.

Independent of the solver: it enumerates all 2^n assignments of the n used
variables (n at most MAX_VARIABLES) and evaluates each clause as two bit masks,
so that a clause is satisfied by assignment bits a exactly when
(a & positive) | (~a & negative) is not zero.
"""

import wcnfformat

MAX_VARIABLES = 16


class TooLarge(Exception):
    pass


def solve(inst):
    """Returns (cost, assignment) of an optimum, or (None, None) when the hard
    clauses are unsatisfiable. The assignment maps every used variable to a bool."""
    used = sorted(inst.used_variables())
    if len(used) > MAX_VARIABLES:
        raise TooLarge(f"{len(used)} used variables, at most {MAX_VARIABLES} enumerable")
    bit = {v: 1 << i for i, v in enumerate(used)}
    full = (1 << len(used)) - 1
    hard, soft = [], []
    base_cost = 0
    for c in inst.clauses:
        pos = neg = 0
        for lit in c.literals:
            if lit > 0:
                pos |= bit[lit]
            else:
                neg |= bit[-lit]
        if pos & neg:
            continue  # a tautology is satisfied by every assignment
        if not pos and not neg:
            if c.hard:
                return None, None  # an empty hard clause
            base_cost += c.weight
            continue
        (hard if c.hard else soft).append((pos, neg, c.weight))
    best_cost, best_bits = None, None
    for a in range(full + 1):
        na = ~a & full
        if any(not ((a & p) | (na & n)) for p, n, _ in hard):
            continue
        cost = base_cost
        for p, n, w in soft:
            if not ((a & p) | (na & n)):
                cost += w
        if best_cost is None or cost < best_cost:
            best_cost, best_bits = cost, a
            if cost == base_cost:
                break
    if best_cost is None:
        return None, None
    return best_cost, {v: bool(best_bits & bit[v]) for v in used}


def result_text(inst, cost, assignment):
    """The result in the solver's output form: an o and a v line, or no solution."""
    if cost is None:
        return "c hard clauses unsatisfiable\n"
    top_var = inst.max_used_variable()
    lits = [str(v if assignment.get(v, False) else -v) for v in range(1, top_var + 1)]
    return f"o {cost}\nv {' '.join(lits)}\n"
