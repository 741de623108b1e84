#pragma once
// A work bound on bounded variable elimination, set from the outside of the
// preprocessing solver.
//
// Eliminating v by clause distribution first forms the resolvents of every
// clause with v and every clause with -v: pos(v) * neg(v) resolution steps,
// which is also the order in which the solver tries its candidates
// (cheapest first). Elimination otherwise runs until nothing more can be
// eliminated, which on an instance of millions of variables can take far
// longer than the run wants to wait without a time limit. The budget caps
// the sum of pos(v) * neg(v) over the variables elimination may try: the
// cheapest ones within it stay candidates, every other one is frozen for the
// elimination and released afterwards. The counts are those of the loaded
// clauses, so the bound is deterministic (the same steps on every machine);
// resolvents change the counts as elimination goes on, which the bound does
// not follow, so it bounds the work up to that factor.

#include <cstdint>
#include <vector>

#include "sat/SimpSolver.hpp"

// Freezes every elimination candidate of `solver` (not frozen, not
// eliminated, unassigned) that does not fit into `pairBudget` resolution
// pairs, taken cheapest first (ties by variable index); returns them.
std::vector<Glucose::Variable> freezeCandidatesBeyondBudget(Glucose::SimpSolver& solver, uint64_t pairBudget);

// Releases the variables freezeCandidatesBeyondBudget froze.
void releaseFrozenCandidates(Glucose::SimpSolver& solver, const std::vector<Glucose::Variable>& frozen);
