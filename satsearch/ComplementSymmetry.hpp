#pragma once
// Complement symmetry: an instance whose cost stays the same when every
// variable is negated (max-cut: each edge gives (x | y) and (-x | -y) of
// one weight). Every assignment X and its complement -X then cost the same,
// so the optimum is reached by an assignment with any chosen variable true,
// and a lower bound over those assignments alone is a lower bound over all.
// The core-guided phase then assumes that variable true in its solves: the
// CDCL solver refutes one half of the assignments instead of both, which
// halves the work of each core on such instances.
//
// Only instances without hard clauses and without fixed values are
// recognised (hard clauses held in the solver could break the symmetry
// where the working instance no longer shows them). The soft clauses must
// map onto their negations one to one with equal weights, as a multiset
// (a clause holding a literal twice may leave an instance unrecognised: the
// quick first test counts occurrences as the clauses hold them).

#include "instance/MaxSatInstance.hpp"

// True when `instance` has no hard clause, no fixed value, and its soft
// clauses negated literal by literal are the same multiset of clauses with
// the same weights.
bool complementSymmetric(const MaxSatInstance& instance);
