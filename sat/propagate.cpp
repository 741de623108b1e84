// Unit propagation with two watched literals.
//
// Binary clauses come first, from their own table: the watch entry holds
// the other literal, so a binary clause is propagated without reading the
// arena. Long clauses keep a blocking literal in each entry (Chu, Harwood
// and Stuckey, "Cache conscious data structures for Boolean satisfiability
// solvers", 2009): when it is true the clause is skipped unread. The watch
// list being scanned is compacted in place, so the loop allocates nothing
// except when a clause moves to another literal's list. Such a push may move
// the table's other lists, the scanned one included (all lists share one
// array), so the scan keeps its positions as indices into the list and
// fetches the list's address again when the push reports a move.

#include "sat/Solver.hpp"

namespace Glucose {

void Solver::assignLiteral(Literal p, ClauseRef reason) {
    const Variable v = variableOf(p);
    assert(assignment[v] == truthUndefined);
    assignment[v] = static_cast<TruthValue>(p & 1);
    variableInfo[v] = VariableInfo{reason, decisionLevel()};
    assignmentTrail.pushUnchecked(p);
}

ClauseRef Solver::propagateUnits() {
    longWatches.cleanAll();
    binaryWatches.cleanAll();

    ClauseRef conflict = noClause;
    int64_t propagated = 0;
    TruthValue* const values = assignment.data();
    uint32_t* const memory = clauseArena.memory;
    // Value tests on raw codes: literal l is true when the byte of its
    // variable equals its sign bit, false when it equals the flipped bit.
    const auto isTrueLit = [values](Literal l) { return values[l >> 1] == (l & 1); };
    const auto isFalseLit = [values](Literal l) { return values[l >> 1] == ((l & 1) ^ 1); };

    while (propagationHead < assignmentTrail.size()) {
        const Literal p = assignmentTrail[propagationHead++];
        ++propagated;

        // Binary clauses: a false partner is an immediate conflict.
        {
            const WatchTable::List binaries = binaryWatches[p];
            const WatchEntry* w = binaries.begin();
            const WatchEntry* const wEnd = binaries.end();
            for (; w != wEnd; ++w) {
                const Literal q = w->blocker;
                if (isFalseLit(q)) {
                    statisticsCounters[Statistic::propagations] += propagated;
                    return w->clause;
                }
                if (values[q >> 1] == truthUndefined) assignLiteral(q, w->clause);
            }
        }

        // Long clauses.
        const Literal falseLiteral = negate(p);
        WatchEntry* base = longWatches.data(p);
        WatchEntry* i = base;
        WatchEntry* j = base;
        WatchEntry* end = base + longWatches.size(p);
        while (i != end) {
            const Literal blocker = i->blocker;
            if (isTrueLit(blocker)) {
                *j++ = *i++;
                continue;
            }
            const ClauseRef cr = i->clause;
            // Literals of the clause start at word 2; word 1 is its size.
            Literal* const lits = reinterpret_cast<Literal*>(memory + cr + 2);
            const uint32_t size = memory[cr + 1];
            if (lits[0] == falseLiteral) {
                lits[0] = lits[1];
                lits[1] = falseLiteral;
            }
            ++i;
            const Literal first = lits[0];
            if (first != blocker && isTrueLit(first)) {
                *j++ = WatchEntry{cr, first};
                continue;
            }

            // Look for a new literal to watch.
            bool moved = false;
            for (uint32_t k = 2; k < size; ++k) {
                if (!isFalseLit(lits[k])) {
                    lits[1] = lits[k];
                    lits[k] = falseLiteral;
                    if (longWatches.push(negate(lits[1]), WatchEntry{cr, first})) {
                        WatchEntry* const rebased = longWatches.data(p);
                        i = rebased + (i - base);
                        j = rebased + (j - base);
                        end = rebased + (end - base);
                        base = rebased;
                    }
                    moved = true;
                    break;
                }
            }
            if (moved) continue;

            // The clause is unit or conflicting under the assignment.
            *j++ = WatchEntry{cr, first};
            if (isFalseLit(first)) {
                conflict = cr;
                propagationHead = assignmentTrail.size();
                while (i != end) *j++ = *i++;
            } else {
                assignLiteral(first, cr);
            }
        }
        longWatches.shrinkBy(p, static_cast<uint32_t>(end - j));
        if (conflict != noClause) break;
    }

    statisticsCounters[Statistic::propagations] += propagated;
    simplifyPropagationBudget -= propagated;
    return conflict;
}

}  // namespace Glucose
