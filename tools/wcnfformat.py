"""Reading and writing of MaxSAT instances, independent of the solver's own code.

The harness tools (result checker, brute force, generator, shrinker, drivers)
share this module so that they all read instances the same way. It knows four
textual formats:

  old      "p wcnf N M TOP": every clause line starts with its weight; a clause
           whose weight is at least TOP is hard.
  legacy   "p wcnf N M": weighted, no hard clauses.
  cnf      "p cnf N M": every clause is soft with weight 1.
  2022     no problem line; a clause line starts with "h" (hard) or with its
           weight (soft). Soft lines of weight 0 are ignored.

Clauses end with the literal 0, not with the line end, so one clause may span
several lines. Lines whose first non-blank byte is 'c' are comments. Files may
be plain or compressed with gzip, xz or bzip2; the compression is recognised
from the first bytes, not from the file name.

Weights are Python integers, so sums never overflow here; the solver itself
computes in unsigned 64-bit arithmetic.
"""

import bz2
import gzip
import lzma
import sys
from dataclasses import dataclass, field


class FormatError(Exception):
    """The instance text is not a well-formed instance in any known format."""


@dataclass
class Clause:
    literals: list          # signed, 1-based variable numbers
    weight: int             # for hard clauses: the file's weight (old) or 0 (2022)
    hard: bool
    line: int               # line on which the clause starts (1-based)


@dataclass
class Instance:
    format: str                       # "old", "legacy", "cnf" or "2022"
    declared_vars: int                # None in the 2022 format
    declared_clauses: int             # None in the 2022 format
    top: int                          # None unless format == "old"
    clauses: list = field(default_factory=list)
    ignored_zero_weight: int = 0      # number of weight-0 clause lines skipped

    def hard_clauses(self):
        return [c for c in self.clauses if c.hard]

    def soft_clauses(self):
        return [c for c in self.clauses if not c.hard]

    def soft_weight_sum(self):
        return sum(c.weight for c in self.clauses if not c.hard)

    def used_variables(self):
        """Variables that occur in some clause that counts (weight-0 lines excluded)."""
        used = set()
        for c in self.clauses:
            for lit in c.literals:
                used.add(abs(lit))
        return used

    def max_used_variable(self):
        used = self.used_variables()
        return max(used) if used else 0

    def variable_limit(self):
        """Highest variable number an assignment may mention."""
        if self.declared_vars is not None:
            return self.declared_vars
        return self.max_used_variable()


GZIP_MAGIC = b"\x1f\x8b"
XZ_MAGIC = b"\xfd7zXZ\x00"
BZIP2_MAGIC = b"BZh"


def decompress(data):
    """Returns the plain bytes of a file's contents, whatever its compression."""
    try:
        if data.startswith(GZIP_MAGIC):
            return gzip.decompress(data)
        if data.startswith(XZ_MAGIC):
            return lzma.decompress(data)
        if data.startswith(BZIP2_MAGIC):
            return bz2.decompress(data)
    except (OSError, EOFError, lzma.LZMAError, ValueError) as e:
        raise FormatError(f"cannot decompress: {e}") from e
    return data


def read_bytes(path):
    if path == "-":
        return decompress(sys.stdin.buffer.read())
    with open(path, "rb") as f:
        return decompress(f.read())


def parse_int(token, what, line):
    # int() would also accept "1_000" and non-ASCII digits; the format does not.
    body = token[1:] if token[:1] in "+-" else token
    if not body or not body.isascii() or not body.isdigit():
        raise FormatError(f"line {line}: {what} expected, found '{token}'")
    return int(token)


def parse_problem_line(tokens, line):
    if len(tokens) < 2 or tokens[0] != "p" or tokens[1] not in ("wcnf", "cnf"):
        raise FormatError(f"line {line}: malformed problem line")
    numbers = [parse_int(t, "number on the problem line", line) for t in tokens[2:]]
    if any(n < 0 for n in numbers):
        raise FormatError(f"line {line}: negative count on the problem line")
    if tokens[1] == "cnf":
        if len(numbers) != 2:
            raise FormatError(f"line {line}: 'p cnf' needs two numbers")
        return "cnf", numbers[0], numbers[1], None
    if len(numbers) == 2:
        return "legacy", numbers[0], numbers[1], None
    if len(numbers) == 3:
        return "old", numbers[0], numbers[1], numbers[2]
    raise FormatError(f"line {line}: 'p wcnf' needs two or three numbers")


