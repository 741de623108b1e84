#pragma once
// The process-wide state through which the termination handler finds the
// running solver. Written only by the main flow (the stop request only by
// the handler); the handler only reads the rest.

#include <atomic>

class SrSolver;
namespace Glucose { class Solver; }

// Set by the pipeline just before the local search runs; never reset.
extern SrSolver* volatile activeLocalSearch;
// Set by the pipeline just before a local search of either kind runs; never
// reset. With it the handler lets the search finish with its best instead
// of ending the process.
extern std::atomic<bool> localSearchStarted;
// Set by the SAT-based start once its solver exists; reset when that stage ends.
extern Glucose::Solver* volatile activeSatSolver;
// Set by the pipeline once the local search has returned, before any result
// line is written. From then on a termination signal still sets the search's
// stop flag but writes no notice: the result lines (a "v" line can be far
// longer than one write of the output buffer) must never be cut by it.
extern std::atomic<bool> resultOutputStarted;
// Set by the termination handler (false until then): every stage that polls
// it stops as soon as it can and hands on what it has. Read with relaxed
// loads; nothing else is published through it.
extern std::atomic<bool> runStopRequested;
