#pragma once
// Every command-line option of the program, as global option objects. The
// rest of the system reads their values directly.

#include <vector>

#include "options/Option.hpp"

namespace Solvers {

extern IntOption seed;
extern BoolOption preproc;
extern IntOption maxit;
extern IntOption timeout;
extern BoolOption verbose;
extern BoolOption vv;
extern BoolOption tempdelete;
extern BoolOption vvv;
extern StringOption outsol;
extern DoubleOption geom;
extern IntOption innermaxit;
extern IntOption maxstepsworse;
extern IntOption maxrandomclauses;
extern IntOption perturbtoweights;
extern IntOption calcinitsol;
extern BoolOption autoparam;
extern DoubleOption plateau;
extern BoolOption elim;
extern IntOption maxstepsperturbtosat;
extern IntOption iterLimitGlucose;
extern StringOption initsol;
extern IntOption approxtime;
extern BoolOption mse;
extern IntOption search;
extern IntOption weighting;
extern IntOption restartflips;
extern BoolOption satimprove;
extern BoolOption cores;
extern IntOption cdclmode;
extern IntOption softlabels;

// The 31 command-line entries in parsing order, with the positional
// instance file in fifth place.
std::vector<Option*> commandLineOptions(OrderedOption& instanceFile);

}  // namespace Solvers
