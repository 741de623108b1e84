"""The Python package: results against brute force, formula objects, files,
bad input, interrupts from a thread and from the callback, the GIL released
during a solve, Ctrl-C, and the example script. Runs with pytest in a
virtual environment that has the package installed (tests/python/run.sh)."""

import itertools
import math
import os
import random
import signal
import subprocess
import sys
import threading

import pytest

import anymaxsat

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECK_RESULT = os.path.join(ROOT, "tools", "check-result")


def cost_of(hard, soft, model):
    """The cost of a model of signed literals, or None when a hard clause fails."""
    true = {literal for literal in model if literal > 0}
    holds = lambda literal: (abs(literal) in true) == (literal > 0)
    if not all(any(holds(l) for l in clause) for clause in hard):
        return None
    return sum(weight for clause, weight in soft if not any(holds(l) for l in clause))


def optimum(variables, hard, soft):
    best = None
    for values in itertools.product([False, True], repeat=variables):
        model = [v + 1 if value else -(v + 1) for v, value in enumerate(values)]
        cost = cost_of(hard, soft, model)
        if cost is not None and (best is None or cost < best):
            best = cost
    return best


def random_instance(generator, variables):
    literal = lambda: generator.choice([1, -1]) * generator.randint(1, variables)
    hard = [[literal() for _ in range(generator.randint(2, 3))] for _ in range(generator.randint(0, 6))]
    soft = [([literal() for _ in range(generator.randint(1, 3))], generator.randint(1, 2**40))
            for _ in range(10)]
    return hard, soft


def test_random_instances_reach_the_optimum():
    generator = random.Random(4)
    for _ in range(20):
        hard, soft = random_instance(generator, 7)
        solver = anymaxsat.Solver()
        for clause in hard:
            solver.add_hard(clause)
        for clause, weight in soft:
            solver.add_soft(clause, weight)
        result = solver.solve(flips=200000, options="-satimprove -seed 2")
        best = optimum(7, hard, soft)
        if best is None:
            assert result.status == "infeasible"
            continue
        assert result.status in ("optimum", "feasible")
        assert cost_of(hard, soft, result.model) == result.cost == best
        assert result.lower_bound <= result.cost


class Formula:
    """The shape of the usual Python WCNF classes, without any of them."""

    def __init__(self, hard, soft):
        self.hard = [list(c) for c in hard]
        self.soft = [list(c) for c, _ in soft]
        self.wght = [w for _, w in soft]


def test_formula_objects_and_files_give_the_optimum(tmp_path):
    hard, soft = [[1, 2], [-2, 3]], [([-1], 4), ([-3], 2), ([-2, -3], 3), ([2], 1)]
    best = optimum(3, hard, soft)
    from_formula = anymaxsat.Solver(Formula(hard, soft)).solve(flips=50000, options="-satimprove")
    assert cost_of(hard, soft, from_formula.model) == from_formula.cost == best

    path = tmp_path / "instance.wcnf"
    lines = ["p wcnf 3 6 100"] + [f"100 {' '.join(map(str, c))} 0" for c in hard]
    lines += [f"{w} {' '.join(map(str, c))} 0" for c, w in soft]
    path.write_text("\n".join(lines) + "\n")
    from_file = anymaxsat.solve_file(str(path), flips=50000, options="-satimprove")
    output = f"o {from_file.cost}\nv {' '.join(map(str, from_file.model))}\n"
    checked = subprocess.run([CHECK_RESULT, "--expect-cost", str(best), str(path), "-"], input=output,
                             text=True, capture_output=True)
    assert checked.returncode == 0, checked.stdout + checked.stderr


class NotAList:
    hard = "1 2 0"
    soft = []
    wght = []


