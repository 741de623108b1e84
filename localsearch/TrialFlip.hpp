#pragma once
// The read-only pass of a trial flip, inline: plateau moves and the free
// flips of improvement steps make millions of trials, most of them refused
// after an entry or two, so a call per trial would cost as much as the trial.
//
// A clause all of whose true literals are the variable's would break, so the
// flip is refused; the visits of the trial stay counted either way.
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

#include <cassert>

#include "localsearch/SrSolver.hpp"

inline bool SrSolver::freeFlipRefused(uint32_t v) {
    assert(v < numVars());
    const uint32_t trueSign = currentAssignment[v] ? kSignBit : 0u;
    const int32_t* const counts = trueCounts.data();
    const OccurrenceEntry* entry = occurrencesBegin(v);
    const OccurrenceEntry* const end = occurrencesEnd(v);
    if (!repeatsClause[v]) {
        for (const OccurrenceEntry* e = entry; e != end; ++e) {
            if ((*e & kSignBit) == trueSign && counts[occurrenceClause(*e)] == 1) {
                clauseVisits += static_cast<uint64_t>(e - entry) + 1;
                return true;
            }
        }
        clauseVisits += static_cast<uint64_t>(end - entry);
        return false;
    }
    while (entry != end) {
        const uint32_t k = occurrenceClause(*entry);
        int32_t trueHere = 0;
        do {
            ++clauseVisits;
            trueHere += (*entry & kSignBit) == trueSign ? 1 : 0;
            ++entry;
        } while (entry != end && occurrenceClause(*entry) == k);
        if (trueHere > 0 && counts[k] == trueHere) return true;
    }
    return false;
}
