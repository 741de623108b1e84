#pragma once
// What the SAT-based improvement needs from a local search: a search that
// runs in rounds, hands over its best assignment when it stalls, and goes on
// from a better assignment found in between.
//
// Assignments hold one bit per internal variable of the working instance.
// A search plugs in by implementing these three calls (LocalSearchRounds in
// SatImprovementRun.cpp does it for SrSolver) and running
// alternateWithSatImprovement on it.

#include <cstdint>

#include "instance/BitVector.hpp"

class SearchRounds {
public:
    virtual ~SearchRounds() = default;
    // Runs the search from where it stands until its limits (time, steps), a
    // stop request, a complete solution, or `stallLimit` of its steps without
    // a new best. True only in the last case: the search can go on.
    virtual bool runRound(int64_t stallLimit) = 0;
    // The best assignment found so far.
    virtual BitVector bestAssignment() const = 0;
    // Makes the search go on from `improved`, which is better than its best,
    // keeping its statistics and step counters.
    virtual void continueFrom(const BitVector& improved) = 0;
};
