#pragma once
// The parameters of one local search run. The pipeline fills them from the
// command-line options (option name after each member) and hands them to the
// SrSolver constructor; the automatic parameter rules may overwrite the
// solver's own copies while it runs.

#include <cstdint>

struct SearchParameters {
    int32_t innerMaxIterations = 100;    // innermaxit: passes per improvement step
    double geomParameter = 0.75;         // geom: parameter of the perturbation-length draws
    int32_t maxStepsWorse = 1000;        // maxstepsworse: worse iterations before the best is restored
    int32_t maxRandomClauses = 1000;     // maxrandomclauses: random guesses of unsatisfied clauses
    int32_t perturbToWeights = 1;        // perturbtoweights: hits among which the heaviest is taken
    bool autoParamOff = false;           // autoparam: true switches the automatic rules off
    int32_t maxStepsPerturbToSat = 500;  // maxstepsperturbtosat: stall length that calls for a repair
    int32_t iterLimitGlucose = 500;      // iterLimitGlucose: restart limit of a repair solve
    int32_t approxTimeFactor = 6;        // approxtime: factor * 10000 clause visits = 1 ms
    int32_t maxIterations = 2147483647;  // maxit: outer iteration limit
    int32_t timeoutSeconds = 2147483647; // timeout: seconds since program start
    int32_t seed = 0;                    // seed: both random generators
    bool verbose = false;                // verbose: lines of the repairs through the SAT solver
    bool veryVerbose = false;            // vv: report of undone improvement steps
    // mse: every new best that satisfies the hard clauses, and every repair
    // model cheaper than the best, is reported (reportImprovedCost), in place
    // of the "new best" lines; the repairs' solves stop on runStopRequested, and the final check prints the
    // number of unsatisfied hard clauses on one line and leaves a recount
    // mismatch to the run's own check of the answer.
    bool evaluationOutput = false;
};
