#include "run/ImprovementReport.hpp"

#include <cinttypes>
#include <cstdio>

#include "run/RunState.hpp"

void reportImprovedCost(uint64_t cost) {
    if (!evaluationOutput.load(std::memory_order_relaxed)) return;
    if (costReported && cost >= lowestReportedCost) return;
    costReported = true;
    lowestReportedCost = cost;
    // Before the line: from here on a signal lets the run print its answer.
    answerAvailable.store(true);
    std::printf("o %" PRIu64 "\n", cost);
    std::fflush(stdout);
}
