#!/usr/bin/env python3
"""Seeded generator of large all-soft MaxSAT instances: graph colouring.

The graph is a random simple graph with exactly VERTICES vertices and EDGES
distinct edges (no loops), drawn uniformly with a seeded generator. The CNF
of its k-colouring (variable x(v,c) = vertex v has colour c, numbered
v*k + c + 1) has, per vertex, one clause "some colour" (x(v,1) | ... | x(v,k))
and, per edge {u,v} and colour c, one clause "not both" (-x(u,c) | -x(v,c));
with --at-most-one each vertex also gets the k(k-1)/2 clauses
(-x(v,c) | -x(v,d)). Every clause is soft with weight 1 and there is no hard
clause, so every assignment is feasible and the cost is the number of
violated clauses. Written gzip-compressed in the WCNF format with a
"p wcnf" header (top = clauses + 1).

The default (333,334 vertices, 1,155,556 edges: mean degree 6.9, well above
the 3-colouring threshold of about 4.7, 3 colours) gives 3,800,002 clauses
over 1,000,002 variables; labelling makes 4.8 million variables and 7.6
million clauses of it. The same arguments always give the same
file (the generator is seeded with the integer SEED; Python's Mersenne
Twister is stable across versions for integer seeds and randrange).

Usage: colouring-gen.py OUTPUT.wcnf.gz [--vertices N] [--edges M]
       [--colours K] [--seed S] [--at-most-one]
"""

import argparse
import gzip
import random
import sys


def draw_edges(vertices, edges, rng):
    if vertices < 2 and edges > 0:
        sys.exit("colouring-gen: a graph with edges needs two vertices")
    if edges > vertices * (vertices - 1) // 2:
        sys.exit("colouring-gen: more edges than vertex pairs")
    seen = set()
    order = []
    while len(order) < edges:
        u = rng.randrange(vertices)
        v = rng.randrange(vertices)
        if u == v:
            continue
        key = (u, v) if u < v else (v, u)
        if key in seen:
            continue
        seen.add(key)
        order.append(key)
    return order


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output")
    parser.add_argument("--vertices", type=int, default=333_334)
    parser.add_argument("--edges", type=int, default=1_155_556)
    parser.add_argument("--colours", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--at-most-one", action="store_true")
    args = parser.parse_args()
    k = args.colours
    if args.vertices < 0 or args.edges < 0 or k < 1:
        sys.exit("colouring-gen: counts must not be negative, colours at least 1")

    rng = random.Random(args.seed)
    edges = draw_edges(args.vertices, args.edges, rng)
    pairs = [(c, d) for c in range(k) for d in range(c + 1, k)] if args.at_most_one else []
    clauses = args.vertices * (1 + len(pairs)) + len(edges) * k
    top = clauses + 1

    with gzip.open(args.output, "wt", compresslevel=6, encoding="ascii") as out:
        out.write(f"c {k}-colouring of a random graph: {args.vertices} vertices, "
                  f"{len(edges)} edges, seed {args.seed}, every clause soft\n")
        out.write(f"p wcnf {args.vertices * k} {clauses} {top}\n")
        chunk = []
        for v in range(args.vertices):
            base = v * k + 1
            chunk.append("1 " + " ".join(str(base + c) for c in range(k)) + " 0\n")
            for c, d in pairs:
                chunk.append(f"1 -{base + c} -{base + d} 0\n")
            if len(chunk) >= 65536:
                out.write("".join(chunk))
                chunk.clear()
        for u, v in edges:
            bu = u * k + 1
            bv = v * k + 1
            for c in range(k):
                chunk.append(f"1 -{bu + c} -{bv + c} 0\n")
            if len(chunk) >= 65536:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))


if __name__ == "__main__":
    main()
