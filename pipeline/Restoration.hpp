#pragma once
// Restoration of eliminated variables.
//
// The variables that the preprocessing solver of the SAT-based start
// eliminated have no value in the local search's result: the search only
// knows the simplified working instance. They get values that satisfy the
// clauses removed with them, first from the preprocessing solver itself (a
// model that agrees with the result on every remaining variable; the solver
// extends it to the eliminated variables), and, when the solver finds none,
// from a fresh plain solver over the hard clauses of the instance as it was
// before simplification, with the result's values as decision phases. Only
// after that fallback are the label variables repaired: a label left true
// although its hard clause holds without it is set false.
//
// Both solves stop at the stage deadline of the run (StageDeadline.hpp),
// which the caller arms. When the first one stops there and the result
// satisfies every hard clause of the working instance, the solver's model
// extension is applied to the result directly (always correct, and cheap);
// otherwise the fallback runs and, stopped too, falls back to the start
// assignment.

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "instance/StartAssignment.hpp"

// Does nothing unless option elim is set and eliminatedVariables is not
// empty. `result` is one bit per internal variable of workingInstance (the
// search's result), `originalAssignment` one bit per original variable;
// both may change. With the fallback, globalTimeLimit grows by 2 seconds.
void restoreEliminated(const MaxSatInstance& workingInstance, const MaxSatInstance& originalInstance,
                       Glucose::SimpSolver* preprocessingSolver, BitVector& result,
                       BitVector& originalAssignment);
