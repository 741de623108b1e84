#include "pipeline/RunState.hpp"

SrSolver* volatile activeLocalSearch = nullptr;
std::atomic<bool> localSearchStarted{false};
Glucose::Solver* volatile activeSatSolver = nullptr;
std::atomic<bool> resultOutputStarted{false};
std::atomic<bool> runStopRequested{false};
