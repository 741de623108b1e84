// Configuration 1: subsumption among the learnt clauses, as inprocessing
// after the tier reductions (the design of the leading solvers' "subsume"
// step, restricted to learnt clauses).
//
// Conflict analysis often learns a clause that contains an earlier learnt
// clause, and vivification shortens clauses into subsets of others. A
// learnt clause C that contains all literals of another learnt clause D is
// implied by D and only costs watches and propagation work: it is removed,
// and D takes over the better of the two LBDs and use counts, so that the
// tier C stood in is kept. The clauses are visited from short to long; each
// one that stays is listed under one of its literals (the one with the
// shortest list so far: one-watch occurrence lists), and C is checked
// against the clauses listed under its own literals, which are all the
// shorter or equal clauses that could subsume it. Duplicates are removed
// the same way. Locked clauses (reasons) stay. The work, counted in
// literals visited, stays within subsumeShare of the search propagations
// since the last pass. Removing an implied clause needs no proof step but
// its deletion.

#include "sat/Solver.hpp"

#include <algorithm>

namespace Glucose {

void Solver::subsumeLearntClauses() {
    const uint64_t propagations = statisticsCounters[Statistic::propagations];
    const auto budget = static_cast<uint64_t>(
        modes.subsumeShare * static_cast<double>(propagations - modes.propagationsAtSubsume));
    modes.propagationsAtSubsume = propagations;

    SolverVector<ClauseRef>& candidates = reduceCandidates;
    candidates.clear();
    for (const ClauseRef cr : learntClauses) {
        if (clauseArena[cr].mark() == 0 && clauseArena[cr].size() > 2) candidates.push(cr);
    }
    const ClauseArena& arena = clauseArena;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&arena](ClauseRef x, ClauseRef y) { return arena[x].size() < arena[y].size(); });

    auto& occurrences = subsumeOccurrences;
    if (occurrences.size() < 2 * static_cast<size_t>(numberOfVariables()))
        occurrences.resize(2 * static_cast<size_t>(numberOfVariables()));
    subsumeTouched.clear();
    uint64_t visits = 0;
    bool anyRemoved = false;
    // seenFlags[v] is 1 for a positive and 2 for a negative literal of the
    // clause under test.
    for (int32_t i = 0; i < candidates.size() && visits <= budget; ++i) {
        const ClauseRef cr = candidates[i];
        Clause& c = clauseArena[cr];
        for (const Literal l : c) seenFlags[variableOf(l)] = isNegated(l) ? 2 : 1;
        ClauseRef subsumer = noClause;
        for (uint32_t k = 0; k < c.size() && subsumer == noClause; ++k) {
            for (const ClauseRef dr : occurrences[static_cast<size_t>(c[k])]) {
                const Clause& d = clauseArena[dr];
                bool contained = true;
                for (uint32_t j = 0; j < d.size() && contained; ++j)
                    contained = seenFlags[variableOf(d[j])] == (isNegated(d[j]) ? 2 : 1);
                visits += d.size();
                if (contained) {
                    subsumer = dr;
                    break;
                }
            }
        }
        for (const Literal l : c) seenFlags[variableOf(l)] = 0;
        visits += c.size();

        if (subsumer != noClause && !isLocked(cr)) {
            Clause& d = clauseArena[subsumer];
            if (c.lbd() < d.lbd()) d.setLbd(c.lbd());
            if (c.used() > d.used()) d.setUsed(c.used());
            discardClause(cr);
            ++modes.subsumedLearnts;
            anyRemoved = true;
            continue;
        }
        Literal watched = c[0];
        for (const Literal l : c) {
            if (occurrences[static_cast<size_t>(l)].size() < occurrences[static_cast<size_t>(watched)].size())
                watched = l;
        }
        if (occurrences[static_cast<size_t>(watched)].empty()) subsumeTouched.push(watched);
        occurrences[static_cast<size_t>(watched)].push_back(cr);
    }
    for (const Literal l : subsumeTouched) occurrences[static_cast<size_t>(l)].clear();
    if (anyRemoved) {
        dropDiscardedClauses(learntClauses);
        checkGarbage(wasteFraction);
    }
}

}  // namespace Glucose
