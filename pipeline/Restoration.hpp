#pragma once
// Restoration of eliminated variables: variables that the simplification of
// the SAT-based start eliminated have no value in the local search's result;
// this step gives them values that satisfy the clauses removed with them.

#include <cstdint>
#include <unordered_set>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

// Internal variables of the instance before simplification that the
// SAT-based start eliminated. Filled only by that start.
extern std::unordered_set<uint32_t> eliminatedVariables;

// Does nothing unless option elim is set and something was eliminated.
void restoreEliminated(const MaxSatInstance& workingInstance,
                       const MaxSatInstance& originalInstance, BitVector& result,
                       BitVector& originalAssignment);
