// The search loop: initial state, outer iterations, end phase, statistics.
//
// Each outer iteration: automatic parameters (first iterations only), plateau
// moves, a perturbation (from the second iteration on), the improvement
// phase over the queued unsatisfied clauses, and the acceptance decision.
// The search ends on the iteration limit, on a complete solution, on the
// time limit, on a stop request or when the random walk finds no clause to
// start from; it then returns to the best assignment, tries free flips of
// the label variables and prints its statistics.
//
// The clock is read once per outer iteration and once per ten clauses of the
// improvement phase, never per flip. The stage deadline of the run
// (StageDeadline.hpp), which can come before the time limit, is checked at
// the same places.

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <string>
#include <utility>

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"

void SrSolver::solve(BitVector startAssignment) {
    if (!beginSearch(std::move(startAssignment))) return;
    if (!unsatQueue.empty()) {
        if (!stopRequested.load() && !runStopRequested.load()) runIterations();
        finishSearch();
    }
    printStatistics();
    finalCheck();
}

bool SrSolver::beginSearch(BitVector startAssignment) {
    stopRequested.store(false);
    walkRandomState = static_cast<uint32_t>(seed) + 1u;

    const uint32_t nVars = numVars();
    const uint32_t nClauses = numClauses();
    trueCounts.assign(nClauses, 0);
    changedSinceAccepted.assign(nVars, false);
    changedSinceAcceptedSet.clear();
    changedSinceBest.assign(nVars, false);
    changedSinceBestSet.clear();
    bestObjective = acceptedObjective;

    if (!startAssignment.empty()) currentAssignment = std::move(startAssignment);
    // A start assignment of another length than the instance's variable
    // count would let flips read and write outside the vector.
    assert(currentAssignment.size() == nVars);
    if (currentAssignment.size() != nVars) currentAssignment.resize(nVars);

    const size_t fixedCount = std::min(currentAssignment.size(), instance.fixedValues.size());
    for (size_t v = 0; v < fixedCount; ++v) {
        if (instance.fixedValues[v] == 1) currentAssignment.set(v, true);
        else if (instance.fixedValues[v] == -1) currentAssignment.set(v, false);
    }

    if (currentAssignment.empty()) {
        logInfo(formatText("sr_clique_gap = %" PRIu64, printedGap(bestObjective)));
        return false;
    }

    hardWeightSum = 0;
    objective = 0;
    for (uint32_t k = 0; k < nClauses; ++k) {
        const ClauseView clause = instance.clauses[k];
        if (clause.weight == instance.topWeight) hardWeightSum += instance.topWeight;
        int32_t count = 0;
        for (const ModelLiteral literal : clause.literals) count += literalIsTrue(literal) ? 1 : 0;
        trueCounts[k] = count;
        if (count > 0) objective += clause.weight;
    }
    markBest();
    logInfo(formatText("start with objective value: %" PRIu64 " initial_gap: %" PRIu64, lowWord(objective),
                       printedGap(objective)));
    reportFeasibleBest();

    for (uint32_t k = 0; k < nClauses; ++k)
        if (trueCounts[k] == 0 && literalCount(k) > 0) queueAndRecord(k);
    searchFeatures[0] = static_cast<uint32_t>(unsatQueue.size());
    return true;
}

void SrSolver::runIterations() {
    bool first = true;
    // Every clause satisfied ends the search; the comparison is with the
    // wide total, since a wrapped 64-bit total could equal the objective of
    // an assignment that breaks clauses, or never equal a complete one.
    while (iteration < maxIterations && objective != searchTotalWeight &&
           (stallLimit == 0 || iterationsSinceNewBest < stallLimit) &&
           elapsedWholeSeconds() < timeoutSeconds && !stageDeadlineReached()) {
        if (!autoParamOff) applyAutoParameters();
        plateauMoves();

        if (!first) {
            // A long stall calls for a repair through the CDCL solver; it
            // needs the instance whose numbering the solver uses.
            if (iterationsWithoutImprovement > maxStepsPerturbToSat && cdclRepair.available()) {
                repairThroughSat();
            } else if (!randomWalk()) {
                // No unsatisfied clause with literals is left to start a
                // walk from: the plateau moves of this iteration may have
                // satisfied the last one. The iteration's result is still
                // judged, so that such an assignment becomes the best.
                endIteration();
                return;
            }
        }

        int64_t counter = 1;
        while (!unsatQueue.empty() && !stopRequested.load(std::memory_order_relaxed) &&
               !runStopRequested.load(std::memory_order_relaxed)) {
            const uint32_t c = unsatQueue.pop();
            inUnsatQueue.set(c, false);
            if (trueCounts[c] <= 0) improveStep(c);
            if (unsatQueue.empty()) break;
            ++counter;
            if (counter % 10 == 0 && (elapsedWholeSeconds() >= timeoutSeconds || stageDeadlineReached())) {
                stopRequested.store(true);
                break;
            }
        }

        endIteration();
        ++iteration;
        first = false;
        if (stopRequested.load() || runStopRequested.load()) return;
    }
}

void SrSolver::finishSearch() {
    restoreBest();
    // Label polish: the reader appends its label variables after the input
    // variables; a free flip of a label can only satisfy more.
    const int64_t n = static_cast<int64_t>(instance.originalToInternal.size());
    const int64_t labels = instance.numAddedLabels;
    if (labels > 0 && labels <= n) {
        for (int64_t u = n - labels; u < n; ++u) {
            const int32_t v = instance.originalToInternal[static_cast<size_t>(u)];
            if (v >= 0 && static_cast<uint32_t>(v) < numVars()) tryFreeFlip(static_cast<uint32_t>(v));
        }
    }
    markBest();
    reportFeasibleBest();
}

namespace {

// The average soft weight as a signed 32-bit integer, truncated toward zero.
// Weights beyond 2^31 make the average too large for the type; it saturates
// instead of overflowing.
int32_t truncatedToInt32(double value) {
    if (!(value > -2147483648.0)) return value != value ? 0 : -2147483647 - 1;
    if (value >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(value);
}

}  // namespace

void SrSolver::printStatistics() const {
    logInfo(formatText("Improvements nextharm only improve: %d", onlyImproveFlips));
    logInfo(formatText("Improvements nextharm also without improve: %d", alsoWorseFlips));
    logInfo(formatText("num of breaks: %d", numBreaks));
    logInfo(formatText("improved: %d vs not improved: %d", improvedSteps, notImprovedSteps));
    logInfo(formatText("Number of Best Interpretation Updates:: %d", bestUpdates));
    logInfo(formatText("num_iterations: %d ~t: %d", iteration, approximateSeconds()));
    logInfo(formatText("final objective value: %" PRIu64, lowWord(bestObjective)));
    std::string features = "further_features =";
    for (const uint32_t slot : searchFeatures) features += formatText(" %u", slot);
    features += formatText(" %d", truncatedToInt32(instance.avgSoftWeight));
    logInfo(features);
    logInfo(formatText("sr_clique_gap = %" PRIu64, printedGap(bestObjective)));
    uint64_t unsatisfiedHard = 0;
    for (uint32_t k = 0; k < numClauses(); ++k) {
        const ClauseView clause = instance.clauses[k];
        if (clause.weight != instance.topWeight) continue;
        bool satisfied = false;
        for (const ModelLiteral literal : clause.literals) satisfied = satisfied || literalIsTrue(literal);
        if (!satisfied) ++unsatisfiedHard;
    }
    logInfo(formatText("number_unsatisfied_hard_clauses = %" PRIu64, unsatisfiedHard));
}
