#pragma once
// The local search alternated with the SAT-based improvement (option
// satimprove).
//
// The rule of the hand-over: the search runs until it has gone a stall limit
// of its steps (outer iterations of SrSolver) without a new best and, since
// the last phase ended, for at least `searchRatio` times as long as that phase
// took; then one SAT-based improvement phase runs from its best, and the
// search goes on from the improved assignment, or from where it stood when
// the phase found nothing. The stall limit starts at kFirstStallLimit steps
// and the ratio at 1; both double after every phase that finds nothing (so
// phases that do not pay take an ever smaller share of the run: a half, a
// third, a fifth, ...) and return to their start after one that improves.
// It all ends at the search's own limits, a stop request, or a proof that
// the best is optimal.

#include <cstdint>

#include "instance/BitVector.hpp"
#include "pipeline/SatImprovement.hpp"
#include "pipeline/SearchRounds.hpp"

class SrSolver;
class WeightingSolver;

inline constexpr int64_t kFirstStallLimit = 2000;
inline constexpr int64_t kLargestStallLimit = 1 << 30;
inline constexpr int64_t kLargestSearchRatio = 1 << 20;

// The weighting search's rounds are counted in flips: a stall limit of N
// steps is N * kWeightingFlipsPerStep flips.
inline constexpr int64_t kWeightingFlipsPerStep = 1000;

// Alternates any search in rounds with the phase until the search ends.
void alternateWithSatImprovement(SearchRounds& search, SatImprovement& phase);

// SrSolver::solve with the alternation in place of its single run of
// iterations: the same start, end, statistics and final check.
void solveWithSatImprovement(SrSolver& search, SatImprovement& phase, BitVector startAssignment);

// The weighting search in rounds: every round starts afresh (new clause
// weights) from the phase's improved assignment after a phase that found
// one, else from the search's best.
class WeightingRounds : public SearchRounds {
public:
    WeightingRounds(WeightingSolver& search, const BitVector& start);
    bool runRound(int64_t stallLimit) override;
    BitVector bestAssignment() const override;
    // The improved assignment becomes the search's best at once, so that it
    // is the result also when no round follows (a proof, the limit).
    void continueFrom(const BitVector& improved) override;

private:
    WeightingSolver& search_;
    BitVector next_;
};

// The weighting search (option search 1) alternated with the phase from
// `start`. Each of its rounds starts with fresh clause weights, from the
// phase's improved assignment after a phase that found one, else from its
// best.
void runWeightingWithSatImprovement(WeightingSolver& search, SatImprovement& phase, const BitVector& start);
