#include "run/RunState.hpp"

SrSolver* volatile activeLocalSearch = nullptr;
std::atomic<bool> localSearchStarted{false};
Glucose::Solver* volatile activeSatSolver = nullptr;
std::atomic<bool> resultOutputStarted{false};
std::atomic<bool> runStopRequested{false};
std::atomic<bool> evaluationOutput{false};
std::atomic<bool> answerAvailable{false};
bool costReported = false;
uint64_t lowestReportedCost = 0;
bool hardClausesRefuted = false;
std::atomic<bool> bestProvedOptimal{false};
uint64_t provedOptimalCost = 0;
