"""Small formula families for the CNF tests: pigeon-hole, Tseitin parity on
a grid, an odd cycle of inequalities, random 3-CNF from a seeded generator
of our own (the same seed gives the same formula on every Python version),
a brute-force decision for up to 22 variables, and DIMACS output.

A formula is (variables, clauses) with clauses as lists of DIMACS literals.
"""
import gzip


class SplitMix64:
    """The splitmix64 generator: small, fast and fully defined."""

    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def below(self, n):
        """A number in [0, n) (the modulo bias is negligible for small n)."""
        return self.next() % n


def pigeon_hole(holes):
    """holes + 1 pigeons in `holes` holes; variable p * holes + h + 1 puts
    pigeon p in hole h. Unsatisfiable, and minimally so."""
    def var(p, h):
        return p * holes + h + 1
    clauses = [[var(p, h) for h in range(holes)] for p in range(holes + 1)]
    for h in range(holes):
        for p in range(holes + 1):
            for q in range(p + 1, holes + 1):
                clauses.append([-var(p, h), -var(q, h)])
    return (holes + 1) * holes, clauses


def tseitin_grid(rows, columns):
    """Parity constraints on a rows x columns grid graph: one variable per
    edge, at every vertex the edges sum to its charge modulo 2; one vertex
    has charge 1, all others 0, so the total charge is odd and the formula
    unsatisfiable (every edge counts twice)."""
    edges = {}
    for r in range(rows):
        for c in range(columns):
            if c + 1 < columns:
                edges[((r, c), (r, c + 1))] = len(edges) + 1
            if r + 1 < rows:
                edges[((r, c), (r + 1, c))] = len(edges) + 1
    clauses = []
    for r in range(rows):
        for c in range(columns):
            incident = [v for (a, b), v in edges.items() if (r, c) in (a, b)]
            charge = 1 if (r, c) == (0, 0) else 0
            # Forbid every assignment of the incident edges of wrong parity.
            for bits in range(1 << len(incident)):
                if bin(bits).count("1") % 2 != charge:
                    clauses.append([-v if bits >> i & 1 else v for i, v in enumerate(incident)])
    return len(edges), clauses


def odd_cycle(length):
    """Neighbours differ around a cycle of odd length: unsatisfiable, and
    every variable can be eliminated (resolving away one variable of the
    chain joins its neighbours by an equality)."""
    clauses = []
    for i in range(length):
        a, b = i + 1, (i + 1) % length + 1
        clauses += [[a, b], [-a, -b]]
    return length, clauses


def random_3cnf(seed, variables, clauses):
    """`clauses` clauses of three distinct variables with random signs."""
    rng = SplitMix64(seed)
    formula = []
    for _ in range(clauses):
        chosen = []
        while len(chosen) < 3:
            v = rng.below(variables) + 1
            if v not in chosen:
                chosen.append(v)
        formula.append([v if rng.below(2) else -v for v in chosen])
    return variables, formula


def brute_force(variables, clauses):
    """A model (list of DIMACS literals) or None when unsatisfiable.

    All 2^variables assignments at once: bit a of a Python integer stands
    for assignment a (variable i true in it when bit i - 1 of a is set), so
    a clause is the OR of its literals' bit patterns and the formula the AND
    of its clauses."""
    if variables > 22:
        raise ValueError("brute force is for at most 22 variables")
    size = 1 << variables
    full = (1 << size) - 1
    patterns = []
    for i in range(variables):
        block = 1 << i
        pattern, length = ((1 << block) - 1) << block, 2 * block
        while length < size:
            pattern |= pattern << length
            length *= 2
        patterns.append(pattern)
    satisfied = full
    for clause in clauses:
        mask = 0
        for lit in clause:
            mask |= patterns[lit - 1] if lit > 0 else full ^ patterns[-lit - 1]
        satisfied &= mask
        if not satisfied:
            return None
    a = (satisfied & -satisfied).bit_length() - 1
    return [v + 1 if a >> v & 1 else -(v + 1) for v in range(variables)]


def satisfies(model, clauses):
    """Whether every clause has a literal of the model."""
    true = set(model)
    return all(any(lit in true for lit in clause) for clause in clauses)


def write_dimacs(path, variables, clauses, comments=()):
    text = "".join("c %s\n" % line for line in comments)
    text += "p cnf %d %d\n" % (variables, len(clauses))
    text += "".join(" ".join(map(str, c)) + " 0\n" for c in clauses)
    if path.endswith(".gz"):
        # mtime=0: the same formula gives the same bytes.
        with open(path, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as f:
            f.write(text.encode())
    else:
        with open(path, "w") as f:
            f.write(text)
