#include "satsearch/SearchRounds.hpp"

#include <algorithm>
#include <utility>

#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "satsearch/CoreGuidedPhase.hpp"
#include "satsearch/SatImprovement.hpp"

void alternateWithPhases(SearchRounds& search, const SearchTurns& phases, const BitVector* start) {
    int64_t stallLimit = kFirstStallLimit;
    int64_t searchRatio = 1;
    int64_t resumeAt = 0;  // elapsed milliseconds before which no phase starts
    BitVector improved;
    bool proved = false;
    if (phases.cores != nullptr && start != nullptr && !runStopRequested.load()) {
        if (phases.cores->takeTurn(*start, improved)) search.continueFrom(improved);
        proved = phases.cores->provedOptimal() || phases.cores->refutedHardClauses();
    }
    while (!proved) {
        // A round that stalls too early goes on with a longer stall limit.
        int64_t roundLimit = stallLimit;
        bool stalled = search.runRound(roundLimit);
        while (stalled && elapsedMilliseconds() < resumeAt && !runStopRequested.load()) {
            roundLimit = std::min(roundLimit * 2, kLargestStallLimit);
            stalled = search.runRound(roundLimit);
        }
        if (!stalled || runStopRequested.load()) break;

        const int64_t phaseStart = elapsedMilliseconds();
        bool found = false;
        if (phases.improvement != nullptr) {
            found = phases.improvement->improve(search.bestAssignment(), improved);
            proved = phases.improvement->provedOptimal();
        }
        bool boundRose = false;
        if (phases.cores != nullptr && !proved && !runStopRequested.load()) {
            BitVector fromCores;
            if (phases.cores->takeTurn(found ? improved : search.bestAssignment(), fromCores)) {
                improved = std::move(fromCores);
                found = true;
            }
            boundRose = phases.cores->lowerBoundRoseInLastTurn();
            proved = phases.cores->provedOptimal() || phases.cores->refutedHardClauses();
        }
        const int64_t phaseEnd = elapsedMilliseconds();
        if (found) search.continueFrom(improved);
        if (found || boundRose) {
            stallLimit = kFirstStallLimit;
            searchRatio = 1;
        } else {
            stallLimit = std::min(stallLimit * 2, kLargestStallLimit);
            searchRatio = std::min(searchRatio * 2, kLargestSearchRatio);
        }
        if (proved) break;
        resumeAt = phaseEnd + searchRatio * (phaseEnd - phaseStart);
    }
    // A search that ended by itself (its limits, or nothing soft left to
    // satisfy) may end at the bound the cores proved.
    if (phases.cores != nullptr && !proved && !runStopRequested.load())
        phases.cores->proveIfBoundReached(search.bestAssignment());
}
