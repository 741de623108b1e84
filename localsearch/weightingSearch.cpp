// Rounds of the weighting search: the step loop with its limits, the best
// assignment, the CDCL repair of a search that finds no feasible assignment,
// restarts from the best, and the statistics.
//
// The loop reads the clock and the stop request only every kCheckInterval
// steps' worth of work; a flip allocates nothing and a step reads no clock.
//
// The best assignment is not copied at every new best: invariant 5 keeps the
// variables flipped since it was recorded, and a new best sets only those
// (or, once more of them were flipped than the reserved trail holds, copies
// the whole assignment).

#include <algorithm>
#include <cinttypes>

#include "localsearch/WeightingSolver.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"

namespace {

// Work between two reads of the clock and the stop request, counted in
// steps (the weight updates add their own share, see checkWork).
constexpr uint64_t kCheckInterval = 4096;

}  // namespace

void WeightingSolver::recordBest() {
    if (trailOverflowed) {
        for (uint32_t v = 0; v < numVars(); ++v) bestValues.set(v, value[v] != 0);
    } else {
        for (const uint32_t v : flippedSinceBest) bestValues.set(v, value[v] != 0);
    }
    flippedSinceBest.clear();
    trailOverflowed = false;
    bestRecorded = true;
    flipsAtBest = flips;
    if (currentFeasible()) {
        bestFeasible = true;
        bestCostValue = currentCost();
        ++bestUpdates;
        bestMilliseconds = elapsedMilliseconds();
        reportImprovedCost(lowWord(bestCostValue));
    } else {
        bestHardFalsified = static_cast<uint32_t>(falsifiedHard.size()) + emptyHardClauses;
    }
}

void WeightingSolver::noteCurrent() {
    if (currentFeasible()) {
        flipsAtFeasible = flips;
        if (!roundFeasible) {
            roundFeasible = true;
            // The soft weights leave their pre-feasible value (NuWLS).
            if (settings.scheme == WeightingScheme::NuWls && !softWeightsInitial) raiseSoftWeightsToInitial();
        }
        if (!bestFeasible || currentCost() < bestCostValue) recordBest();
    } else if (!bestRecorded ||
               (!bestFeasible && falsifiedHard.size() + emptyHardClauses < bestHardFalsified)) {
        recordBest();
    }
}

BitVector WeightingSolver::bestAssignment() const {
    BitVector result = bestValues;
    setFoldedLabels(result);
    return result;
}

void WeightingSolver::setFoldedLabels(BitVector& assignment) const {
    for (const FoldedLabel& fold : foldedLabels) {
        bool satisfied = true;
        if (fold.clause != FoldedLabel::kAlwaysSatisfied) {
            satisfied = false;
            for (const ModelLiteral* l = literalsBegin(fold.clause); l != literalsEnd(fold.clause) && !satisfied; ++l)
                satisfied = assignment[literalVariable(*l)] == literalIsPositive(*l);
        }
        assignment.set(fold.variable, satisfied == fold.unitPositive);
    }
}

