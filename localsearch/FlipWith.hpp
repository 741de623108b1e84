#pragma once
// The flip loop itself (flip.cpp describes what a flip does), inline in a
// header so that the improvement step, which makes most flips, calls the
// variant it needs directly instead of through the dispatch of
// flipAndCollect.

#include <cassert>
#include <vector>

#include "localsearch/SrSolver.hpp"

template <bool kCollectBroken, bool kCollectDouble, bool kRecordUnsat>
inline WeightDelta SrSolver::flipWith(uint32_t v, std::vector<uint32_t>* brokenOut, std::vector<uint32_t>* doubleOut) {
    assert(v < numVars());
    changedSinceAccepted.flip(v);
    changedSinceAcceptedSet.insert(v);
    changedSinceBest.flip(v);
    changedSinceBestSet.insert(v);
    currentAssignment.flip(v);

    const uint32_t nowTrueSign = currentAssignment[v] ? kSignBit : 0u;
    const OccurrenceEntry* entry = occurrencesBegin(v);
    const OccurrenceEntry* const end = occurrencesEnd(v);
    clauseVisits += static_cast<uint64_t>(end - entry);

    int32_t* const counts = trueCounts.data();
    const WeightView weights = clauseWeights;
    WeightDelta delta = 0;
    for (; entry != end; ++entry) {
        const uint32_t k = occurrenceClause(*entry);
        // The weight is read only when the count moves between 0 and 1,
        // which is known once the count has arrived; requesting it together
        // with the count overlaps the two misses (weight prefetch).
        __builtin_prefetch(weights.indexAddress(k));
        if ((*entry & kSignBit) == nowTrueSign) {
            const int32_t before = counts[k]++;
            if (before == 0) delta += weights[k];
            else if (kCollectDouble && before == 1) {
                doubleOut->push_back(k);
                __builtin_prefetch(clauseLiteralStart.data() + k);  // its literals are scanned next
            }
        } else if (--counts[k] == 0) {
            delta -= weights[k];
            if (kRecordUnsat) unsatCandidates.insert(k);
            if (kCollectBroken) {
                brokenOut->push_back(k);
                __builtin_prefetch(clauseLiteralStart.data() + k);  // a candidate may come from it
            }
        }
    }
    // The objective stays non-negative, so adding the signed change in
    // unsigned 128-bit arithmetic gives the exact new sum.
    objective += static_cast<WideWeight>(delta);
    return delta;
}
