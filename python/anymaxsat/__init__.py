"""anymaxsat: an anytime solver for weighted partial MaxSAT.

    import anymaxsat
    solver = anymaxsat.Solver()
    solver.add_hard([1, 2])
    solver.add_soft([-1], 3)
    solver.add_soft([-2, 3], 5)
    result = solver.solve(timeout=10, options="-satimprove")
    print(result.status, result.cost, result.model)

on_improve receives an Improvement (cost, seconds, lower_bound) for each
cheaper assignment; with with_model=True its model holds that assignment as
signed literals, its cost counted on the clauses as given (None otherwise,
which costs the solve nothing).

A solve runs without the GIL; Ctrl-C stops it and it returns the best result
found. Errors in the input (a clause, a file, an option, a limit) raise
ValueError (anymaxsat.Error) with the words the program would print.
"""

from ._anymaxsat import BusyError, Error, Improvement, Result
from ._anymaxsat import Solver as _NativeSolver

__all__ = ["Solver", "Result", "Improvement", "Error", "BusyError", "solve_file"]


class Solver(_NativeSolver):
    """The native solver, which can also start from a formula object.

    `formula` is any object with lists `hard` (clauses), `soft` (clauses)
    and `wght` (one weight per soft clause), the shape of the usual Python
    WCNF classes.
    """

    def __init__(self, formula=None):
        super().__init__()
        if formula is not None:
            self.add_formula(formula)

    def add_formula(self, formula):
        """Adds the hard and soft clauses of an object with hard, soft, wght."""
        try:
            hard, soft, weights = formula.hard, formula.soft, formula.wght
        except AttributeError as missing:
            raise TypeError("a formula needs the attributes hard, soft and wght") from missing
        for name, value in (("hard", hard), ("soft", soft), ("wght", weights)):
            if not isinstance(value, (list, tuple)):
                raise TypeError(f"formula.{name} must be a list, not {type(value).__name__}")
        if len(soft) != len(weights):
            raise ValueError(f"formula.soft has {len(soft)} clauses but formula.wght {len(weights)} weights")
        for clause in hard:
            self.add_hard(clause)
        for clause, weight in zip(soft, weights):
            self.add_soft(clause, weight)


def solve_file(path, *, timeout=None, flips=None, options="", on_improve=None, on_log=None, with_model=False):
    """Reads a WCNF file (plain, gzip, xz or bzip2) and solves it."""
    solver = Solver()
    solver.read(path)
    return solver.solve(timeout=timeout, flips=flips, options=options, on_improve=on_improve, on_log=on_log,
                        with_model=with_model)