BAD_INPUT = [
    ("zero literal", lambda s: s.add_hard([1, 0]), ValueError, "literal 0"),
    ("literal 2**31", lambda s: s.add_hard([2**31]), ValueError, "2147483648"),
    ("literal -2**31", lambda s: s.add_soft([-(2**31)], 1), ValueError, "2147483648"),
    ("literal as text", lambda s: s.add_hard(["1"]), TypeError, "int"),
    ("literal as float", lambda s: s.add_hard([1.0]), TypeError, "int"),
    ("clause not a list", lambda s: s.add_hard(5), TypeError, "list"),
    ("clause as text", lambda s: s.add_hard("1 2"), TypeError, "list"),
    ("weight 2**64", lambda s: s.add_soft([1], 2**64), ValueError, "2**64"),
    ("negative weight", lambda s: s.add_soft([1], -1), ValueError, "weight -1"),
    ("formula lists", lambda s: s.add_formula(NotAList()), TypeError, "formula.hard"),
    ("negative timeout", lambda s: s.solve(timeout=-1), ValueError, "time limit"),
    ("NaN timeout", lambda s: s.solve(timeout=math.nan), ValueError, "time limit"),
    ("missing file", lambda s: s.read("/nonexistent.wcnf"), ValueError, "could not open file /nonexistent.wcnf"),
    ("unknown option", lambda s: s.solve(options="-nosuch"), ValueError, "-nosuch"),
    ("option out of range", lambda s: s.solve(options="-search 4"), ValueError,
     "ERROR value 4 for option search is not in range"),
]


@pytest.mark.parametrize("name,call,error,words", BAD_INPUT, ids=[case[0] for case in BAD_INPUT])
def test_bad_input_raises_and_leaves_the_solver_usable(name, call, error, words):
    solver = anymaxsat.Solver()
    solver.add_hard([1, 2])
    solver.add_soft([-1], 2)
    solver.add_soft([-2], 3)
    with pytest.raises(error) as raised:
        call(solver)
    assert words in str(raised.value)
    assert (solver.num_hard, solver.num_soft, solver.num_vars) == (1, 2, 2)
    result = solver.solve(flips=20000, options="-satimprove")
    assert result.cost == 2 and cost_of([[1, 2]], [([-1], 2), ([-2], 3)], result.model) == 2


def test_malformed_file_names_the_line(tmp_path):
    path = tmp_path / "bad.wcnf"
    path.write_text("p wcnf 2 2 10\n10 1 2 0\n5 -3 0\n")
    with pytest.raises(ValueError) as raised:
        anymaxsat.solve_file(str(path))
    assert "line 3: literal -3 exceeds the declared variable count 2" in str(raised.value)


def test_weight_zero_drops_the_clause():
    solver = anymaxsat.Solver()
    solver.add_soft([1], 0)
    solver.add_soft([-1], 1)
    assert solver.num_soft == 1
    assert solver.solve(flips=1000).cost == 0


def endless_solver():
    """Soft clauses that cannot all hold and nothing that proves the optimum:
    the solve goes on until interrupted."""
    hard, soft = [[1, 2]], [([1], 2), ([-1], 3), ([2, 3], 1), ([-2], 1), ([-3], 1)]
    solver = anymaxsat.Solver()
    for clause in hard:
        solver.add_hard(clause)
    for clause, weight in soft:
        solver.add_soft(clause, weight)
    return solver, hard, soft


def labelled_instance(generator, variables, soft_variables, hard_count, soft_count):
    """Hard 3-clauses over every variable, soft clauses of one to three
    literals over the first soft_variables (the others are in hard clauses
    only, which the CDCL start may eliminate)."""
    pick = lambda top: generator.choice([1, -1]) * generator.randint(1, top)
    hard = [[pick(variables) for _ in range(3)] for _ in range(hard_count)]
    soft = [([pick(soft_variables) for _ in range(generator.randint(1, 3))], generator.randint(1, 90))
            for _ in range(soft_count)]
    return hard, soft


@pytest.mark.parametrize("options", ["-search 1 -seed 2", "-satimprove -cores -seed 3"])
def test_each_improvement_carries_the_model_of_its_cost(options):
    hard, soft = labelled_instance(random.Random(29), 120, 80, 220, 190)
    solver = anymaxsat.Solver()
    for clause in hard:
        solver.add_hard(clause)
    for clause, weight in soft:
        solver.add_soft(clause, weight)
    seen = []
    result = solver.solve(flips=30000, options=options, with_model=True,
                          on_improve=lambda i: seen.append((i.cost, i.model)))
    assert len(seen) >= 2
    costs = [cost for cost, _ in seen]
    assert costs == sorted(set(costs), reverse=True)
    for cost, model in seen:
        assert [abs(literal) for literal in model] == list(range(1, 121))
        assert cost_of(hard, soft, model) == cost
    assert costs[-1] >= result.cost
    without = []
    solver.solve(flips=30000, options=options, on_improve=lambda i: without.append(i.model))
    assert without and all(model is None for model in without)


