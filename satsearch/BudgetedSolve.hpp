#pragma once
// One solve call of the SAT-based phases on the shared CDCL solver: under
// the given assumptions, silent, and ended by a conflict budget, a deadline
// of the run's clock and the run's stop request (runStopRequested),
// whichever comes first. The solver's limits are put back afterwards, so the
// repairs and the restoration that share the solver see it unchanged.

#include <cstdint>
#include <span>

#include "sat/Solver.hpp"

// conflictBudget 0: no conflict limit; deadlineMilliseconds: elapsed run
// milliseconds at which the call ends (at least 1).
Glucose::TruthValue solveWithinBudget(Glucose::Solver& solver, std::span<const Glucose::Literal> assumptions,
                                      uint64_t conflictBudget, int64_t deadlineMilliseconds);
