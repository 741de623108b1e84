// Flips: the one primitive that changes the assignment.
//
// A flip walks the variable's occurrence list once. Every entry names a
// clause and the sign of the variable there, so the clause's literal is now
// true exactly when the sign equals the variable's new value. Counts that
// rise from 0 satisfy a clause and add its weight; counts that fall to 0
// break it and subtract the weight. The sum of these changes is the flip's
// objective change; there are no cached scores to update. The change is
// summed in 128 bits: a variable in several hard clauses of weight near 2^63
// changes the objective by more than 64 bits can hold.
//
// Every flip also inverts the variable's parity bit relative to the best and
// to the accepted assignment, so that both can be reached again by flipping
// back only the variables whose bit is set.

#include <cassert>

#include "localsearch/FlipWith.hpp"
#include "localsearch/SrSolver.hpp"
#include "localsearch/TrialFlip.hpp"

WeightDelta SrSolver::flipAndCollect(uint32_t v, std::vector<uint32_t>* brokenOut,
                                     std::vector<uint32_t>* doubleOut, bool recordUnsat) {
    if (brokenOut != nullptr) {
        if (doubleOut != nullptr) {
            return recordUnsat ? flipWith<true, true, true>(v, brokenOut, doubleOut)
                               : flipWith<true, true, false>(v, brokenOut, doubleOut);
        }
        return recordUnsat ? flipWith<true, false, true>(v, brokenOut, nullptr)
                           : flipWith<true, false, false>(v, brokenOut, nullptr);
    }
    if (doubleOut != nullptr) {
        return recordUnsat ? flipWith<false, true, true>(v, nullptr, doubleOut)
                           : flipWith<false, true, false>(v, nullptr, doubleOut);
    }
    return recordUnsat ? flipWith<false, false, true>(v, nullptr, nullptr)
                       : flipWith<false, false, false>(v, nullptr, nullptr);
}

void SrSolver::flipVariable(uint32_t v, bool recordUnsat) {
    if (recordUnsat) flipWith<false, false, true>(v, nullptr, nullptr);
    else flipWith<false, false, false>(v, nullptr, nullptr);
}

// Trial flip (the read-only pass is freeFlipRefused, TrialFlip.hpp): a
// refused flip changes nothing but the visit count. Otherwise the flip is
// made (its own pass counts the visits again) and the weight of the clauses
// it satisfies is returned: a flip that breaks nothing changes the objective
// by exactly that weight, so the trial needs no sum (and no weight reads) of
// its own.
WeightDelta SrSolver::tryFreeFlip(uint32_t v) {
    if (freeFlipRefused(v)) return -1;
    return flipFreely(v);
}

WeightDelta SrSolver::flipFreely(uint32_t v) {
    const WeightDelta gained = flipWith<false, false, false>(v, nullptr, nullptr);
    assert(gained >= 0);
    return gained;
}
