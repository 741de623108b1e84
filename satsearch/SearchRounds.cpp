#include "satsearch/SearchRounds.hpp"

#include <algorithm>

#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "satsearch/SatImprovement.hpp"

void alternateWithSatImprovement(SearchRounds& search, SatImprovement& phase) {
    int64_t stallLimit = kFirstStallLimit;
    int64_t searchRatio = 1;
    int64_t resumeAt = 0;  // elapsed milliseconds before which no phase starts
    BitVector improved;
    for (;;) {
        // A round that stalls too early goes on with a longer stall limit.
        int64_t roundLimit = stallLimit;
        bool stalled = search.runRound(roundLimit);
        while (stalled && elapsedMilliseconds() < resumeAt && !runStopRequested.load()) {
            roundLimit = std::min(roundLimit * 2, kLargestStallLimit);
            stalled = search.runRound(roundLimit);
        }
        if (!stalled || runStopRequested.load()) break;

        const int64_t phaseStart = elapsedMilliseconds();
        const bool found = phase.improve(search.bestAssignment(), improved);
        const int64_t phaseEnd = elapsedMilliseconds();
        if (found) {
            search.continueFrom(improved);
            stallLimit = kFirstStallLimit;
            searchRatio = 1;
        } else {
            stallLimit = std::min(stallLimit * 2, kLargestStallLimit);
            searchRatio = std::min(searchRatio * 2, kLargestSearchRatio);
        }
        if (phase.provedOptimal()) break;
        resumeAt = phaseEnd + searchRatio * (phaseEnd - phaseStart);
    }
}
