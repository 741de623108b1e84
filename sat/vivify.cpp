// Configuration 1: vivification (Piette, Hamadi and Saïs, "Vivifying
// propositional clausal formulae", ECAI 2008; Luo, Li, Xiao, Manyà and Lü,
// "An effective learnt clause minimization approach for CDCL SAT solvers",
// IJCAI 2017).
//
// A clause C is taken out of the watch lists and its literals are assigned
// false one at a time, each on a decision level of its own, under unit
// propagation by the other clauses. A literal that is already false is
// implied false by the literals before it and is left out; a literal that
// is already true ends the pass with the clause made of the literals before
// it and itself; a conflict ends it with the literals assigned so far. Each
// result D is a subset of C implied by the formula: by unit propagation on
// the other clauses for a conflict or a true literal, and with C itself
// for the literals left out as false (assigning the rest of D false makes
// them false and then C false). D subsumes C, so it replaces C when it is
// shorter; the proof adds D before it deletes C. A clause true at level 0
// is removed.
//
// It runs after each tier reduction on the learnt clauses of the core and
// tier 2 (lowest LBD first) not vivified before, and every
// problemVivifyEvery-th time on the problem clauses too (not in
// incremental use, where problem clauses may be temporary, nor while the
// preprocessing solver keeps occurrence lists). Its propagations stay
// within vivifyShare of the search's since the last run. The saved phases
// are restored afterwards, so that the search's phases are not disturbed.

#include "sat/Solver.hpp"

#include <algorithm>

namespace Glucose {

bool Solver::vivifyClauses() {
    assert(decisionLevel() == 0);
    modes.vivifyPending = false;
    if (propagateUnits() != noClause) return false;
    const uint64_t start = statisticsCounters[Statistic::propagations];
    const auto budget =
        static_cast<uint64_t>(modes.vivifyShare * static_cast<double>(start - modes.propagationsAtVivify));
    ++modes.vivifications;

    SolverVector<ClauseRef>& candidates = reduceCandidates;
    candidates.clear();
    for (const ClauseRef cr : learntClauses) {
        const Clause& c = clauseArena[cr];
        if (c.size() > 2 && c.lbd() <= modes.tier2Lbd && !c.vivified()) candidates.push(cr);
    }
    const ClauseArena& arena = clauseArena;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&arena](ClauseRef x, ClauseRef y) { return arena[x].lbd() < arena[y].lbd(); });
    const int32_t learntCandidates = candidates.size();
    if (modes.vivifications % static_cast<uint64_t>(modes.problemVivifyEvery) == 0 && incrementalMode == 0 &&
        problemClausesReplaceable()) {
        for (const ClauseRef cr : clauseList) {
            const Clause& c = clauseArena[cr];
            if (c.mark() == 0 && c.size() > 2 && !c.vivified()) candidates.push(cr);
        }
    }

    savedPhases.clear();
    for (Variable v = 0; v < numberOfVariables(); ++v) savedPhases.push(phasePreference[v]);
    bool consistentSoFar = true;
    bool anyChanged = false;
    for (int32_t i = 0; i < candidates.size() && consistentSoFar; ++i) {
        if (statisticsCounters[Statistic::propagations] - start > budget) break;
        // Problem clauses are taken only while the pass has used at most
        // half of its budget.
        if (i >= learntCandidates && statisticsCounters[Statistic::propagations] - start > budget / 2 &&
            learntCandidates > 0)
            break;
        const ClauseRef cr = candidates[i];
        if (clauseArena[cr].mark() != 0 || isLocked(cr)) continue;
        bool changed = false;
        consistentSoFar = vivifyClause(cr, changed);
        anyChanged = anyChanged || changed;
    }
    for (Variable v = 0; v < numberOfVariables(); ++v) phasePreference[v] = savedPhases[v];

    if (anyChanged) {
        dropDiscardedClauses(learntClauses);
        dropDiscardedClauses(clauseList);
        checkGarbage(wasteFraction);
    }
    modes.propagationsAtVivify = statisticsCounters[Statistic::propagations];
    return consistentSoFar;
}

bool Solver::vivifyClause(ClauseRef cr, bool& changed) {
    SolverVector<Literal>& original = vivifyBuffer;
    original.clear();
    {
        Clause& c = clauseArena[cr];
        c.setVivified(true);
        for (const Literal l : c) original.push(l);
    }
    const bool learnt = clauseArena[cr].learnt();
    detachClause(cr, true);

    // Shortened literals are gathered at the front of `original`.
    int32_t kept = 0;
    bool satisfiedAtTop = false;
    for (int32_t k = 0; k < original.size(); ++k) {
        const Literal l = original[k];
        if (isFalse(l)) continue;  // implied false (at level 0 or by the literals before it)
        if (isTrue(l)) {
            if (levelOf(variableOf(l)) == 0) satisfiedAtTop = true;
            else original[kept++] = l;
            break;
        }
        original[kept++] = l;
        newDecisionLevel();
        assignLiteral(negate(l), noClause);
        if (propagateUnits() != noClause) break;
    }
    backtrackTo(0);

    const uint32_t oldSize = clauseArena[cr].size();
    if (!satisfiedAtTop && static_cast<uint32_t>(kept) == oldSize) {
        attachClause(cr);
        return true;
    }
    changed = true;
    ++modes.vivifiedClauses;
    if (!satisfiedAtTop) {
        modes.vivifiedLiterals += oldSize - static_cast<uint32_t>(kept);
        proofAdd(original.data(), static_cast<uint32_t>(kept));
    }
    {
        Clause& c = clauseArena[cr];
        proofDelete(c.literals(), c.size());
        c.setMark(1);
        clauseArena.free(cr);
    }
    if (satisfiedAtTop) return true;
    if (kept == 0) return false;
    if (kept == 1) {
        assignLiteral(original[0], noClause);
        return propagateUnits() == noClause;
    }
    const uint32_t lbd = std::min(clauseArena[cr].lbd(), static_cast<uint32_t>(kept));
    const uint32_t used = clauseArena[cr].used();
    const ClauseRef shortened =
        learnt ? clauseArena.storeClause(original.data(), static_cast<uint32_t>(kept), true, true)
               : clauseArena.storeClause(original.data(), static_cast<uint32_t>(kept), false,
                                         clauseArena.problemClauseExtraWord(static_cast<uint32_t>(kept)));
    Clause& d = clauseArena[shortened];
    d.setVivified(true);
    if (learnt) {
        d.setLbd(lbd);
        d.setUsed(used);
        learntClauses.push(shortened);
    } else {
        clauseList.push(shortened);
    }
    attachClause(shortened);
    return true;
}

}  // namespace Glucose
