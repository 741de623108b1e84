/*
 * Shrinks a set of contradictory assumption literals by repeated budgeted solves, overwriting the
 * caller's core only after an unsatisfiable answer from a still consistent solver. Both loops put
 * the literals to try in candidate_, and keepFailed filters that copy back into the core. The
 * filter reads the failed assumptions of the latest solve, so it must run before the next one.
 */
#include "satsearch/CoreMinimization.hpp"

#include <algorithm>

#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "satsearch/BudgetedSolve.hpp"

namespace {

bool timeLeft(int64_t deadlineMilliseconds) {
    return !runStopRequested.load(std::memory_order_relaxed) && elapsedMilliseconds() < deadlineMilliseconds;
}

}  // namespace

void CoreMinimizer::keepFailed(const Glucose::Solver& solver, const std::vector<Glucose::Literal>& candidate,
                               std::vector<Glucose::Literal>& kept) {
    failed_.assign(solver.failedAssumptions.begin(), solver.failedAssumptions.end());
    std::sort(failed_.begin(), failed_.end());
    // Must not be the same vector as candidate, which would be emptied here before it is read.
    kept.clear();
    // Walking candidate, not the failed list, preserves its order and leaves out failed literals
    // that come from the fixed assumptions.
    for (const Glucose::Literal a : candidate)
        if (std::binary_search(failed_.begin(), failed_.end(), Glucose::negate(a))) kept.push_back(a);
}

void CoreMinimizer::minimize(Glucose::Solver& solver, std::vector<Glucose::Literal>& core,
                             const CoreMinimizationBudget& budget, int64_t deadlineMilliseconds, uint64_t& solves,
                             std::span<const Glucose::Literal> fixed) {
    const auto solveUnder = [&](const std::vector<Glucose::Literal>& literals, uint64_t conflicts) {
        assumed_.assign(fixed.begin(), fixed.end());
        assumed_.insert(assumed_.end(), literals.begin(), literals.end());
        ++solves;
        return solveWithinBudget(solver, assumed_, conflicts, deadlineMilliseconds);
    };
    for (uint32_t round = 0; round < budget.trimRounds && core.size() > 1 && timeLeft(deadlineMilliseconds);
         ++round) {
        const Glucose::TruthValue answer = solveUnder(core, budget.trimConflicts);
        // Unlike the break below, this also skips the reduction.
        if (answer != Glucose::truthFalse || !solver.consistent) return;
        candidate_ = core;
        keepFailed(solver, candidate_, core);
        if (core.size() == candidate_.size()) break;
    }
    if (core.size() > budget.reduceSizeLimit) return;
    size_t i = 0;
    while (i < core.size() && core.size() > 1 && timeLeft(deadlineMilliseconds)) {
        candidate_.clear();
        // With core a b c d and i = 1, the solve assumes a c d; if a and d fail, core becomes a d
        // and i = 1 now names d.
        for (size_t k = 0; k < core.size(); ++k)
            if (k != i) candidate_.push_back(core[k]);
        const Glucose::TruthValue answer = solveUnder(candidate_, budget.reduceConflicts);
        if (answer == Glucose::truthFalse) {
            if (!solver.consistent) return;
            // A subset of the candidate in its order: the literals before
            // position i were needed when tested, so testing goes on there.
            keepFailed(solver, candidate_, core);
        } else {
            ++i;
        }
    }
}
