/*
 * Adapts the two local searches to the round interface that alternateWithPhases drives, and starts
 * that alternation. Each adapter converts the stall limit to its search's own unit and reports
 * whether the round ended by stalling. A better assignment comes back through continueFrom, which
 * notes the hand-over before loading it. improvementSources.holder must follow each change of
 * turn, since it tells whose assignment an improvement report reads.
 */
#include "pipeline/SatImprovementRun.hpp"

#include <algorithm>
#include <utility>

#include "localsearch/SrSolver.hpp"
#include "localsearch/WeightingSolver.hpp"
#include "pipeline/ImprovedAssignment.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"

namespace {

// The search's rounds report from the search, the time between them from
// the phases (ImprovedAssignment.hpp).
struct SearchRoundHolder {
    // Tied to scope so that the holder returns to the phases even when a round ends by an
    // exception.
    SearchRoundHolder() { improvementSources.holder = improvementSources.searchHolder; }
    ~SearchRoundHolder() { improvementSources.holder = improvementSources.phaseHolder; }
};

// SrSolver in rounds (see its section "Rounds").
class LocalSearchRounds : public SearchRounds {
public:
    explicit LocalSearchRounds(SrSolver& search) : search_(search) {}

    bool runRound(int64_t stallLimit) override {
        const SearchRoundHolder holder;
        // The search's limit is 32 bits wide: 3000000000 becomes 2147483647 instead of wrapping.
        search_.stallLimit = static_cast<int32_t>(std::min<int64_t>(stallLimit, INT32_MAX));
        search_.runIterations();
        // The stall limit can be reached together with a stop, a complete solution or another
        // limit; the search must not go on then.
        return search_.iterationsSinceNewBest >= search_.stallLimit && !search_.stopRequested.load() &&
               search_.objective != search_.searchTotalWeight && search_.iteration < search_.maxIterations &&
               elapsedWholeSeconds() < search_.timeoutSeconds;
    }
    BitVector bestAssignment() const override { return search_.bestAssignment(); }
    void continueFrom(const BitVector& improved) override {
        noteHandOver(improved);
        search_.resumeFrom(improved);
    }

private:
    SrSolver& search_;
};

}  // namespace

void solveWithSatImprovement(SrSolver& search, const SearchTurns& phases, BitVector startAssignment) {
    if (!search.beginSearch(std::move(startAssignment))) return;
    // With nothing unsatisfied at the start, the rounds and finishSearch are skipped, but the
    // statistics and final check still run.
    if (!search.unsatQueue.empty()) {
        if (!search.stopRequested.load()) {
            LocalSearchRounds rounds(search);
            // The core-guided phase's first turn starts from the search's start.
            BitVector start;
            if (phases.cores != nullptr) start = rounds.bestAssignment();
            improvementSources.holder = improvementSources.phaseHolder;
            alternateWithPhases(rounds, phases, phases.cores != nullptr ? &start : nullptr);
        }
        search.finishSearch();
    }
    search.printStatistics();
    search.finalCheck();
}

WeightingRounds::WeightingRounds(WeightingSolver& search, const BitVector& start) : search_(search), next_(start) {}

bool WeightingRounds::runRound(int64_t stallLimit) {
    // A limit of 5 steps gives 5000 flips; a product beyond INT64_MAX would be signed overflow, so
    // it saturates.
    const int64_t flips =
        stallLimit > INT64_MAX / kWeightingFlipsPerStep ? INT64_MAX : stallLimit * kWeightingFlipsPerStep;
    const SearchRoundHolder holder;
    const RoundEnd end = search_.runRound(next_, static_cast<uint64_t>(flips));
    next_ = search_.bestAssignment();
    return end == RoundEnd::Stall;
}

BitVector WeightingRounds::bestAssignment() const { return search_.bestAssignment(); }

void WeightingRounds::continueFrom(const BitVector& improved) {
    noteHandOver(improved);
    // Loading comes first because noteCurrent records the assignment the search then holds.
    search_.loadAssignment(improved);
    search_.noteCurrent();
    next_ = improved;
}

void runWeightingWithSatImprovement(WeightingSolver& search, const SearchTurns& phases, const BitVector& start) {
    WeightingRounds rounds(search, start);
    improvementSources.holder = improvementSources.phaseHolder;
    alternateWithPhases(rounds, phases, &start);
}
