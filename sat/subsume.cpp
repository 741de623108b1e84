// Backward subsumption and self-subsuming resolution (SatELite).
//
// Each queued clause c is compared with the clauses that share its rarest
// variable: the candidates are taken from the shortest occurrence list of
// c's variables and filtered by the 32-bit abstraction (one bit per
// variable mod 32) before any literal is compared. When c ⊆ d, d is
// removed; when c and d agree except for one literal x of c that occurs
// negated in d, resolving them on x gives d without ¬x, which subsumes d,
// so ¬x is deleted from d (strengthening).
//
// Level-0 units are used the same way through a one-literal helper clause:
// the unit u subsumes every clause containing u and strengthens every clause
// containing ¬u, so satisfied clauses and false literals leave the clause
// set through this path.
//
// Subsumption only removes and shortens clauses, so it may stop at any
// queued clause: at the stage deadline of the run the queue is dropped.

#include "run/StageDeadline.hpp"
#include "sat/SimpSolver.hpp"

namespace Glucose {

Literal SimpSolver::subsumptionTest(const Clause& c, const Clause& d) const {
    if (c.size() > d.size() || (c.abstraction() & ~d.abstraction()) != 0) return noSubsumption;
    // literalMarks holds c's literals; count how many of them d contains,
    // directly or negated.
    uint32_t same = 0;
    uint32_t negated = 0;
    Literal flipped = undefinedLiteral;
    for (Literal l : d) {
        if (literalMarks[l] != 0) {
            ++same;
        } else if (literalMarks[negate(l)] != 0) {
            if (++negated > 1) return noSubsumption;
            flipped = negate(l);
        }
    }
    if (same + negated != c.size()) return noSubsumption;
    return negated == 0 ? undefinedLiteral : flipped;
}

bool SimpSolver::shortenClause(ClauseRef c, Literal l, bool removeFromOccurrenceList) {
    pendingSubsumers.push(c);
    Clause& clause = clauseArena[c];
    if (proof != nullptr) {
        // The strengthened clause first, then the old one goes (a binary
        // clause's deletion comes with removeClause below).
        resolventBuffer.clear();
        for (Literal k : clause) {
            if (k != l) resolventBuffer.push(k);
        }
        proofAdd(resolventBuffer.data(), static_cast<uint32_t>(resolventBuffer.size()));
        if (clause.size() > 2) proofDelete(clause.literals(), clause.size());
    }
    if (clause.size() == 2) {
        // The clause becomes a unit: it leaves the database and its
        // remaining literal is assigned below.
        removeClause(c);
        clause.removeLiteral(l);
    } else {
        detachClause(c, true);
        clause.removeLiteral(l);
        attachClause(c);
        if (removeFromOccurrenceList) occurrenceLists.removeStrict(variableOf(l), c);
        --occurrenceCounts[l];
        updateEliminationCandidate(variableOf(l));
    }
    if (clause.size() == 1) {
        const Literal unit = clause[0];
        if (isFalse(unit)) return false;
        if (isUndefined(unit)) assignLiteral(unit, noClause);
        return propagateUnits() == noClause;
    }
    return true;
}

void SimpSolver::gatherTouchedClauses() {
    for (int32_t i = 0; i < pendingSubsumers.size(); ++i) {
        Clause& clause = clauseArena[pendingSubsumers[i]];
        if (clause.mark() == 0) clause.setMark(2);
    }
    for (Variable v = 0; v < touchedFlags.size(); ++v) {
        if (touchedFlags[v] == 0) continue;
        const OccurrenceLists::List list = occurrenceLists.cleaned(v);
        for (ClauseRef c : list) {
            Clause& clause = clauseArena[c];
            if (clause.mark() == 0) {
                pendingSubsumers.push(c);
                clause.setMark(2);
            }
        }
        touchedFlags[v] = 0;
    }
    for (int32_t i = 0; i < pendingSubsumers.size(); ++i) {
        Clause& clause = clauseArena[pendingSubsumers[i]];
        if (clause.mark() == 2) clause.setMark(0);
    }
    touchedCount = 0;
}

bool SimpSolver::runSubsumptionQueue(bool /*verbose*/) {
    while (!pendingSubsumers.empty() || unitsChecked < assignmentTrail.size()) {
        if (stageDeadlineReached()) {
            pendingSubsumers.clear();
            return true;
        }
        if (pendingSubsumers.empty()) {
            Clause& helper = clauseArena[unitHelperClause];
            helper[0] = assignmentTrail[unitsChecked++];
            helper.setAbstraction(helper.computeAbstraction());
            pendingSubsumers.push(unitHelperClause);
        }
        const ClauseRef cr = pendingSubsumers.pop();
        // The arena does not grow or move during this pass over c: clauses
        // only lose literals in place.
        const Clause& c = clauseArena[cr];
        if (c.mark() != 0) continue;

        Variable best = variableOf(c[0]);
        for (uint32_t i = 1; i < c.size(); ++i) {
            const Variable v = variableOf(c[i]);
            if (occurrenceLists.size(v) < occurrenceLists.size(best)) best = v;
        }

        for (Literal l : c) literalMarks[l] = 1;
        bool consistentSoFar = true;
        // The walk compacts the list in place: a clause that loses its
        // literal on `best` leaves this list here, in order, rather than by a
        // search and shift per clause, which would be quadratic for a unit
        // whose negation occurs often. Deleted clauses are dropped early. The
        // list only shrinks during the walk and nothing is pushed into any
        // occurrence list meanwhile, so the view stays valid.
        const OccurrenceLists::List candidates = occurrenceLists[best];
        int32_t read = 0;
        int32_t write = 0;
        for (; read < candidates.size() && c.mark() == 0; ++read) {
            const ClauseRef dr = candidates[read];
            const Clause& d = clauseArena[dr];
            if (d.mark() != 0) continue;
            bool keep = true;
            if (dr != cr && (subsumeSizeLimit == -1 || d.size() < static_cast<uint32_t>(subsumeSizeLimit))) {
                const Literal x = subsumptionTest(c, d);
                if (x == undefinedLiteral) {
                    removeClause(dr);
                    keep = false;
                } else if (x != noSubsumption) {
                    const bool onBest = variableOf(x) == best;
                    if (!shortenClause(dr, negate(x), !onBest)) consistentSoFar = false;
                    keep = !onBest;
                }
            }
            if (keep) candidates[write++] = dr;
            if (!consistentSoFar) {
                ++read;
                break;
            }
        }
        for (; read < candidates.size(); ++read) candidates[write++] = candidates[read];
        occurrenceLists.truncate(best, write);
        for (Literal l : c) literalMarks[l] = 0;
        if (!consistentSoFar) return false;
    }
    return true;
}

}  // namespace Glucose
