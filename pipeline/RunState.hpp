#pragma once
// The two process-wide pointers through which the termination handler finds
// the running solver. Plain pointers written only by the main flow; the
// handler only reads them.

class SrSolver;
namespace Glucose { class Solver; }

// Set by the pipeline just before the local search runs; never reset.
extern SrSolver* volatile activeLocalSearch;
// Set by the SAT-based start once its solver exists; reset when that stage ends.
extern Glucose::Solver* volatile activeSatSolver;
