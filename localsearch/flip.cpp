// Flips: the one primitive that changes the assignment.
//
// A flip walks the variable's occurrence list once. Every entry names a
// clause and the sign of the variable there, so the clause's literal is now
// true exactly when the sign equals the variable's new value. Counts that
// rise from 0 satisfy a clause and add its weight; counts that fall to 0
// break it and subtract the weight. The sum of these changes is the flip's
// objective change; there are no cached scores to update.
//
// Every flip also inverts the variable's parity bit relative to the best and
// to the accepted assignment, so that both can be reached again by flipping
// back only the variables whose bit is set.

#include <cassert>

#include "localsearch/SrSolver.hpp"

template <bool kCollectBroken, bool kCollectDouble, bool kRecordUnsat>
int64_t SrSolver::flipWith(uint32_t v, std::vector<uint32_t>* brokenOut, std::vector<uint32_t>* doubleOut) {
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
    const uint64_t* const weights = clauseWeights.data();
    // Unsigned arithmetic: weights are unsigned 64-bit and the change wraps
    // exactly as the objective does; it is read back as a signed value.
    uint64_t delta = 0;
    for (; entry != end; ++entry) {
        const uint32_t k = occurrenceClause(*entry);
        if ((*entry & kSignBit) == nowTrueSign) {
            const int32_t before = counts[k]++;
            if (before == 0) delta += weights[k];
            else if (kCollectDouble && before == 1) {
                doubleOut->push_back(k);
                __builtin_prefetch(&clauseLiteralStart[k]);  // its literals are scanned next
            }
        } else if (--counts[k] == 0) {
            delta -= weights[k];
            if (kRecordUnsat) unsatCandidates.insert(k);
            if (kCollectBroken) {
                brokenOut->push_back(k);
                __builtin_prefetch(&clauseLiteralStart[k]);  // a candidate may come from it
            }
        }
    }
    objective += delta;
    return static_cast<int64_t>(delta);
}

int64_t SrSolver::flipAndCollect(uint32_t v, std::vector<uint32_t>* brokenOut,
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

// Trial flip: first one pass that only reads. A clause all of whose true
// literals are this variable's would break, so the flip is refused; the
// visits of the trial stay counted. Otherwise the flip is made (its own pass
// counts the visits again) and the weight of the clauses it satisfies is
// returned.
//
// A clause may hold the same literal twice, and then the variable has two
// adjacent entries for it (a clause's literals are listed together). The
// entries of one clause are therefore judged as a group: refused when the
// variable owns every true literal of the clause, gained once when the clause
// is unsatisfied. Without duplicates every group is a single entry and this
// is the plain rule "refuse when the count is 1 and the literal is true".
// Judging entries one by one would let a "free" flip break a clause (x v x)
// and count the gain of an unsatisfied (x v x) twice.
int64_t SrSolver::tryFreeFlip(uint32_t v) {
    assert(v < numVars());
    const uint32_t trueSign = currentAssignment[v] ? kSignBit : 0u;
    const int32_t* const counts = trueCounts.data();
    uint64_t gained = 0;
    const OccurrenceEntry* entry = occurrencesBegin(v);
    const OccurrenceEntry* const end = occurrencesEnd(v);
    while (entry != end) {
        const uint32_t k = occurrenceClause(*entry);
        int32_t trueHere = 0;
        do {
            ++clauseVisits;
            trueHere += (*entry & kSignBit) == trueSign ? 1 : 0;
            ++entry;
        } while (entry != end && occurrenceClause(*entry) == k);
        const int32_t count = counts[k];
        if (trueHere > 0 && count == trueHere) return -1;
        if (count == 0) gained += clauseWeights[k];
    }
    flipWith<false, false, false>(v, nullptr, nullptr);
    return static_cast<int64_t>(gained);
}
