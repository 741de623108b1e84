// The clause database: construction, variables, problem clauses, attaching
// and detaching, discarding and compaction of the clause arena.
//
// Compaction copies the live clauses in the order the search will visit
// them (watch lists first), so clauses that are propagated together end up
// close together in memory. Each clause is copied once; its old copy keeps
// a forwarding reference for the other places that refer to it.

#include "sat/Solver.hpp"

#include <algorithm>

namespace Glucose {

Solver::Solver(const SolverParameters& parameters)
    : forceRestartFactor(parameters.forceRestartFactor),
      blockRestartFactor(parameters.blockRestartFactor),
      lbdWindowSize(parameters.lbdWindowSize),
      trailWindowSize(parameters.trailWindowSize),
      firstReduceAt(parameters.firstReduceAt),
      reduceIncrement(parameters.chanseokMode ? 0 : parameters.reduceIncrement),
      specialReduceIncrement(parameters.chanseokMode ? 0 : parameters.specialReduceIncrement),
      protectLbdBound(parameters.protectLbdBound),
      chanseokMode(parameters.chanseokMode),
      permanentLbdBound(parameters.permanentLbdBound),
      minimizeSizeBound(parameters.minimizeSizeBound),
      minimizeLbdBound(parameters.minimizeLbdBound),
      activityDecay(parameters.activityDecay),
      activityDecayLimit(parameters.activityDecayLimit),
      clauseActivityDecay(parameters.clauseActivityDecay),
      randomDecisionFrequency(parameters.randomDecisionFrequency),
      seedState(parameters.randomSeed),
      minimizationMode(parameters.minimizationMode),
      savedPhaseMode(parameters.savedPhaseMode),
      randomInitialActivity(parameters.randomInitialActivity),
      wasteFraction(parameters.wasteFraction),
      statisticsCounters(Statistic::count, 0),
      glucoseReduction(parameters.glucoseReduction),
      lubyBase(static_cast<int32_t>(parameters.lubyIncrease)),
      useLubyRestarts(parameters.useLubyRestarts),
      adaptationPending(parameters.adaptStrategy),
      lubyFactor(parameters.lubyFactor),
      randomizePhaseOnRestart(parameters.phaseRestart != 0),
      fixedRandomPhase(parameters.fixedRandomPhase),
      useForcedPhase(parameters.forceUnsatPhase),
      longWatches(&clauseArena),
      binaryWatches(&clauseArena),
      decisionHeap(&variableActivity),
      reduceInterval(parameters.firstReduceAt) {
    clauseArena.reserve(1u << 20);
    trailWindow.initialise(static_cast<int32_t>(trailWindowSize));
    lbdWindow.initialise(static_cast<int32_t>(lbdWindowSize));
    if (parameters.cdclMode != 0) applyMode(parameters.cdclMode);
}

Solver::~Solver() = default;

Clone* Solver::makeCopy() const {
    Solver* copy = new Solver(*this);
    copy->rebindInternalPointers();
    return copy;
}

void Solver::rebindInternalPointers() {
    longWatches.arena = &clauseArena;
    binaryWatches.arena = &clauseArena;
    decisionHeap.activity = &variableActivity;
    // A copy's steps are not steps of the original's proof.
    proof = nullptr;
}

Variable Solver::createVariable(bool preferNegative, bool isDecision) {
    const Variable v = numberOfVariables();
    longWatches.addVariable();
    binaryWatches.addVariable();
    assignment.push(truthUndefined);
    variableInfo.push(VariableInfo{noClause, 0});
    // Zero entries are appended without writing them where the storage allows
    // it: a large instance's activities and stamps then take no resident
    // memory before the search uses them (preprocessing never does).
    if (randomInitialActivity) variableActivity.push(drawRandom() * 0.00001);
    else variableActivity.pushZero();
    seenFlags.pushZero();
    levelStamps.pushZero();
    phasePreference.push(preferNegative ? 1 : 0);
    forcedPhase.pushZero();
    decisionFlags.push(0);
    if (modes.enabled) {
        modes.idleActivity.push(variableActivity.back());
        modes.targetPhase.push(0);
        modes.bestPhase.push(0);
        modes.originalPhase.push(preferNegative ? 1 : 0);
    }
    assignmentTrail.reserve(v + 1);
    setDecisionVariable(v, isDecision);
    return v;
}

void Solver::reserveVariables(int32_t count) {
    longWatches.reserveVariables(count);
    binaryWatches.reserveVariables(count);
    assignment.reserve(count);
    variableInfo.reserve(count);
    variableActivity.reserve(count);
    seenFlags.reserve(count);
    levelStamps.reserve(count);
    phasePreference.reserve(count);
    forcedPhase.reserve(count);
    decisionFlags.reserve(count);
    assignmentTrail.reserve(count);
    decisionHeap.reserveVariables(count);
}

void Solver::reserveProblemClauses(int32_t count) { clauseList.reserve(clauseList.size() + count); }

void Solver::tightenLists() {
    longWatches.lists.tighten();
    binaryWatches.lists.tighten();
}

void Solver::setDecisionVariable(Variable v, bool isDecision) {
    decisionFlags[v] = isDecision ? 1 : 0;
    if (isDecision && !decisionHeap.contains(v)) decisionHeap.insert(v);
}

void Solver::newDecisionLevel() {
    levelStart.push(assignmentTrail.size());
    // Levels can outnumber variables when true assumptions open empty
    // levels; the per-level stamps must cover every level.
    if (levelStamps.size() <= levelStart.size()) levelStamps.growTo(levelStart.size() + 1, 0u);
}

bool Solver::insertClause(SolverVector<Literal>& lits) {
    assert(decisionLevel() == 0);
    if (!consistent) return false;

    std::sort(lits.begin(), lits.end());
    int32_t kept = 0;
    bool shortened = false;  // a literal false at level 0 was dropped
    Literal previous = undefinedLiteral;
    for (int32_t i = 0; i < lits.size(); ++i) {
        const Literal l = lits[i];
        if (isTrue(l) || l == negate(previous)) return true;
        if (isFalse(l)) shortened = true;
        if (!isFalse(l) && l != previous) {
            lits[kept++] = l;
            previous = l;
        }
    }
    lits.truncate(kept);
    if (shortened) proofAdd(lits.data(), static_cast<uint32_t>(kept));

    if (kept == 0) {
        consistent = false;
        return false;
    }
    if (kept == 1) {
        assignLiteral(lits[0], noClause);
        consistent = propagateUnits() == noClause;
        return consistent;
    }
    const ClauseRef c = clauseArena.storeClause(lits.data(), static_cast<uint32_t>(kept), false,
                                                clauseArena.problemClauseExtraWord(static_cast<uint32_t>(kept)));
    clauseList.push(c);
    attachClause(c);
    return true;
}

void Solver::attachClause(ClauseRef c) {
    const Clause& clause = clauseArena[c];
    assert(clause.size() >= 2);
    const Literal c0 = clause[0];
    const Literal c1 = clause[1];
    WatchTable& table = clause.size() == 2 ? binaryWatches : longWatches;
    table.push(negate(c0), WatchEntry{c, c1});
    table.push(negate(c1), WatchEntry{c, c0});
    statisticsCounters[clause.learnt() ? Statistic::learntLiterals : Statistic::problemLiterals] +=
        clause.size();
}

void Solver::detachClause(ClauseRef c, bool strict) {
    const Clause& clause = clauseArena[c];
    assert(clause.size() >= 2);
    WatchTable& table = clause.size() == 2 ? binaryWatches : longWatches;
    if (strict) {
        table.removeStrict(negate(clause[0]), c);
        table.removeStrict(negate(clause[1]), c);
    } else {
        table.markDirty(negate(clause[0]));
        table.markDirty(negate(clause[1]));
    }
    statisticsCounters[clause.learnt() ? Statistic::learntLiterals : Statistic::problemLiterals] -=
        clause.size();
}

bool Solver::isLocked(ClauseRef c) const {
    const Clause& clause = clauseArena[c];
    const auto reasonFor = [&](Literal l) {
        return isTrue(l) && reasonOf(variableOf(l)) == c;
    };
    if (clause.size() == 2) return reasonFor(clause[0]) || reasonFor(clause[1]);
    return reasonFor(clause[0]);
}

void Solver::discardClause(ClauseRef c) {
    detachClause(c, false);
    Clause& clause = clauseArena[c];
    if (isLocked(c)) {
        const Literal implied = (clause.size() == 2 && !(isTrue(clause[0]) &&
                                                         reasonOf(variableOf(clause[0])) == c))
                                    ? clause[1]
                                    : clause[0];
        variableInfo[variableOf(implied)].reason = noClause;
        // The proof keeps the fact the clause implied: a checker that
        // propagates from scratch could not find it once the clause is gone.
        if (proof != nullptr && levelOf(variableOf(implied)) == 0) proof->addUnit(implied);
    }
    proofDelete(clause.literals(), clause.size());
    clause.setMark(1);
    clauseArena.free(c);
}

bool Solver::hasTrueLiteral(ClauseRef c) const {
    const Clause& clause = clauseArena[c];
    const uint32_t examined = incrementalMode ? std::min(clause.size(), 2u) : clause.size();
    for (uint32_t i = 0; i < examined; ++i) {
        if (isTrue(clause[i])) return true;
    }
    return false;
}

int32_t Solver::compactVariableIndex(Variable v, SolverVector<int32_t>& mapping, int32_t& next) {
    if (v < mapping.size() && mapping[v] != -1) return mapping[v];
    mapping.growTo(v + 1, -1);
    mapping[v] = next;
    return next++;
}

void Solver::relocateClause(ClauseRef& c, ClauseArena& target) {
    Clause& old = clauseArena[c];
    if (old.relocated()) {
        c = old.relocationTarget();
        return;
    }
    // A problem clause keeps the word it has, shortened or not, while the
    // target keeps abstractions at all.
    const bool withExtraWord = old.learnt() || (target.extraWordForProblemClauses && old.hasExtraWord());
    const ClauseRef moved = target.storeClause(old.literals(), old.size(), old.learnt(), withExtraWord);
    // storeClause may have grown the target only; `old` lives in the source
    // arena and stays valid.
    Clause& copy = target[moved];
    copy.setMark(old.mark());
    copy.setUsed(old.used());
    copy.setVivified(old.vivified());
    if (old.learnt()) {
        copy.setLbd(old.lbd());
        copy.setDeletable(old.deletable());
        copy.setActivity(old.activity());
    }
    old.setRelocated(moved);
    c = moved;
}

void Solver::moveClausesTo(ClauseArena& target) {
    longWatches.cleanAll();
    binaryWatches.cleanAll();

    // Watch lists first: the clauses visited together are copied together.
    for (Variable v = 0; v < numberOfVariables(); ++v) {
        for (int sign = 0; sign < 2; ++sign) {
            const Literal p = makeLiteral(v, sign != 0);
            for (WatchEntry& w : longWatches[p]) relocateClause(w.clause, target);
            for (WatchEntry& w : binaryWatches[p]) relocateClause(w.clause, target);
        }
    }

    // Reasons of the current assignment. A reason that is neither moved nor
    // locked no longer justifies its literal and is released, so that no
    // reference into the old arena survives.
    for (Literal p : assignmentTrail) {
        ClauseRef& reason = variableInfo[variableOf(p)].reason;
        if (reason == noClause) continue;
        if (clauseArena[reason].relocated() || isLocked(reason)) relocateClause(reason, target);
        else reason = noClause;
    }

    relocateLiveClauses(learntClauses, target);
    relocateLiveClauses(keptLearnts, target);
    relocateLiveClauses(clauseList, target);
}

// A discarded problem clause stays listed until now (discarding is constant
// time); here it leaves the list instead of being copied, so clauses that
// are added and discarded again, as the repair step of the local search
// does on every call, do not pile up. The order of the live clauses is kept.
void Solver::relocateLiveClauses(SolverVector<ClauseRef>& clauses, ClauseArena& target) {
    int32_t kept = 0;
    for (int32_t i = 0; i < clauses.size(); ++i) {
        ClauseRef c = clauses[i];
        if (clauseArena[c].mark() == 1) continue;
        relocateClause(c, target);
        clauses[kept++] = c;
    }
    clauses.truncate(kept);
}

void Solver::compactArena() {
    ClauseArena fresh;
    fresh.reserve(clauseArena.size - clauseArena.wasted);
    moveClausesTo(fresh);
    clauseArena = std::move(fresh);
    ++statisticsCounters[Statistic::compactions];
}

void Solver::checkGarbage(double fraction) {
    if (static_cast<double>(clauseArena.wasted) > static_cast<double>(clauseArena.size) * fraction)
        compactArena();
}

TruthValue solveWithAssumptionList(Solver& solver, std::span<const Literal> assumptions) {
    solver.assumptionLiterals.clear();
    for (Literal a : assumptions) solver.assumptionLiterals.push(a);
    return solver.solveWithAssumptions(true, false);
}

}  // namespace Glucose
