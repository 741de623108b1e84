#pragma once
// The greedy start assignment (option calcinitsol 2).
//
// One pass over the hard clauses, then one over the soft clauses, each in
// stored order. A clause that a decided variable already satisfies is left
// alone; otherwise its first literal on an undecided variable is made true
// and that variable becomes decided. Variables that no clause decides stay
// false. Clauses heavier than topWeight take part in neither pass.

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

// One greedy step for `clause` over `values` and `decided` (both indexed by
// internal variable).
void assignGreedily(const ClauseView& clause, BitVector& values, BitVector& decided);

// nVars bits: the greedy assignment of `instance`.
BitVector computeGreedyAssignment(const MaxSatInstance& instance);
