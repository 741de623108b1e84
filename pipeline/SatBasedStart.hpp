#pragma once
// The SAT-based start assignment (option calcinitsol 3): the hard clauses
// are simplified by the CDCL solver, the working instance may be rebuilt
// from the simplified clauses (the previous one is kept as the original
// instance), and the search starts from the solver's model. The solver stays
// alive for the repairs of the local search and for the restoration of
// eliminated variables.

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

namespace Glucose { class Solver; }

struct SatBasedStart {
    BitVector startAssignment;           // per internal variable of the working instance
    Glucose::Solver* satSolver = nullptr;  // the solver left for the local search
};

// May fill `originalAssignment`, move `workingInstance` into
// `originalInstance` and replace it by the simplified instance.
SatBasedStart computeSatBasedStart(MaxSatInstance& workingInstance,
                                   BitVector& originalAssignment,
                                   MaxSatInstance& originalInstance);
