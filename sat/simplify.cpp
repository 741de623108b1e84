// Top-level simplification: at decision level 0, clauses satisfied by the
// level-0 assignment are removed. It runs only when new level-0 facts
// exist and enough propagation work has been done since the last run (the
// budget is the number of literals in attached clauses), so its cost stays
// proportional to the search.

#include "sat/Solver.hpp"

namespace Glucose {

void Solver::dropSatisfiedClauses(SolverVector<ClauseRef>& clauses) {
    int32_t kept = 0;
    for (int32_t i = 0; i < clauses.size(); ++i) {
        const ClauseRef cr = clauses[i];
        // A clause discarded since it was listed (a temporary problem
        // clause) is only dropped: discarding it again would count its
        // words as wasted twice and subtract its literals twice.
        if (clauseArena[cr].mark() == 1) continue;
        if (hasTrueLiteral(cr)) discardClause(cr);
        else clauses[kept++] = cr;
    }
    clauses.truncate(kept);
}

void Solver::dropDiscardedClauses(SolverVector<ClauseRef>& clauses) {
    int32_t kept = 0;
    for (int32_t i = 0; i < clauses.size(); ++i) {
        if (clauseArena[clauses[i]].mark() != 1) clauses[kept++] = clauses[i];
    }
    clauses.truncate(kept);
}

void Solver::rebuildDecisionHeap() {
    decisionHeap.build(numberOfVariables(),
                       [this](Variable v) { return decisionFlags[v] && assignment[v] == truthUndefined; });
}

bool Solver::simplifyAtTopLevel() {
    assert(decisionLevel() == 0);
    if (!consistent) return false;
    if (propagateUnits() != noClause) {
        consistent = false;
        return false;
    }
    if (numberOfAssigned() == assignsAtLastSimplify || simplifyPropagationBudget > 0) return true;

    dropSatisfiedClauses(learntClauses);
    dropSatisfiedClauses(keptLearnts);
    if (purgeSatisfiedProblemClauses) dropSatisfiedClauses(clauseList);
    checkGarbage(wasteFraction);
    rebuildDecisionHeap();

    assignsAtLastSimplify = numberOfAssigned();
    simplifyPropagationBudget = static_cast<int64_t>(statisticsCounters[Statistic::problemLiterals] +
                                                     statisticsCounters[Statistic::learntLiterals]);
    return true;
}

}  // namespace Glucose