def parse_instance(text):
    """Parses instance text (str) into an Instance; raises FormatError."""
    inst = None
    lits = None          # literals of the clause under construction, None between clauses
    weight = 0
    hard = False
    start_line = 0
    for lineno, raw in enumerate(text.splitlines(), 1):
        stripped = raw.lstrip()
        if not stripped:
            continue
        if stripped[0] == "c":
            continue
        tokens = stripped.split()
        if tokens[0] == "p":
            if inst is not None:
                raise FormatError(f"line {lineno}: second problem line")
            fmt, nvars, nclauses, top = parse_problem_line(tokens, lineno)
            inst = Instance(fmt, nvars, nclauses, top)
            continue
        if inst is None:
            # The first clause line before any problem line: the 2022 format.
            inst = Instance("2022", None, None, None)
        for tok in tokens:
            if lits is None:
                start_line = lineno
                lits = []
                if inst.format == "cnf":
                    weight, hard = 1, False
                elif tok == "h" and inst.format == "2022":
                    weight, hard = 0, True
                    continue
                else:
                    if tok[0] in "+-":
                        raise FormatError(f"line {lineno}: clause weight expected, found '{tok}'")
                    weight = parse_int(tok, "clause weight", lineno)
                    hard = inst.format == "old" and weight >= inst.top and weight > 0
                    continue
            lit = parse_int(tok, "literal", lineno)
            if lit != 0:
                if inst.declared_vars is not None and abs(lit) > inst.declared_vars:
                    raise FormatError(
                        f"line {lineno}: literal {lit} beyond the declared "
                        f"{inst.declared_vars} variables")
                lits.append(lit)
                continue
            if weight == 0 and not hard:
                # A weight-0 line constrains nothing; the solver drops it too.
                inst.ignored_zero_weight += 1
            else:
                inst.clauses.append(Clause(lits, weight, hard, start_line))
            lits = None
    if lits is not None:
        raise FormatError(f"line {start_line}: clause without terminating 0")
    if inst is None:
        inst = Instance("2022", None, None, None)
    return inst


def read_instance(path):
    return parse_instance(read_bytes(path).decode("latin-1"))


def clause_satisfied(literals, value):
    """value maps a variable to True/False; every variable must be present."""
    for lit in literals:
        if value[abs(lit)] == (lit > 0):
            return True
    return False


def cost_of(inst, value):
    """(falsified hard clauses, cost) of a complete assignment of the used variables."""
    falsified_hard = []
    cost = 0
    for c in inst.clauses:
        if clause_satisfied(c.literals, value):
            continue
        if c.hard:
            falsified_hard.append(c)
        else:
            cost += c.weight
    return falsified_hard, cost


def format_old(inst, top=None, header_comment=None):
    """Text of the instance in the old "p wcnf N M TOP" format.

    Hard clauses get weight TOP; when the instance has no top (2022, legacy,
    cnf), TOP becomes 1 + the sum of the soft weights."""
    if top is None:
        top = inst.top if inst.top is not None else inst.soft_weight_sum() + 1
    nvars = inst.declared_vars if inst.declared_vars is not None else inst.max_used_variable()
    out = []
    if header_comment:
        for line in header_comment.splitlines():
            out.append("c " + line if line else "c")
    out.append(f"p wcnf {nvars} {len(inst.clauses)} {top}")
    for c in inst.clauses:
        w = max(c.weight, top) if c.hard else c.weight
        out.append(" ".join([str(w)] + [str(l) for l in c.literals] + ["0"]))
    return "\n".join(out) + "\n"


def format_2022(inst, header_comment=None):
    out = []
    if header_comment:
        for line in header_comment.splitlines():
            out.append("c " + line if line else "c")
    for c in inst.clauses:
        head = "h" if c.hard else str(c.weight)
        out.append(" ".join([head] + [str(l) for l in c.literals] + ["0"]))
    return "\n".join(out) + "\n"