RoundEnd WeightingSolver::runRound(const BitVector& start, uint64_t stallFlips) {
    ++rounds;
    const int64_t roundStart = elapsedMilliseconds();
    if (rounds == 1 || settings.scheme == WeightingScheme::Spb) initialiseWeights();
    loadAssignment(start);
    roundFeasible = false;
    const uint64_t roundFlips = flips;
    flipsAtFeasible = flips;
    flipsAtRestart = flips;
    noteCurrent();
    if (currentFeasible())
        logInfo(formatText("weighting search: round %" PRIu64 " starts at cost %s", rounds,
                           wideDecimal(currentCost()).c_str()));
    else
        logInfo(formatText("weighting search: round %" PRIu64 " starts with %zu falsified hard clauses", rounds,
                           falsifiedHard.size() + emptyHardClauses));

    RoundEnd end = RoundEnd::Limit;
    checkWork = kCheckInterval;  // check at once
    for (;;) {
        if (falsifiedHard.empty() && falsifiedSoft.empty()) {
            end = RoundEnd::Complete;
            break;
        }
        if (flips >= settings.maxFlips) break;
        if (stallFlips != 0 && flips - std::max(flipsAtBest, roundFlips) >= stallFlips) {
            end = RoundEnd::Stall;
            break;
        }
        if (checkWork >= kCheckInterval) {
            checkWork = 0;
            if (runStopRequested.load(std::memory_order_relaxed)) {
                end = RoundEnd::Stop;
                break;
            }
            // The stage deadline ends the search before the limit on large
            // instances, so that the result lines fit into the second after it.
            if (elapsedWholeSeconds() >= settings.timeoutSeconds || stageDeadlineReached()) break;
        }
        ++checkWork;
        if (settings.repairFlips != 0 && flips - flipsAtFeasible >= settings.repairFlips && cdclRepair.available()) {
            repairThroughSat();
            flipsAtFeasible = flips;
            noteCurrent();
            continue;
        }
        // Only SPB restarts: its soft weights grow without bound, while
        // NuWLS keeps every weight within bounds (the soft cap, the hard
        // smoothing), and the hard weights it learnt are worth keeping.
        if (settings.scheme == WeightingScheme::Spb && settings.restartFlips != 0 && bestFeasible &&
            flips - std::max(flipsAtBest, flipsAtRestart) >= settings.restartFlips) {
            // A restart keeps the best and starts the weights afresh from it.
            ++restarts;
            const BitVector best = bestAssignment();
            initialiseWeights();
            loadAssignment(best);
            trailOverflowed = false;  // the current assignment is the best again
            roundFeasible = false;
            flipsAtRestart = flips;
            noteCurrent();
            continue;
        }
        step();
        noteCurrent();
    }
    searchMilliseconds += elapsedMilliseconds() - roundStart;
    return end;
}

void WeightingSolver::repairThroughSat() {
    ++repairs;
    if (!cdclRepair.attached(numVars())) cdclRepair.attach(internalToOriginal, numVars());
    // Up to two falsified soft clauses join the hard ones, as in the other
    // search's repair; without a model for them, the hard clauses alone.
    repairSpans.clear();
    for (int draw = 0; draw < 2 && !falsifiedSoft.empty(); ++draw) {
        const uint32_t c = falsifiedSoft[random.below(static_cast<uint32_t>(falsifiedSoft.size()))];
        bool chosen = false;
        for (const LiteralSpan& span : repairSpans) chosen = chosen || span.begin == literalsBegin(c);
        if (!chosen) repairSpans.push_back({literalsBegin(c), literalsEnd(c)});
    }
    BitVector phases(numVars());
    for (uint32_t v = 0; v < numVars(); ++v) phases.set(v, value[v] != 0);
    setFoldedLabels(phases);
    bool solved = cdclRepair.solve(repairSpans, phases, settings.repairRestartLimit, settings.verbose);
    if (!solved && !repairSpans.empty()) {
        repairSpans.clear();
        solved = cdclRepair.solve(repairSpans, phases, settings.repairRestartLimit, settings.verbose);
    }
    if (settings.verbose) logInfo(std::string("weighting search repair solved=") + (solved ? "1" : "0"));
    if (!solved) return;
    const BitVector& model = cdclRepair.satModel;
    for (uint32_t v = 0; v < numVars() && v < model.size(); ++v)
        if ((value[v] != 0) != model[v]) flip(v);
}

void WeightingSolver::printStatistics() const {
    const double seconds = static_cast<double>(searchMilliseconds) / 1000.0;
    const double rate = seconds > 0 ? static_cast<double>(flips) / seconds : 0.0;
    logInfo(formatText("weighting search: %" PRIu64 " flips in %.2f s (%.0f per second), %" PRIu64
                       " weight updates, %" PRIu64 " rounds, %" PRIu64 " restarts, %" PRIu64 " repairs",
                       flips, seconds, rate, weightUpdates, rounds, restarts, repairs));
    if (bestFeasible) {
        logInfo(formatText("weighting search: best cost %s after %" PRIu64 " improvements, the last at %.2f s",
                           wideDecimal(bestCostValue).c_str(), bestUpdates,
                           static_cast<double>(bestMilliseconds) / 1000.0));
    } else {
        logInfo(formatText("weighting search: no assignment satisfying every hard clause found; the best "
                           "falsifies %u",
                           bestHardFalsified));
    }
}
