#pragma once
// The local search alternated with the SAT-based phases: the improvement
// (option satimprove) and the core-guided phase (option cores).
//
// Both local searches, each in rounds (satsearch/SearchRounds.hpp), alternated
// with the phases by the hand-over rule there. A step of SrSolver is one of
// its outer iterations.

#include <cstdint>

#include "instance/BitVector.hpp"
#include "satsearch/SatImprovement.hpp"
#include "satsearch/SearchRounds.hpp"

class SrSolver;
class WeightingSolver;

// The weighting search's rounds are counted in flips: a stall limit of N
// steps is N * kWeightingFlipsPerStep flips.
inline constexpr int64_t kWeightingFlipsPerStep = 1000;

// SrSolver::solve with the alternation in place of its single run of
// iterations: the same start, end, statistics and final check.
void solveWithSatImprovement(SrSolver& search, const SearchTurns& phases, BitVector startAssignment);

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
void runWeightingWithSatImprovement(WeightingSolver& search, const SearchTurns& phases, const BitVector& start);
