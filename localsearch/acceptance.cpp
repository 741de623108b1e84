// Best assignment and acceptance of worse results.
//
// The best and the accepted assignment are never copied. Each is kept as the
// parity of the flips since it was recorded (changedSinceBest,
// changedSinceAccepted); returning to it flips back the variables whose
// parity bit is set, which costs only the variables touched since.
//
// At the end of every outer iteration the result is a new best (recorded,
// with a progress line), equal to the best (taken as the best silently), at
// least the accepted level (accepted), or worse. A worse result is accepted
// with probability e^(-10 t), t being the share of the run used so far, so
// the search wanders freely early and hardly at all late; after more than
// maxStepsWorse worse iterations since the last new best or restore it jumps
// back to the best assignment.

#include <cinttypes>
#include <cmath>

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"

void SrSolver::markBest() {
    iterationsWithoutImprovement = 0;
    bestObjective = objective;
    clearTracking(changedSinceBest, changedSinceBestSet);
}

bool SrSolver::hardClausesAllSatisfied() const {
    if (objective < hardWeightSum) return false;
    if (hardWeightDominates) return true;
    // A soft weight sum that reaches the hard weight can make up for a broken
    // hard clause in the objective; then only the counts tell.
    for (uint32_t k = 0; k < numClauses(); ++k)
        if (isHard(k) && trueCounts[k] == 0) return false;
    return true;
}

// The search's cost is its gap: the dropped clauses' weight counts as
// unsatisfied, as it does in the final cost of the run.
void SrSolver::reportFeasibleBest() const {
    if ((evaluationOutput || improvementsWatched()) && objective == bestObjective && hardClausesAllSatisfied())
        reportImprovedCost(printedGap(bestObjective));
}

void SrSolver::restoreBest() {
    // The flips re-insert only variables that the set already holds, so the
    // set does not change while it is walked.
    for (const uint32_t v : changedSinceBestSet.items())
        if (changedSinceBest[v]) flipVariable(v, true);
    clearTracking(changedSinceBest, changedSinceBestSet);
}

void SrSolver::takeNewBest() {
    bestObjective = objective;
    ++bestUpdates;
    iterationsWithoutImprovement = 0;
    iterationsSinceNewBest = 0;
    clearTracking(changedSinceBest, changedSinceBestSet);
    acceptedObjective = objective;
    clearTracking(changedSinceAccepted, changedSinceAcceptedSet);
    worseIterations = 0;
    // Under option mse the "o" line stands in for the progress line.
    if (evaluationOutput) {
        reportFeasibleBest();
        return;
    }
    // With every hard clause satisfied (and some soft one) the value is
    // the satisfied soft weight and the gap the assignment's cost.
    const WideWeight value = hardWeightSum < bestObjective ? bestObjective - hardWeightSum : bestObjective;
    logInfo(formatText("new best (it=%d ~t=%d) of value:%" PRIu64 " gap=%" PRIu64, iteration,
                       approximateSeconds(), lowWord(value), printedGap(bestObjective)));
    if (improvementsWatched()) reportFeasibleBest();
}

void SrSolver::endIteration() {
    ++iterationsWithoutImprovement;
    ++iterationsSinceNewBest;

    if (objective > bestObjective) {
        takeNewBest();
        return;
    }
    if (objective == bestObjective) {
        iterationsWithoutImprovement = 0;
        clearTracking(changedSinceBest, changedSinceBestSet);
        return;
    }
    if (objective >= acceptedObjective) {
        acceptedObjective = objective;
        clearTracking(changedSinceAccepted, changedSinceAcceptedSet);
        return;
    }
    if (worseIterations > maxStepsWorse) {
        restoreBest();
        acceptedObjective = objective;
        clearTracking(changedSinceAccepted, changedSinceAcceptedSet);
        worseIterations = 0;
        return;
    }

    // Share of the run used: by the work-based clock against the time limit
    // when no iteration limit was given, otherwise by iterations.
    const double progress =
        maxIterations == 2147483647
            ? (static_cast<double>(clauseVisits) / (approxTimeFactor * 10000.0)) / (timeoutSeconds * 1000.0)
            : static_cast<double>(iteration) / static_cast<double>(maxIterations);
    const double acceptance = std::exp(-10.0 * progress);
    if (lehmerFraction(searchRng) <= acceptance) {
        acceptedObjective = objective;
        clearTracking(changedSinceAccepted, changedSinceAcceptedSet);
    } else {
        for (const uint32_t v : changedSinceAcceptedSet.items())
            if (changedSinceAccepted[v]) flipVariable(v, true);
        clearTracking(changedSinceAccepted, changedSinceAcceptedSet);
    }
    ++worseIterations;
}
