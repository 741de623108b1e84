// The preprocessing solver: construction, variables and clauses with their
// occurrence bookkeeping, clause removal, freezing, and the solve call that
// eliminates first and extends the model afterwards.

#include "sat/SimpSolver.hpp"

namespace Glucose {

// Keeps the preprocessing structures in step with the clause database and wraps the base search in
// an elimination pass. Inserting a clause feeds the occurrence lists, the per-literal counts, the
// touched flags and the subsumption queue; removing one lowers the counts and leaves its list
// entries to lazy cleaning. The counts also order the elimination heap, so they change before the
// heap is adjusted. A solve call freezes its assumption variables, eliminates, searches, extends a
// model if one was found, then unfreezes. All this upkeep depends on preprocessingActive.
SimpSolver::SimpSolver(const SolverParameters& parameters)
    : Solver(parameters),
      growLimit(parameters.growLimit),
      resolventLengthLimit(parameters.resolventLengthLimit),
      subsumeSizeLimit(parameters.subsumeSizeLimit),
      eliminationGarbageFraction(parameters.eliminationGarbageFraction),
      eliminationEnabled(parameters.eliminationEnabled),
      occurrenceLists(&clauseArena),
      eliminationCandidates(&occurrenceCounts) {
    clauseArena.extraWordForProblemClauses = true;
    purgeSatisfiedProblemClauses = false;
    // The helper clause holds one level-0 unit at a time; its literal is
    // written before each use.
    const Literal placeholder = makeLiteral(0);
    unitHelperClause = clauseArena.storeClause(&placeholder, 1, false, true);
}

SimpSolver::~SimpSolver() = default;

Clone* SimpSolver::makeCopy() const {
    SimpSolver* copy = new SimpSolver(*this);
    // The memberwise copy still holds pointers into the source solver. The arena pointer of the
    // occurrence lists and the counts pointer of the heap must be redirected too, or the copy
    // would read the original's data.
    copy->rebindInternalPointers();
    copy->occurrenceLists.arena = &copy->clauseArena;
    copy->eliminationCandidates.occurrenceCounts = &copy->occurrenceCounts;
    return copy;
}

Variable SimpSolver::createVariable(bool preferNegative, bool isDecision) {
    const Variable v = Solver::createVariable(preferNegative, isDecision);
    frozenFlags.push(0);
    eliminatedFlags.push(0);
    literalMarks.push(0);
    literalMarks.push(0);
    if (preprocessingActive) {
        occurrenceCounts.push(0);
        occurrenceCounts.push(0);
        occurrenceLists.addVariable();
        touchedFlags.push(0);
        // Comes after the two count entries are pushed, because placing v in the heap reads its
        // key from them.
        eliminationCandidates.insert(v);
    }
    return v;
}

void SimpSolver::reserveProblemClauses(int32_t count) {
    Solver::reserveProblemClauses(count);
    // Every clause inserted while preprocessing waits for subsumption.
    if (preprocessingActive) pendingSubsumers.reserve(pendingSubsumers.size() + count);
}

void SimpSolver::reserveVariables(int32_t count) {
    Solver::reserveVariables(count);
    frozenFlags.reserve(count);
    eliminatedFlags.reserve(count);
    literalMarks.reserve(2 * count);
    if (preprocessingActive) {
        occurrenceCounts.reserve(2 * count);
        occurrenceLists.reserveVariables(count);
        touchedFlags.reserve(count);
        eliminationCandidates.reserveVariables(count);
    }
}

void SimpSolver::tightenLists() {
    Solver::tightenLists();
    if (preprocessingActive) occurrenceLists.lists.tighten();
}

bool SimpSolver::insertClause(SolverVector<Literal>& lits) {
    const int32_t storedBefore = clauseList.size();
    if (!Solver::insertClause(lits)) return false;
    // A true result does not imply a stored clause, so growth of clauseList by exactly one is the
    // test that back() is the new clause.
    if (preprocessingActive && clauseList.size() == storedBefore + 1) {
        const ClauseRef c = clauseList.back();
        pendingSubsumers.push(c);
        const Clause& clause = clauseArena[c];
        for (Literal l : clause) {
            const Variable v = variableOf(l);
            occurrenceLists.push(v, c);
            ++occurrenceCounts[l];
            touchedFlags[v] = 1;
            // Counts events, not distinct variables: a three-literal clause adds 3 even if its
            // flags were already set.
            ++touchedCount;
            if (eliminationCandidates.contains(v)) eliminationCandidates.increased(v);
        }
    }
    return true;
}

// Needs the counts to be final already. A variable that had left the heap returns only if it is
// unfrozen, not eliminated and unassigned.
void SimpSolver::updateEliminationCandidate(Variable v) {
    if (eliminationCandidates.contains(v)) {
        eliminationCandidates.update(v);
    } else if (frozenFlags[v] == 0 && eliminatedFlags[v] == 0 && assignment[v] == truthUndefined) {
        eliminationCandidates.insert(v);
    }
}

void SimpSolver::removeClause(ClauseRef c) {
    if (preprocessingActive) {
        const Clause& clause = clauseArena[c];
        for (Literal l : clause) {
            const Variable v = variableOf(l);
            // Lowered before the heap update, which orders v by the new count; with 2 positive and
            // 3 negative occurrences, losing a positive one takes the product from 6 to 3.
            --occurrenceCounts[l];
            updateEliminationCandidate(v);
            occurrenceLists.markDirty(v);
        }
    }
    discardClause(c);
}

void SimpSolver::setFrozen(Variable v, bool frozen) {
    // Freezing leaves an existing heap entry in place; only unfreezing touches the heap.
    frozenFlags[v] = frozen ? 1 : 0;
    if (!frozen && preprocessingActive) updateEliminationCandidate(v);
}

TruthValue SimpSolver::solveWithAssumptions(bool simplifyFirst, bool turnOffSimplification) {
    const bool doSimp = simplifyFirst && preprocessingActive;
    TruthValue result = truthTrue;
    frozenForCall.clear();
    if (doSimp) {
        // Assumption variables must survive this call's elimination: the
        // search assigns them, and an eliminated variable has no clauses left
        // to constrain it.
        for (Literal a : assumptionLiterals) {
            const Variable v = variableOf(a);
            // Variables the caller froze are not recorded, so they stay frozen after this call,
            // and a repeated variable is recorded once.
            if (frozenFlags[v] == 0) {
                frozenFlags[v] = 1;
                frozenForCall.push(v);
            }
        }
        result = eliminateVariables(turnOffSimplification) ? truthTrue : truthFalse;
    }

    if (result == truthTrue) {
        result = Solver::solveWithAssumptions(simplifyFirst, turnOffSimplification);
    } else {
        // Refuted during preprocessing: no model, and no assumption is to
        // blame, so nothing of an earlier call may remain.
        modelValues.clear();
        failedAssumptions.clear();
    }
    if (result == truthTrue) completeModel();

    if (doSimp) {
        for (Variable v : frozenForCall) {
            // Cleared first, since the update refuses to reinsert a frozen variable. The flag is
            // tested again because preprocessing may have ended during this call, and its heap and
            // counts may be gone.
            frozenFlags[v] = 0;
            if (preprocessingActive) updateEliminationCandidate(v);
        }
        frozenForCall.clear();
    }
    return result;
}

void SimpSolver::releasePreprocessingStructures() {
    occurrenceLists.releaseAll();
    occurrenceCounts.clear(true);
    touchedFlags.clear(true);
    eliminationCandidates.clear(true);
    pendingSubsumers.clear(true);
    touchedCount = 0;
    // Also tells compactArena that the release has been done, so it is not repeated at each
    // compaction.
    unitHelperClause = noClause;
}

}  // namespace Glucose
