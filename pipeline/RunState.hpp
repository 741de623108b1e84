#pragma once
// The process-wide pointers through which the termination handler finds the
// running solver, and the flags it and the stages share. Plain pointers
// written only by the main flow; the handler only reads them.

#include <atomic>

class SrSolver;
namespace Glucose { class Solver; }

// Set by the pipeline just before the local search runs; never reset.
extern SrSolver* volatile activeLocalSearch;
// Set by the SAT-based start once its solver exists; reset when that stage ends.
extern Glucose::Solver* volatile activeSatSolver;
// Set by the pipeline once the local search has returned, before any result
// line is written. From then on a termination signal still sets the search's
// stop flag but writes no notice: the result lines (a "v" line can be far
// longer than one write of the output buffer) must never be cut by it.
extern std::atomic<bool> resultOutputStarted;
// Set by the termination handler (besides the search's own stop flag) and
// never reset: every stage that polls it ends as soon as it can, and the CDCL
// solves of the SAT-based improvement are interrupted by it.
extern std::atomic<bool> runStopRequested;
// Set once a stage has proved that the best assignment the search holds is
// optimal for the working instance (the SAT-based improvement's linear
// search answers unsatisfiable under "cost < best"); never reset.
extern std::atomic<bool> bestProvedOptimal;
