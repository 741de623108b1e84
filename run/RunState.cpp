/*
 * Defines the state of a run and puts it back between solves. The values are process-wide, so
 * solves must follow one another, with resetRunState called while none is running.
 */
#include "run/RunState.hpp"

#include "run/RunClock.hpp"
#include "run/StageDeadline.hpp"

SrSolver* volatile activeLocalSearch = nullptr;
std::atomic<bool> localSearchStarted{false};
Glucose::Solver* volatile activeSatSolver = nullptr;
std::atomic<bool> resultOutputStarted{false};
std::atomic<bool> runStopRequested{false};
std::atomic<bool> evaluationOutput{false};
std::atomic<bool> answerAvailable{false};
bool costReported = false;
// Counts only while `costReported` is true, since 0 is itself a possible cost.
uint64_t lowestReportedCost = 0;
bool hardClausesRefuted = false;
std::atomic<bool> bestProvedOptimal{false};
uint64_t provedOptimalCost = 0;
uint64_t provedLowerBound = 0;
bool costObserved = false;
uint64_t lowestObservedCost = 0;

void resetRunState() {
    activeLocalSearch = nullptr;
    localSearchStarted.store(false);
    activeSatSolver = nullptr;
    resultOutputStarted.store(false);
    runStopRequested.store(false);
    evaluationOutput.store(false);
    answerAvailable.store(false);
    costReported = false;
    lowestReportedCost = 0;
    hardClausesRefuted = false;
    bestProvedOptimal.store(false);
    provedOptimalCost = 0;
    provedLowerBound = 0;
    costObserved = false;
    lowestObservedCost = 0;
    // A deadline left armed by the last solve would otherwise cut the next one short.
    disarmStageDeadline();
    restartRunClock();
    // A caller with a limit of its own must set it after this reset.
    globalTimeLimit = 2147483647;
}
