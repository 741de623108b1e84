// Clause-database reduction: about half of the deletable learnt clauses
// are discarded, the worst first. Glucose's order ranks clauses by LBD
// (higher is worse), then by activity (lower is worse); the Chanseok Oh
// order by activity alone. Binary clauses and clauses of LBD 2 or less
// ("glue" clauses) are never discarded, and a clause protected during
// analysis (deletable cleared) survives one round and extends the quota.

#include "sat/Solver.hpp"

#include <algorithm>

namespace Glucose {

void Solver::reduceLearntClauses() {
    ++statisticsCounters[Statistic::reductions];
    const ClauseArena& arena = clauseArena;

    if (chanseokMode) {
        std::sort(learntClauses.begin(), learntClauses.end(), [&arena](ClauseRef x, ClauseRef y) {
            const Clause& a = arena[x];
            const Clause& b = arena[y];
            if (a.size() > 2 && b.size() == 2) return true;
            if (a.size() == 2) return false;
            return a.activity() < b.activity();
        });
    } else {
        std::sort(learntClauses.begin(), learntClauses.end(), [&arena](ClauseRef x, ClauseRef y) {
            const Clause& a = arena[x];
            const Clause& b = arena[y];
            if (a.size() > 2 && b.size() == 2) return true;
            if (a.size() == 2) return false;
            if (b.size() == 2) return false;
            if (a.lbd() != b.lbd()) return a.lbd() > b.lbd();
            return a.activity() < b.activity();
        });
        // Many good clauses: reduce less often.
        if (learntClauses.size() > 0) {
            if (clauseArena[learntClauses[learntClauses.size() / 2]].lbd() <= 3)
                reduceInterval += specialReduceIncrement;
            if (clauseArena[learntClauses.back()].lbd() <= 5) reduceInterval += specialReduceIncrement;
        }
    }

    int32_t limit = learntClauses.size() / 2;
    int32_t kept = 0;
    for (int32_t i = 0; i < learntClauses.size(); ++i) {
        const ClauseRef cr = learntClauses[i];
        Clause& c = clauseArena[cr];
        const bool locked = isTrue(c[0]) && reasonOf(variableOf(c[0])) == cr;
        if (c.lbd() > 2 && c.size() > 2 && c.deletable() && !locked && i < limit) {
            discardClause(cr);
            ++statisticsCounters[Statistic::discardedLearnts];
        } else {
            if (!c.deletable()) ++limit;
            c.setDeletable(true);
            learntClauses[kept++] = cr;
        }
    }
    learntClauses.truncate(kept);
    checkGarbage(wasteFraction);
}

}  // namespace Glucose
