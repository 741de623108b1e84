"""Seeded generator of random weighted partial MaxSAT instances.

Each instance is drawn from a recipe that is itself random: a size class fixes
the ranges, then the recipe picks how the hard part is built, how the soft
weights are distributed, and which awkward cases are mixed in. The same
(seed, size class) always yields the same instance, on every machine, because
the generator is seeded with a string (Python hashes it with SHA-512).

Hard parts:
  none     no hard clauses at all
  planted  random clauses, each made true by a hidden assignment: satisfiable
  random   random clauses without a plan: satisfiable or not (brute force or
           the solver decides)
  unsat    a planted part plus a small contradiction (an empty hard clause,
           two opposite hard units, or all four binary clauses over two
           variables): unsatisfiable

Awkward cases, each mixed in with some probability: duplicate literals,
tautologies, empty soft clauses, soft unit clauses on label-like variables
(a fresh variable b with the hard clause C or b and the soft unit not b, the
shape that labelling produces), soft units of both signs on one variable,
weight-0 lines, very large weights (soft sum just below 2^63), a top only just
above the largest soft weight, holes in the variable numbering and declared
variables above the highest used one. The old-format text may also use CRLF
line ends, tabs, comment lines between clauses, a leading '+' on literals and
clauses split over two lines.
"""

import random
from dataclasses import dataclass

import wcnfformat

MAX_INT64 = 2**63 - 1

# Ranges per size class: used variables and clause counts (hard, soft).
SIZE_CLASSES = {
    "tiny": dict(vars=(1, 12), hard=(0, 30), soft=(0, 25)),
    "small": dict(vars=(13, 200), hard=(0, 700), soft=(1, 600)),
    "medium": dict(vars=(200, 4000), hard=(0, 11000), soft=(1, 8000)),
}


@dataclass
class Generated:
    instance: wcnfformat.Instance
    hard_status: str      # "sat", "unsat" or "unknown"
    recipe: str           # one line describing the choices made
    text: str             # the instance in the old format, possibly awkwardly laid out
    zero_lines: list      # literal lists of the weight-0 lines in the text

    def text_2022(self):
        """The same instance in the 2022 format (weight-0 lines kept, as the format ignores them)."""
        body = wcnfformat.format_2022(self.instance, header_comment=self.recipe)
        return body + "".join(" ".join(["0"] + [str(l) for l in z] + ["0"]) + "\n"
                              for z in self.zero_lines)


def clause_length(rng):
    return rng.choices([1, 2, 3, 4, 5], weights=[2, 5, 6, 2, 1])[0]


def random_clause(rng, variables, length):
    return [v if rng.random() < 0.5 else -v for v in rng.sample(variables, min(length, len(variables)))]


def plant(rng, clause, hidden):
    """Makes the clause true under the hidden assignment by flipping one literal."""
    if clause and not any(hidden[abs(l)] == (l > 0) for l in clause):
        i = rng.randrange(len(clause))
        clause[i] = -clause[i]
    return clause


