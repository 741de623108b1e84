// Rounds of the search: the hand-over to and from another improvement method.
//
// A round ends when the search has gone stallLimit outer iterations without
// raising its best. The caller may then find a better assignment by other
// means; resumeFrom moves the search there by ordinary flips, so the true
// counts, the objective and the tracking of the best and accepted levels
// stay exact without a recount, and queues every clause the new assignment
// leaves unsatisfied: the next round starts, like the first one, with an
// improvement phase over them and no perturbation.

#include <cassert>

#include "localsearch/SrSolver.hpp"

BitVector SrSolver::bestAssignment() const {
    BitVector best = currentAssignment;
    for (const uint32_t v : changedSinceBestSet.items())
        if (changedSinceBest[v]) best.flip(v);
    return best;
}

void SrSolver::resumeFrom(const BitVector& assignment) {
    assert(assignment.size() == numVars());
    for (uint32_t v = 0; v < numVars(); ++v)
        if (assignment[v] != currentAssignment[v]) flipVariable(v, true);
    if (objective > bestObjective) {
        takeNewBest();
    } else {
        acceptedObjective = objective;
        clearTracking(changedSinceAccepted, changedSinceAcceptedSet);
        worseIterations = 0;
    }
    iterationsWithoutImprovement = 0;
    iterationsSinceNewBest = 0;
    for (uint32_t k = 0; k < numClauses(); ++k)
        if (trueCounts[k] == 0 && literalCount(k) > 0) queueAndRecord(k);
}
