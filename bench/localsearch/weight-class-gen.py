#!/usr/bin/env python3
"""Seeded weighted partial MaxSAT instances of the weight-class shape.

Usage:
  python3 bench/localsearch/weight-class-gen.py OUT.wcnf[.gz] [--seed S]
      [--items N] [--demands M] [--conflicts K] [--requirements R]
      [--pairs P] [--extra-covers E]

The shape of the role-maintenance instances of the MaxSAT Evaluations: hard
clauses of length 2 and 3 only, and a soft unit clause per item whose
weights fall into four classes from a few hundred to about 40,000. The
defaults give about 2,400 variables, 8,700 hard clauses and 1,000 soft
units; the same arguments always give the same file.

The instance is a covering problem with side constraints:
  - items x_1..x_N; the soft unit (-x_i) charges the item's class weight
    when the item is taken;
  - demands d_1..d_M; each demand that holds needs one of two items,
    (-d | x_a | x_b), plus E more such covers on random demands;
  - P clauses (d | d') that a demand of each pair must hold (a random
    graph on the demands, so that about half of them must hold);
  - R requirements (-d | x): the demand needs that very item (none by
    default: with them the search has little to choose);
  - K conflicts (-x | -x'): two items that cannot both be taken.
Every clause is drawn so that a hidden assignment satisfies it, so the
hard clauses are satisfiable; the best cost is not known.

The file is in the old WCNF format (a p line with the top weight), which
every reader takes; with a .gz name it is gzip-compressed.
"""

import argparse
import gzip
import random
import sys

# (share of the items, weight) of each class before the seed's jitter.
CLASSES = ((0.84, 240), (0.10, 800), (0.035, 6700), (0.025, 40000))


def generate(args):
    rng = random.Random(args.seed)
    n, m = args.items, args.demands
    item = lambda i: i + 1            # noqa: E731
    demand = lambda j: n + j + 1      # noqa: E731
    hidden_item = [rng.random() < 0.35 for _ in range(n)]
    hidden_demand = [rng.random() < 0.5 for _ in range(m)]
    taken = [i for i in range(n) if hidden_item[i]]
    any_item = list(range(n))

    hard = []
    # Covers: a demand that holds in the hidden assignment has a taken item
    # among its two.
    for j in list(range(m)) + [rng.randrange(m) for _ in range(args.extra_covers)]:
        a = rng.choice(taken) if hidden_demand[j] else rng.choice(any_item)
        b = rng.choice(any_item)
        while b == a:
            b = rng.choice(any_item)
        hard.append((-demand(j), item(a), item(b)))
    # Demand pairs: at least one of the two holds in the hidden assignment.
    holding = [j for j in range(m) if hidden_demand[j]]
    for _ in range(args.pairs):
        j = rng.choice(holding)
        k = rng.randrange(m)
        while k == j:
            k = rng.randrange(m)
        hard.append((demand(j), demand(k)) if rng.random() < 0.5 else (demand(k), demand(j)))
    # Requirements: a demand that holds needs a taken item; one that does
    # not needs any.
    for _ in range(args.requirements):
        j = rng.randrange(m)
        i = rng.choice(taken) if hidden_demand[j] else rng.choice(any_item)
        hard.append((-demand(j), item(i)))
    # Conflicts: never two taken items.
    for _ in range(args.conflicts):
        a = rng.randrange(n)
        b = rng.randrange(n)
        while b == a or (hidden_item[a] and hidden_item[b]):
            a = rng.randrange(n)
            b = rng.randrange(n)
        hard.append((-item(a), -item(b)))
    rng.shuffle(hard)

    # Class weights with a jitter of up to 20 % per class and seed.
    weights = [max(1, round(w * rng.uniform(0.8, 1.2))) for _, w in CLASSES]
    soft = []
    for i in range(n):
        r = rng.random()
        cls = 0
        acc = CLASSES[0][0]
        while r >= acc and cls + 1 < len(CLASSES):
            cls += 1
            acc += CLASSES[cls][0]
        soft.append((weights[cls], -item(i)))
    top = sum(w for w, _ in soft) + 1
    return n + m, hard, soft, top


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("out")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--items", type=int, default=1000)
    ap.add_argument("--demands", type=int, default=1400)
    ap.add_argument("--conflicts", type=int, default=4250)
    ap.add_argument("--requirements", type=int, default=0)
    ap.add_argument("--pairs", type=int, default=3000)
    ap.add_argument("--extra-covers", type=int, default=50)
    args = ap.parse_args(argv)
    nvars, hard, soft, top = generate(args)
    lines = [f"c weight-class instance seed {args.seed}",
             f"p wcnf {nvars} {len(hard) + len(soft)} {top}"]
    lines += [f"{top} " + " ".join(map(str, c)) + " 0" for c in hard]
    lines += [f"{w} {lit} 0" for w, lit in soft]
    text = "\n".join(lines) + "\n"
    if args.out.endswith(".gz"):
        # No name and no time in the header: the same arguments give the same bytes.
        with open(args.out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as f:
            f.write(text.encode())
    else:
        with open(args.out, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
