/*
 * Defines the shared run pointers and flags, which start null or false.
 */
#include "pipeline/RunState.hpp"

SrSolver* volatile activeLocalSearch = nullptr;
Glucose::Solver* volatile activeSatSolver = nullptr;
std::atomic<bool> resultOutputStarted{false};
std::atomic<bool> runStopRequested{false};
std::atomic<bool> bestProvedOptimal{false};
