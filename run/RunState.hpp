#pragma once
// The process-wide state that the termination handler shares with the main
// flow. Pointers and plain values are written only by the main flow; the
// handler reads them and sets lock-free atomic flags.

#include <atomic>
#include <cstdint>

class SrSolver;
namespace Glucose { class Solver; }

// Set by the pipeline just before the local search runs; never reset.
extern SrSolver* volatile activeLocalSearch;
// Set by the pipeline just before the weighting search (option search 1)
// runs; never reset. With it, as with activeLocalSearch, the handler lets
// the search finish with its best instead of ending the process.
extern std::atomic<bool> localSearchStarted;
// Set by the SAT-based start once its solver exists; reset when that stage ends.
extern Glucose::Solver* volatile activeSatSolver;
// Set by the pipeline once the local search has returned, before any result
// line is written. From then on a termination signal still sets the search's
// stop flag but writes no notice: the result lines (a "v" line can be far
// longer than one write of the output buffer) must never be cut by it.
extern std::atomic<bool> resultOutputStarted;

// Set by the termination handler whenever it lets the run go on: every stage
// that can run long polls it and ends early, so that the result is printed
// soon after the signal.
extern std::atomic<bool> runStopRequested;

// Output in the MaxSAT Evaluation form (option mse): set by the pipeline
// before any stage runs; the handler then answers SIGTERM and SIGINT by the
// rules of that form.
extern std::atomic<bool> evaluationOutput;
// Under option mse: set once the run may have an answer to print (an
// assignment satisfying every hard clause, or a proof that none exists) and
// the main flow can reach its output quickly: when the start assignment is
// there to be checked, at the latest before the first "o" line. Until then
// a signal ends the run in the handler itself with "s UNKNOWN", which is
// then the whole answer.
extern std::atomic<bool> answerAvailable;

// The lowest cost reported by reportImprovedCost, i.e. the last "o" line;
// costReported is false while there is none. Main flow only.
extern bool costReported;
extern uint64_t lowestReportedCost;

// True once the hard clauses are proved unsatisfiable: the CDCL solver
// refuted them without assumptions. Main flow only.
extern bool hardClausesRefuted;
// Set once a stage has proved that the best assignment the search holds is
// optimal for the working instance (the SAT-based improvement's linear
// search answers unsatisfiable under "cost < best"); never reset.
extern std::atomic<bool> bestProvedOptimal;
// The cost of that best, as reportImprovedCost counts it (valid once
// bestProvedOptimal is set). Main flow only.
extern uint64_t provedOptimalCost;

// The best lower bound on the optimal cost proved so far (0 while none): a
// stage that proves one raises it; a library's solve reports it with every
// improvement and in its result. Main flow only.
extern uint64_t provedLowerBound;

// The lowest cost the improvement observer has seen (ImprovementReport.hpp);
// costObserved is false while there is none. Main flow only.
extern bool costObserved;
extern uint64_t lowestObservedCost;

// Puts every value above back to its state before a run, for a process
// that runs several solves one after another (a library). The stage
// deadline is disarmed, the run clock restarted.
void resetRunState();
