// Arena compaction for the preprocessing solver. Besides the references of
// the base solver (watch lists, reasons, clause lists), the occurrence
// lists, the subsumption queue and the helper clause point into the arena;
// all of them are relocated into the fresh arena, each clause once.
//
// Once preprocessing has been switched off, insertions and removals no
// longer maintain those structures, so they may refer to clauses that are
// gone; they are released at the first compaction after that instead of
// being relocated.

#include "sat/SimpSolver.hpp"

namespace Glucose {

void SimpSolver::shrinkSparseLists() {
    longWatches.cleanAll();
    binaryWatches.cleanAll();
    longWatches.lists.shrinkIfSparse();
    binaryWatches.lists.shrinkIfSparse();
    if (preprocessingActive) occurrenceLists.lists.shrinkIfSparse();
}

void SimpSolver::purgeDeletedClauses() {
    if (preprocessingActive) occurrenceLists.cleanAll();
    int32_t kept = 0;
    for (int32_t i = 0; i < clauseList.size(); ++i) {
        const ClauseRef c = clauseList[i];
        if (clauseArena[c].mark() == 0) clauseList[kept++] = c;
    }
    clauseList.truncate(kept);
}

void SimpSolver::moveClausesTo(ClauseArena& target) {
    if (!preprocessingActive) return;
    for (int32_t v = 0; v < occurrenceLists.variableCount(); ++v) {
        for (ClauseRef& c : occurrenceLists[v]) relocateClause(c, target);
    }
    // Deleted clauses waiting in the queue would only be skipped; they are
    // dropped rather than copied.
    pendingSubsumers.filter([this](ClauseRef c) { return clauseArena[c].mark() == 0; });
    for (int32_t i = 0; i < pendingSubsumers.size(); ++i) relocateClause(pendingSubsumers[i], target);
    relocateClause(unitHelperClause, target);
}

void SimpSolver::compactArena() {
    purgeDeletedClauses();
    // Elimination empties many lists at once; their memory goes back before
    // the fresh arena is allocated, which lowers the peak of the two arenas.
    if (preprocessingActive) shrinkSparseLists();
    ClauseArena fresh;
    fresh.extraWordForProblemClauses = clauseArena.extraWordForProblemClauses;
    fresh.reserve(clauseArena.size - clauseArena.wasted);
    if (!preprocessingActive && unitHelperClause != noClause) releasePreprocessingStructures();
    moveClausesTo(fresh);
    Solver::moveClausesTo(fresh);
    clauseArena = std::move(fresh);
    ++statisticsCounters[Statistic::compactions];
}

}  // namespace Glucose