def soft_weights(rng, mode, count):
    if mode == "unit":
        return [1] * count
    if mode == "constant":
        return [rng.randint(2, 1000)] * count
    if mode == "small":
        return [rng.randint(1, 10) for _ in range(count)]
    if mode == "wide":
        return [rng.randint(1, 2**32) for _ in range(count)]
    # huge: the sum stays below 2^63 - 1 so that top = sum + 1 still fits.
    share = (MAX_INT64 - 1) // max(count, 1)
    return [rng.randint(share // 2, share) for _ in range(count)]


def generate(seed, size):
    """Returns a Generated instance of the given size class for the seed."""
    limits = SIZE_CLASSES[size]
    rng = random.Random(f"wcnf-gen:{seed}:{size}")
    n_used = rng.randint(*limits["vars"])
    holes = rng.choice([0, 0, 0, rng.randint(1, max(1, n_used // 4))])
    variables = sorted(rng.sample(range(1, n_used + holes + 1), n_used))
    extra_declared = rng.choice([0, 0, 0, rng.randint(1, 5)])
    hidden = {v: rng.random() < 0.5 for v in variables}

    hard_mode = rng.choices(["none", "planted", "random", "unsat"], weights=[2, 4, 3, 1])[0]
    weight_mode = rng.choices(["unit", "constant", "small", "wide", "huge"], weights=[3, 1, 3, 2, 1])[0]
    awkward = {name for name in ("duplicates", "tautologies", "empty_soft", "labels",
                                 "both_sign_units", "zero_weight", "tight_top")
               if rng.random() < 0.25}
    if weight_mode == "huge":
        awkward.discard("tight_top")

    n_hard = 0 if hard_mode == "none" else rng.randint(max(1, limits["hard"][0]), limits["hard"][1])
    if size != "tiny" and hard_mode == "random":
        # Keep random hard parts near the easy side of the threshold on larger instances.
        n_hard = min(n_hard, 3 * n_used)
    n_soft = rng.randint(*limits["soft"])

    hard = []
    for _ in range(n_hard):
        c = random_clause(rng, variables, clause_length(rng))
        hard.append(plant(rng, c, hidden) if hard_mode in ("planted", "unsat") else c)
    soft = [random_clause(rng, variables, rng.choice([1, 1, 2, 2, 3])) for _ in range(n_soft)]

    next_var = variables[-1] + 1
    if "labels" in awkward:
        # Label-like variables: fresh b with hard (C or b) and soft (not b).
        n_labels = rng.randint(1, 4)
        if size == "tiny":
            n_labels = min(n_labels, limits["vars"][1] - n_used)
        for _ in range(n_labels):
            b = next_var
            next_var += 1
            variables.append(b)
            hidden[b] = True
            c = random_clause(rng, variables[:-1], rng.randint(1, 3))
            hard.append(c + [b])
            soft.append([-b])
    if "both_sign_units" in awkward:
        v = rng.choice(variables)
        soft += [[v], [-v]]
    if "tautologies" in awkward:
        v = rng.choice(variables)
        soft.append([v, -v] + random_clause(rng, variables, 1))
        if hard:
            hard.append([-v, v])
    if "duplicates" in awkward:
        for group in (hard, soft):
            for c in rng.sample(group, min(len(group), 3)):
                if c:
                    c.insert(rng.randrange(len(c) + 1), rng.choice(c))
    if "empty_soft" in awkward:
        soft.append([])

    hard_status = {"none": "sat", "planted": "sat", "random": "unknown", "unsat": "unsat"}[hard_mode]
    if hard_mode == "unsat":
        kind = rng.choice(["empty", "opposite_units", "binary_core"])
        if kind == "empty":
            hard.append([])
        elif kind == "opposite_units":
            v = rng.choice(variables)
            hard += [[v], [-v]]
        else:
            a, b = (rng.sample(variables, 2) if len(variables) >= 2 else (variables[0], variables[0]))
            hard += [[a, b], [a, -b], [-a, b], [-a, -b]]
    if hard_status == "unknown" and not hard:
        hard_status = "sat"

    weights = soft_weights(rng, weight_mode, len(soft))
    soft_sum = sum(weights)
    if "tight_top" in awkward and weights:
        # A top only just above the largest soft weight, below the soft sum.
        top = max(weights) + 1
    elif weight_mode == "huge":
        top = MAX_INT64
    else:
        top = rng.choice([soft_sum + 1, soft_sum + 1, 10**12 if soft_sum < 10**12 else soft_sum + 7])

    clauses = [wcnfformat.Clause(c, top, True, 0) for c in hard]
    clauses += [wcnfformat.Clause(c, w, False, 0) for c, w in zip(soft, weights)]
    rng.shuffle(clauses)
    zero_lines = []
    if "zero_weight" in awkward:
        zero_lines = [random_clause(rng, variables, rng.randint(1, 3)) for _ in range(rng.randint(1, 3))]

    declared = max(variables) + extra_declared
    inst = wcnfformat.Instance("old", declared, len(clauses) + len(zero_lines), top, clauses)
    inst.ignored_zero_weight = len(zero_lines)
    recipe = (f"seed={seed} size={size} vars={n_used} declared={declared} hard={hard_mode}"
              f"({len(hard)}) soft={len(soft)} weights={weight_mode} top={top}"
              f" awkward={','.join(sorted(awkward)) or '-'}")
    text = layout_old(rng, inst, zero_lines, recipe)
    return Generated(inst, hard_status, recipe, text, zero_lines)


def layout_old(rng, inst, zero_lines, recipe):
    """Old-format text, sometimes laid out in the awkward ways the format allows."""
    crlf = rng.random() < 0.1
    messy = rng.random() < 0.2
    lines = [f"c {recipe}", f"p wcnf {inst.declared_vars} {inst.declared_clauses} {inst.top}"]
    rows = [(c.weight, c.literals) for c in inst.clauses]
    for z in zero_lines:
        rows.insert(rng.randint(0, len(rows)), (0, z))
    for weight, literals in rows:
        tokens = [str(weight)] + [str(l) for l in literals] + ["0"]
        if messy:
            tokens = [("+" + t if t[0] != "-" and i > 0 and t != "0" and rng.random() < 0.2 else t)
                      for i, t in enumerate(tokens)]
            if rng.random() < 0.1:
                lines.append("c between clauses")
            sep = "\t" if rng.random() < 0.3 else "  "
            if len(tokens) > 2 and rng.random() < 0.2:
                cut = rng.randint(1, len(tokens) - 1)
                lines.append(sep.join(tokens[:cut]))
                lines.append(" " + sep.join(tokens[cut:]))
                continue
            lines.append(sep.join(tokens))
        else:
            lines.append(" ".join(tokens))
    end = "\r\n" if crlf else "\n"
    return end.join(lines) + end
