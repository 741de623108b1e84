#pragma once
// What the SAT-based phases need from a local search: a search that runs in
// rounds, hands over its best assignment when it stalls, and goes on from a
// better assignment found in between.
//
// Assignments hold one bit per internal variable of the working instance.
// A search plugs in by implementing these three calls (the pipeline does it
// for both local searches, in SatImprovementRun.cpp) and running
// alternateWithPhases on it.
//
// The rule of the hand-over: the search runs until it has gone a stall limit
// of its steps without a new best and, since the last phase ended, for at
// least `searchRatio` times as long as that phase took; then the SAT-based
// phases take their turn from its best, and the search goes on from the
// improved assignment, or from where it stood when the phase found nothing.
// The stall limit starts at kFirstStallLimit steps and the ratio at 1; both
// double after every phase that finds nothing (so phases that do not pay
// take an ever smaller share of the run: a half, a third, a fifth, ...) and
// return to their start after one that improves. It all ends at the
// search's own limits, a stop request, or a proof that the best is optimal.
//
// With the core-guided phase still at work, the search's own progress
// counts too: when its best is no cheaper than after the last phases (and
// they found nothing cheaper either), the cores' turn may take up to half
// the time left, the search then runs for a quarter of the phases' time,
// and the limit and ratio grow no further, so the phases get most of the
// time while the search finds nothing and only they can end the run. Its
// rounds repeat at the same stall limit until its time is up rather than
// doubling it, which would run it far past its share.

#include <cstdint>

#include "instance/BitVector.hpp"

class CoreGuidedPhase;
class SatImprovement;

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

inline constexpr int64_t kFirstStallLimit = 2000;
inline constexpr int64_t kLargestStallLimit = 1 << 30;
inline constexpr int64_t kLargestSearchRatio = 1 << 20;

// The phases that take turns with a search at each hand-over, in this
// order; either may be absent. The core-guided phase starts from the better
// of the search's best and the improvement's result.
struct SearchTurns {
    SatImprovement* improvement = nullptr;
    CoreGuidedPhase* cores = nullptr;

    bool any() const { return improvement != nullptr || cores != nullptr; }
};

// Alternates any search in rounds with the phases until the search ends.
// A hand-over pays when a phase found a cheaper assignment or raised the
// lower bound (stall limit and ratio return to their start); otherwise they
// double. A proof of optimality or a
// refutation of the hard clauses ends it. When the search ends by itself,
// its best is proved optimal if it costs no more than the cores' bound.
// With `start` (the search's start assignment) the core-guided phase takes
// a first, short turn before the first round: a cheap first bound (its first
// round finds disjoint cores), and on small instances the proof at once. A
// model it finds waits for the first hand-over and goes to the search there
// (or at the search's end) only when the search found nothing as cheap, so
// that the search's first round starts from its own start.
void alternateWithPhases(SearchRounds& search, const SearchTurns& phases, const BitVector* start = nullptr);
inline void alternateWithSatImprovement(SearchRounds& search, SatImprovement& phase) {
    alternateWithPhases(search, SearchTurns{&phase, nullptr});
}
