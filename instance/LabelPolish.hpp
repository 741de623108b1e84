#pragma once
// Labels that are true without need are set false: the last step on a
// search result, and on every model of the SAT-based phases' solver, which
// may set a label true that nothing forces.
//
// The reader appends one label variable b per soft clause C that it turns
// into the hard clause C ∨ b and the soft unit ¬b. A true label whose hard
// clause holds through another literal costs the weight of ¬b although the
// soft clause C itself is satisfied; the printed cost is counted on the
// labelled clauses, and the file's cost of the printed assignment (which
// leaves the labels out) would be lower than the cost claimed. Flipping such
// a label breaks no clause and satisfies ¬b, so it only lowers the cost.

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

// `assignment` is one bit per internal variable of `instance`. Every label
// variable whose flip breaks no clause and satisfies at least one is
// flipped; returns the number flipped.
size_t polishLabels(const MaxSatInstance& instance, BitVector& assignment);
