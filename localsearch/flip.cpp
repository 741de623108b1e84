// Flips: the one primitive that changes the assignment.
//
// A flip walks the variable's occurrence list once. Every entry names a
// clause and the sign of the variable there, so the clause's literal is now
// true exactly when the sign equals the variable's new value. Counts that
// rise from 0 satisfy a clause and add its weight; counts that fall to 0
// break it and subtract the weight. The sum of these changes is the flip's
// objective change; there are no cached scores to update. The change is
// summed in 128 bits: a variable in several hard clauses of weight near 2^63
// changes the objective by more than 64 bits can hold.
//
// Every flip also inverts the variable's parity bit relative to the best and
// to the accepted assignment, so that both can be reached again by flipping
// back only the variables whose bit is set.

#include <cassert>

#include "localsearch/SrSolver.hpp"

template <bool kCollectBroken, bool kCollectDouble, bool kRecordUnsat>
WeightDelta SrSolver::flipWith(uint32_t v, std::vector<uint32_t>* brokenOut, std::vector<uint32_t>* doubleOut) {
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
    WeightDelta delta = 0;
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
    // The objective stays non-negative, so adding the signed change in
    // unsigned 128-bit arithmetic gives the exact new sum.
    objective += static_cast<WideWeight>(delta);
    return delta;
}

WeightDelta SrSolver::flipAndCollect(uint32_t v, std::vector<uint32_t>* brokenOut,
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
// returned: a flip that breaks nothing changes the objective by exactly that
// weight, so the trial needs no sum (and no weight reads) of its own.
//
// A clause may hold the same literal twice, and then the variable has two
// adjacent entries for it (a clause's literals are listed together). The
// entries of one clause are therefore judged as a group: refused when the
// variable owns every true literal of the clause. Without duplicates every
// group is a single entry and this is the plain rule "refuse when the count
// is 1 and the literal is true". Judging entries one by one would let a
// "free" flip break a clause (x v x). In an accepted group the count never
// falls below 1 during the flip, and an unsatisfied clause such as (x v x)
// gains its weight once, on the first rise from 0.
//
// Single-entry groups: most variables never occur twice in one clause (the
// construction marks those that do in repeatsClause), and their trial is one
// plain pass that stops at the first true literal of a clause with count 1;
// the visits are the entries up to and including that one, as in the grouped
// pass.
WeightDelta SrSolver::tryFreeFlip(uint32_t v) {
    assert(v < numVars());
    const uint32_t trueSign = currentAssignment[v] ? kSignBit : 0u;
    const int32_t* const counts = trueCounts.data();
    const OccurrenceEntry* entry = occurrencesBegin(v);
    const OccurrenceEntry* const end = occurrencesEnd(v);
    if (!repeatsClause[v]) {
        for (const OccurrenceEntry* e = entry; e != end; ++e) {
            if ((*e & kSignBit) == trueSign && counts[occurrenceClause(*e)] == 1) {
                clauseVisits += static_cast<uint64_t>(e - entry) + 1;
                return -1;
            }
        }
        clauseVisits += static_cast<uint64_t>(end - entry);
        entry = end;
    }
    while (entry != end) {
        const uint32_t k = occurrenceClause(*entry);
        int32_t trueHere = 0;
        do {
            ++clauseVisits;
            trueHere += (*entry & kSignBit) == trueSign ? 1 : 0;
            ++entry;
        } while (entry != end && occurrenceClause(*entry) == k);
        if (trueHere > 0 && counts[k] == trueHere) return -1;
    }
    const WeightDelta gained = flipWith<false, false, false>(v, nullptr, nullptr);
    assert(gained >= 0);
    return gained;
}
