// Bounded variable elimination by clause distribution (Eén and Biere 2005).
//
// Eliminating v replaces the clauses containing v by all non-tautological
// resolvents on v of a clause with v and a clause with ¬v; the formula
// stays equisatisfiable, and the removed clauses are recorded so that a
// model can be extended to v afterwards (extend.cpp). An elimination is
// refused, before anything changes, as soon as it would add more than
// growLimit clauses or produce a resolvent longer than
// resolventLengthLimit. Candidates are tried cheapest first by the product
// of their positive and negative occurrence counts.
//
// Elimination alternates with backward subsumption (subsume.cpp): the
// resolvents are queued and may subsume or strengthen other clauses, which
// makes further eliminations possible. The whole procedure has a
// wall-clock budget of globalTimeLimit / 6 seconds, checked once per pass;
// the solver's interrupt flag ends it at the next variable. The stage
// deadline of the run (StageDeadline.hpp) ends it sooner too: it is checked
// before every candidate, and subsumption stops at it, since one pass over
// millions of clauses can take far longer than the budget.

#include "run/OutputSink.hpp"
#include "run/RunClock.hpp"
#include "run/StageDeadline.hpp"
#include "sat/SimpSolver.hpp"

#include <cstdio>

namespace Glucose {

bool SimpSolver::resolve(ClauseRef pr, ClauseRef nr, Variable v, int32_t& length,
                         SolverVector<Literal>* output) {
    const Clause& p = clauseArena[pr];
    const Clause& n = clauseArena[nr];
    const bool pIsShorter = p.size() < n.size();
    const Clause& shorter = pIsShorter ? p : n;
    const Clause& longer = pIsShorter ? n : p;

    // The longer clause's literals are marked; the shorter one is scanned
    // against them, which finds shared literals and tautologies in time
    // linear in both sizes.
    for (Literal l : longer) literalMarks[l] = 1;
    bool tautology = false;
    length = static_cast<int32_t>(longer.size()) - 1;
    if (output != nullptr) output->clear();
    for (Literal l : shorter) {
        if (variableOf(l) == v || literalMarks[l] != 0) continue;
        if (literalMarks[negate(l)] != 0) {
            tautology = true;
            break;
        }
        ++length;
        if (output != nullptr) output->push(l);
    }
    for (Literal l : longer) literalMarks[l] = 0;
    if (tautology) return false;
    if (output != nullptr) {
        for (Literal l : longer) {
            if (variableOf(l) != v) output->push(l);
        }
    }
    return true;
}

bool SimpSolver::tryEliminateVariable(Variable v) {
    assert(!frozenFlags[v] && !eliminatedFlags[v] && assignment[v] == truthUndefined);
    // Valid until the first resolvent is inserted (a push may move it).
    const OccurrenceLists::List occurrences = occurrenceLists.cleaned(v);
    positiveClauses.clear();
    negativeClauses.clear();
    for (ClauseRef c : occurrences) {
        bool positive = false;
        for (Literal l : clauseArena[c]) {
            if (l == makeLiteral(v)) {
                positive = true;
                break;
            }
        }
        (positive ? positiveClauses : negativeClauses).push(c);
    }

    // Refuse early: count the non-tautological resolvents and check their
    // lengths before anything is changed.
    const int64_t clauseBound = static_cast<int64_t>(occurrences.size()) + growLimit;
    int64_t resolventCount = 0;
    int32_t length = 0;
    for (ClauseRef p : positiveClauses) {
        for (ClauseRef n : negativeClauses) {
            if (!resolve(p, n, v, length, nullptr)) continue;
            if (++resolventCount > clauseBound) return true;
            if (resolventLengthLimit != -1 && length > resolventLengthLimit) return true;
        }
    }

    eliminatedFlags[v] = 1;
    setDecisionVariable(v, false);

    // Only the clauses of the smaller side need to be recorded: the other
    // side is satisfied by the default value of the unit record, and a
    // recorded clause that is falsified otherwise flips v.
    if (positiveClauses.size() > negativeClauses.size()) {
        for (ClauseRef n : negativeClauses) recordClause(n, v);
        eliminationRecord.push(static_cast<uint32_t>(makeLiteral(v)));
    } else {
        for (ClauseRef p : positiveClauses) recordClause(p, v);
        eliminationRecord.push(static_cast<uint32_t>(makeLiteral(v, true)));
    }
    eliminationRecord.push(1);

    // A proof states the resolvents before their antecedents go, so that
    // each of them is implied by clauses still present.
    if (proof != nullptr) {
        for (ClauseRef p : positiveClauses) {
            for (ClauseRef n : negativeClauses) {
                if (resolve(p, n, v, length, &resolventBuffer))
                    proofAdd(resolventBuffer.data(), static_cast<uint32_t>(resolventBuffer.size()));
            }
        }
    }
    for (ClauseRef c : positiveClauses) removeClause(c);
    for (ClauseRef c : negativeClauses) removeClause(c);

    // The removed clauses stay readable until the next compaction, which
    // cannot happen before this function returns.
    for (ClauseRef p : positiveClauses) {
        for (ClauseRef n : negativeClauses) {
            if (!resolve(p, n, v, length, &resolventBuffer)) continue;
            if (!insertClause(resolventBuffer)) return false;
        }
    }

    occurrenceLists.release(v);
    for (Literal l : {makeLiteral(v), makeLiteral(v, true)}) {
        if (longWatches.size(l) == 0) longWatches.release(l);
        if (binaryWatches.size(l) == 0) binaryWatches.release(l);
    }
    return runSubsumptionQueue(false);
}

bool SimpSolver::eliminateVariables(bool turnOffElimination) {
    if (!simplifyAtTopLevel()) return false;
    if (!preprocessingActive) return true;

    while (touchedCount > 0 || unitsChecked < assignmentTrail.size() || !eliminationCandidates.empty()) {
        gatherTouchedClauses();
        if ((!pendingSubsumers.empty() || unitsChecked < assignmentTrail.size()) &&
            !runSubsumptionQueue(true)) {
            consistent = false;
            break;
        }
        if (interruptRequested()) {
            eliminationCandidates.clear();
            break;
        }
        if (stageDeadlineReached() || (!noTimeLimit && elapsedWholeSeconds() >= globalTimeLimit / 6)) {
            printOutput("c interrupt glucose preproc due to timeout \n");
            flushOutput();
            eliminationCandidates.clear();
            break;
        }
        bool refuted = false;
        while (!eliminationCandidates.empty() && !interruptRequested() && !stageDeadlineReached()) {
            const Variable v = eliminationCandidates.removeMin();
            if (eliminatedFlags[v] != 0 || assignment[v] != truthUndefined) continue;
            if (eliminationEnabled && frozenFlags[v] == 0 && !tryEliminateVariable(v)) {
                consistent = false;
                refuted = true;
                break;
            }
            checkGarbage(eliminationGarbageFraction);
        }
        if (refuted) break;
    }

    purgeDeletedClauses();
    checkGarbage(wasteFraction);
    if (turnOffElimination) {
        // Preprocessing is over for good: later calls search the simplified
        // clauses and only extend their models.
        finishPreprocessing();
    }

    if (!eliminationRecord.empty() && !silentRun) {
        printOutput(
            "c |  Eliminated clauses:     %10.2f Mb                                                                |\n",
            static_cast<double>(eliminationRecord.size()) * 4 / 1048576);
        flushOutput();
    }
    return consistent;
}

}  // namespace Glucose
