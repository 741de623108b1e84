/*
 * Hands one solve its assumptions and limits through the solver's own fields, then resets the
 * limits and assumptions once the answer is held.
 */
#include "satsearch/BudgetedSolve.hpp"

#include <algorithm>

#include "run/RunState.hpp"

Glucose::TruthValue solveWithinBudget(Glucose::Solver& solver, std::span<const Glucose::Literal> assumptions,
                                      uint64_t conflictBudget, int64_t deadlineMilliseconds) {
    solver.assumptionLiterals.clear();
    for (const Glucose::Literal a : assumptions) solver.assumptionLiterals.push(a);
    solver.conflictLimit = conflictBudget;
    // Zero or a negative deadline becomes 1, since 0 is the idle value stored after the solve.
    solver.deadlineMilliseconds = std::max<int64_t>(deadlineMilliseconds, 1);
    solver.interruptFlag = &runStopRequested;
    solver.silentRun = true;
    solver.noTimeLimit = false;
    const Glucose::TruthValue answer = solver.solveWithAssumptions(false, false);
    // These are fixed idle values, not saved ones: limits set before the call do not survive it.
    solver.silentRun = false;
    solver.conflictLimit = 0;
    solver.deadlineMilliseconds = 0;
    solver.interruptFlag = nullptr;
    solver.assumptionLiterals.clear();
    return answer;
}
