#include "satsearch/SearchRounds.hpp"

#include <algorithm>
#include <utility>

#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "satsearch/CoreGuidedPhase.hpp"
#include "satsearch/SatImprovement.hpp"
#include "satsearch/SoftLiterals.hpp"

namespace {

// While the search's rounds find nothing and the cores raise the bound, the
// search runs for this fraction of the phases' time only.
constexpr int64_t kFavouredShareDivisor = 4;

}  // namespace

void alternateWithPhases(SearchRounds& search, const SearchTurns& phases, const BitVector* start) {
    int64_t stallLimit = kFirstStallLimit;
    int64_t searchRatio = 1;
    // The search's best cost (by the cores' count) when the last phases ended.
    uint64_t costAfterPhases = SoftLiterals::kInfeasible;
    int64_t resumeAt = 0;  // elapsed milliseconds before which no phase starts
    BitVector improved;
    bool proved = false;
    // A model of the cores' first turn waits for the first hand-over and
    // goes to the search only when its own first round found nothing as
    // cheap: a search that starts from its own start assignment often
    // goes further than one put down at once in the cores' model.
    BitVector firstModel;
    if (phases.cores != nullptr && start != nullptr && !runStopRequested.load()) {
        if (phases.cores->takeTurn(*start, improved)) firstModel = std::move(improved);
        proved = phases.cores->provedOptimal() || phases.cores->refutedHardClauses();
        // A proof ends the run at once, with the search at the model proved.
        if (proved && !firstModel.empty()) search.continueFrom(firstModel);
    }
    while (!proved) {
        // A round that stalls too early goes on with a longer stall limit;
        // with the cores at the same limit, so that the search does not run
        // far past its share.
        int64_t roundLimit = stallLimit;
        bool stalled = search.runRound(roundLimit);
        while (stalled && elapsedMilliseconds() < resumeAt && !runStopRequested.load()) {
            if (phases.cores == nullptr) roundLimit = std::min(roundLimit * 2, kLargestStallLimit);
            stalled = search.runRound(roundLimit);
        }
        if (!stalled || runStopRequested.load()) break;

        const int64_t phaseStart = elapsedMilliseconds();
        bool searchImproved = true;
        if (phases.cores != nullptr) {
            const uint64_t cost = phases.cores->softCostOf(search.bestAssignment());
            searchImproved = cost < costAfterPhases;
        }
        bool found = false;
        if (!firstModel.empty()) {
            found = phases.cores->softCostOf(firstModel) < phases.cores->softCostOf(search.bestAssignment());
            if (found) improved = std::move(firstModel);
            firstModel = BitVector();
        }
        if (phases.improvement != nullptr) {
            BitVector fromImprovement;
            if (phases.improvement->improve(found ? improved : search.bestAssignment(), fromImprovement)) {
                improved = std::move(fromImprovement);
                found = true;
            }
            proved = phases.improvement->provedOptimal();
        }
        bool boundRose = false;
        if (phases.cores != nullptr && !proved && !runStopRequested.load()) {
            BitVector fromCores;
            if (phases.cores->takeTurn(found ? improved : search.bestAssignment(), fromCores,
                                       !found && !searchImproved)) {
                improved = std::move(fromCores);
                found = true;
            }
            boundRose = phases.cores->lowerBoundRoseInLastTurn();
            proved = phases.cores->provedOptimal() || phases.cores->refutedHardClauses();
        }
        const int64_t phaseEnd = elapsedMilliseconds();
        if (found) search.continueFrom(improved);
        if (phases.cores != nullptr) costAfterPhases = phases.cores->softCostOf(search.bestAssignment());
        // With the cores at work, a search that found nothing since the
        // last hand-over gets a quarter of the phases' time, and its limit
        // and ratio grow no further.
        const bool coresAtWork = phases.cores != nullptr && phases.cores->atWork();
        const bool phaseFavoured = !found && !searchImproved && coresAtWork;
        if (found || boundRose) {
            stallLimit = kFirstStallLimit;
            searchRatio = 1;
        } else if (!coresAtWork || searchImproved) {
            stallLimit = std::min(stallLimit * 2, kLargestStallLimit);
            searchRatio = std::min(searchRatio * 2, kLargestSearchRatio);
        }
        if (proved) break;
        const int64_t phaseTime = phaseEnd - phaseStart;
        resumeAt = phaseEnd + (phaseFavoured ? phaseTime / kFavouredShareDivisor : searchRatio * phaseTime);
    }
    // A first model that never reached a hand-over reaches the search now
    // when it is still the cheaper: its cost was reported.
    if (!firstModel.empty() &&
        phases.cores->softCostOf(firstModel) < phases.cores->softCostOf(search.bestAssignment()))
        search.continueFrom(firstModel);
    // A search that ended by itself (its limits, or nothing soft left to
    // satisfy) may end at the bound the cores proved.
    if (phases.cores != nullptr && !proved && !runStopRequested.load())
        phases.cores->proveIfBoundReached(search.bestAssignment());
}