def test_interrupt_from_a_thread():
    solver, hard, soft = endless_solver()
    improved = threading.Event()
    stopper = threading.Thread(target=lambda: (improved.wait(), solver.interrupt()))
    stopper.start()
    result = solver.solve(on_improve=lambda improvement: improved.set())
    stopper.join()
    assert result.status == "feasible"
    assert cost_of(hard, soft, result.model) == result.cost == optimum(3, hard, soft)


def test_interrupt_from_the_callback():
    solver, hard, soft = endless_solver()
    costs = []

    def on_improve(improvement):
        costs.append(improvement.cost)
        solver.interrupt()

    result = solver.solve(on_improve=on_improve)
    assert costs and costs == sorted(costs, reverse=True)
    assert result.status == "feasible" and cost_of(hard, soft, result.model) == result.cost


def test_an_exception_in_the_callback_comes_out_of_solve():
    solver, _, _ = endless_solver()

    def on_improve(improvement):
        raise KeyError("enough")

    with pytest.raises(KeyError):
        solver.solve(on_improve=on_improve)
    assert solver.solve(flips=1000).status == "feasible"


def test_the_gil_is_released_during_a_solve():
    # The solve ends only through this thread, which must run Python code
    # while the solve runs.
    solver, hard, soft = endless_solver()
    counted = []

    def count_then_stop():
        for k in range(200):
            counted.append(k)
        solver.interrupt()

    improved = threading.Event()
    counter = threading.Thread(target=lambda: (improved.wait(), count_then_stop()))
    counter.start()
    result = solver.solve(on_improve=lambda improvement: improved.set())
    counter.join()
    assert len(counted) == 200
    assert result.status == "feasible" and cost_of(hard, soft, result.model) == result.cost


CTRL_C_CHILD = """
import sys, anymaxsat
solver = anymaxsat.Solver()
solver.add_hard([1, 2])
for clause, weight in (([1], 2), ([-1], 3), ([2, 3], 1), ([-2], 1), ([-3], 1)):
    solver.add_soft(clause, weight)
started = []
def on_improve(improvement):
    if not started:
        started.append(1)
        print("started", flush=True)
result = solver.solve(on_improve=on_improve)
print(result.status, result.cost, " ".join(map(str, result.model)), flush=True)
"""


def test_ctrl_c_returns_the_best_found():
    child = subprocess.Popen([sys.executable, "-c", CTRL_C_CHILD], stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline().strip() == "started"
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=60)
    assert child.returncode == 0
    status, cost, *model = out.split()
    hard, soft = [[1, 2]], [([1], 2), ([-1], 3), ([2, 3], 1), ([-2], 1), ([-3], 1)]
    assert status == "feasible" and cost_of(hard, soft, [int(l) for l in model]) == int(cost)


def test_the_example_script(tmp_path):
    example = os.path.join(ROOT, "examples", "python", "example.py")
    out = subprocess.run([sys.executable, example], capture_output=True, text=True, check=True).stdout
    assert "c status optimum" in out
    # The example's own instance, for the checker.
    instance = tmp_path / "example.wcnf"
    instance.write_text("p wcnf 3 5 15\n15 1 2 3 0\n3 -1 0\n5 -2 0\n2 -3 0\n4 -1 -3 0\n")
    best = optimum(3, [[1, 2, 3]], [([-1], 3), ([-2], 5), ([-3], 2), ([-1, -3], 4)])
    checked = subprocess.run([CHECK_RESULT, "--expect-cost", str(best), str(instance), "-"], input=out,
                             capture_output=True, text=True)
    assert checked.returncode == 0, checked.stdout + checked.stderr
