/*
 * Passes falling costs to two receivers, an observer callback and the "o" lines of the evaluation
 * output. Each has its own record of the lowest cost, so costs 9, 12, 7 reach it as 9 and 7.
 */
#include "run/ImprovementReport.hpp"

#include <cinttypes>
#include <cstdio>

#include "run/OutputSink.hpp"
#include "run/RunState.hpp"

namespace {
ImprovementObserver observer = nullptr;
void* observerContext = nullptr;
}  // namespace

void setImprovementObserver(ImprovementObserver newObserver, void* context) {
    observer = newObserver;
    observerContext = context;
}

bool improvementsWatched() { return observer != nullptr; }

void reportImprovedCost(uint64_t cost) {
    // The flag marks the first cost, so that one passes whatever its value.
    if (observer != nullptr && (!costObserved || cost < lowestObservedCost)) {
        costObserved = true;
        lowestObservedCost = cost;
        observer(observerContext, cost);
    }
    if (!evaluationOutput.load(std::memory_order_relaxed)) return;
    if (costReported && cost >= lowestReportedCost) return;
    costReported = true;
    lowestReportedCost = cost;
    // Before the line: from here on a signal lets the run print its answer.
    answerAvailable.store(true);
    // The longest line needs 24 bytes: "o ", 20 digits, newline and terminator.
    char line[32];
    std::snprintf(line, sizeof line, "o %" PRIu64 "\n", cost);
    writeOutput(line, true);
}
