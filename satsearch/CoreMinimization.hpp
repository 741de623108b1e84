#pragma once
// Core minimization: smaller cores give the core-guided phase stronger
// totalizers (fewer inputs, so "at least 2 falsified" says more).
//
// A core is a set of assumption literals that cannot all hold under the
// solver's clauses. Two steps, as in RC2 (Ignatiev, Morgado and
// Marques-Silva 2019), each solve under a conflict budget:
//  - trimming: solve under the core alone and take the failed assumptions
//    of the answer, while that shrinks it, a few rounds;
//  - reduction (destructive, literal by literal): drop one literal and
//    solve under the rest; unsatisfiable gives the smaller core of that
//    answer, anything else (a model, the budget) keeps the literal. Only
//    for cores up to a size limit.
// Fixed assumptions (given apart) hold in every solve and are never dropped:
// the result is a core under them.
// A step that runs out of budget or time leaves the core as it stands, so
// the result is always a core. The solver becoming inconsistent (the hard
// clauses refuted) ends the minimization; the caller sees solver.consistent.

#include <cstdint>
#include <span>
#include <vector>

#include "sat/Solver.hpp"

struct CoreMinimizationBudget {
    uint32_t trimRounds = 3;
    uint64_t trimConflicts = 1000;
    size_t reduceSizeLimit = 256;
    uint64_t reduceConflicts = 100;
};

class CoreMinimizer {
public:
    // Shrinks `core` in place; every solve ends at `deadlineMilliseconds` of
    // the run's clock or at a stop request at the latest. The solves' count
    // is added to `solves`. Every solve assumes `fixed` first.
    void minimize(Glucose::Solver& solver, std::vector<Glucose::Literal>& core,
                  const CoreMinimizationBudget& budget, int64_t deadlineMilliseconds, uint64_t& solves,
                  std::span<const Glucose::Literal> fixed = {});

private:
    // Keeps those of `candidate` whose negation the solver reports failed.
    void keepFailed(const Glucose::Solver& solver, const std::vector<Glucose::Literal>& candidate,
                    std::vector<Glucose::Literal>& kept);

    std::vector<Glucose::Literal> failed_;
    std::vector<Glucose::Literal> candidate_;
    std::vector<Glucose::Literal> assumed_;  // fixed then candidate
};
