// Configuration 1: learnt clauses in three tiers (Oh, SAT 2015;
// Kochemazov, Zaikin, Kondratiev and Semenov, 2020).
//
// - core: LBD at most coreLbd (and every binary clause): kept for good;
// - tier 2: LBD at most tier2Lbd: kept while used, a use sets its use count
//   to 2, so it survives two reductions without use;
// - local: the rest; a use sets the count to 1.
// Each reduction counts the uses down; the clauses whose count was already
// 0 (and that are not the reason of an assignment) are the candidates, and
// the worse reduceFraction of them, by LBD and then activity, is discarded.
// A clause whose LBD drops when it is used moves to its new tier at once,
// since the tier is read from the LBD. The k-th reduction comes
// reduceInterval * sqrt(k) conflicts after the one before; each is
// followed by a vivification.

#include "sat/Solver.hpp"

#include <algorithm>
#include <cmath>

namespace Glucose {

void Solver::noteClauseUse(Clause& c, uint32_t newLbd) {
    if (newLbd < c.lbd()) c.setLbd(newLbd);
    c.setUsed(c.lbd() <= modes.tier2Lbd ? 2 : 1);
}

void Solver::reduceByTiers() {
    ++statisticsCounters[Statistic::reductions];
    SolverVector<ClauseRef>& candidates = reduceCandidates;
    candidates.clear();
    for (const ClauseRef cr : learntClauses) {
        Clause& c = clauseArena[cr];
        if (c.size() == 2 || c.lbd() <= modes.coreLbd) continue;
        if (c.used() > 0) {
            c.setUsed(c.used() - 1);
            continue;
        }
        if (isLocked(cr)) continue;
        candidates.push(cr);
    }
    const ClauseArena& arena = clauseArena;
    std::sort(candidates.begin(), candidates.end(), [&arena](ClauseRef x, ClauseRef y) {
        const Clause& a = arena[x];
        const Clause& b = arena[y];
        if (a.lbd() != b.lbd()) return a.lbd() > b.lbd();
        return a.activity() < b.activity();
    });
    const auto discarded = static_cast<int32_t>(modes.reduceFraction * candidates.size());
    for (int32_t i = 0; i < discarded; ++i) {
        discardClause(candidates[i]);
        ++statisticsCounters[Statistic::discardedLearnts];
    }
    dropDiscardedClauses(learntClauses);
    checkGarbage(wasteFraction);

    ++modes.reductions;
    modes.reduceAt = conflictCount + static_cast<uint64_t>(static_cast<double>(modes.reduceInterval) *
                                                           std::sqrt(static_cast<double>(modes.reductions + 1)));
    modes.vivifyPending = true;
}

}  // namespace Glucose
