/*
 * Splits the variables still open to elimination by cost: the cheap ones stay eligible, the others
 * are frozen through setFrozen. The caller keeps the returned list and hands it back for release
 * after elimination. Variables frozen beforehand never enter that list, so releasing it leaves
 * them frozen.
 */
#include "instance/EliminationBudget.hpp"

#include <algorithm>

std::vector<Glucose::Variable> freezeCandidatesBeyondBudget(Glucose::SimpSolver& solver, uint64_t pairBudget) {
    struct Candidate {
        uint64_t pairs;
        Glucose::Variable variable;
    };
    std::vector<Candidate> candidates;
    const Glucose::Variable variables = solver.numberOfVariables();
    for (Glucose::Variable v = 0; v < variables; ++v) {
        if (solver.frozenFlags[v] != 0 || solver.eliminatedFlags[v] != 0 ||
            solver.assignment[v] != Glucose::truthUndefined)
            continue;
        // A variable missing one sign has product 0, so it fits any budget.
        const auto positive = static_cast<uint64_t>(solver.occurrenceCounts[Glucose::makeLiteral(v, false)]);
        const auto negative = static_cast<uint64_t>(solver.occurrenceCounts[Glucose::makeLiteral(v, true)]);
        candidates.push_back({positive * negative, v});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.pairs < b.pairs || (a.pairs == b.pairs && a.variable < b.variable);
    });
    std::vector<Glucose::Variable> frozen;
    uint64_t spent = 0;
    for (const Candidate& candidate : candidates) {
        // Comparing with the remainder avoids overflow in the sum. With budget 10 and pairs 2, 3,
        // 6, 7, the first two spend 5; 6 exceeds the remaining 5, so it and everything after it
        // are frozen.
        if (spent <= pairBudget && candidate.pairs <= pairBudget - spent) {
            spent += candidate.pairs;
            continue;
        }
        solver.setFrozen(candidate.variable, true);
        frozen.push_back(candidate.variable);
    }
    return frozen;
}

void releaseFrozenCandidates(Glucose::SimpSolver& solver, const std::vector<Glucose::Variable>& frozen) {
    for (const Glucose::Variable v : frozen) solver.setFrozen(v, false);
}
