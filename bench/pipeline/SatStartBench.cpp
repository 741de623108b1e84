// Time of the SAT-based start on one instance, split into its parts.
//
//   satstart_bench FILE TIMELIMIT
//
// Reads FILE as the default run does (no reader propagation) and runs the
// start twice on copies of the instance, each time with the run clock set
// to where the real run would stand after reading:
//   1. step by step, timing the loading of the hard clauses into the
//      preprocessing solver, the simplification (top-level simplification
//      and variable elimination) and the solve;
//   2. computeStartAssignment itself, the stage the pipeline runs, timed as
//      a whole; its remainder beyond the three parts of run 1 is the
//      rebuild of the working instance (with the solver's bookkeeping).
// Prints one tab-separated line "satstart FILE read load simplify solve
// stage rebuild answer eliminated", times in seconds; the stage's own log
// lines come before it. The solver choice is the one the run makes: with a
// limit below 6 seconds the plain solver is used and simplify reads 0.

#include <chrono>
#include <cstdio>
#include <string>

#include "instance/SatInstanceLoader.hpp"
#include "instance/StartAssignment.hpp"
#include "instance/WcnfReader.hpp"
#include "options/OptionTable.hpp"
#include "run/RunClock.hpp"
#include "sat/SimpSolver.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The run clock reads `seconds` as elapsed from now on.
void setElapsed(double seconds) {
    elapsedTimeStamp();
    runStartTime = realTimeNanoseconds() - static_cast<int64_t>(seconds * 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE TIMELIMIT\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const int32_t limit = std::stoi(argv[2]);
    Solvers::preproc.value = false;
    Solvers::timeout.value = limit;
    globalTimeLimit = limit;

    setElapsed(0);
    Clock::time_point start = Clock::now();
    MaxSatInstance read;
    if (!readWcnfFile(file, read, limit)) return 1;
    const double readSeconds = secondsSince(start);

    // Run 1: the parts.
    double load = 0, simplify = 0, solve = 0;
    {
        const MaxSatInstance instance = read;
        setElapsed(readSeconds);
        const bool simp = elapsedMilliseconds() / 1000 < globalTimeLimit / 6;
        Glucose::SolverVector<Glucose::Literal> assumptions;
        SatInstanceLoader loader("", instance);
        loader.assumptions = &assumptions;
        start = Clock::now();
        std::unique_ptr<Glucose::Solver> solver;
        Glucose::SimpSolver* simpSolver = nullptr;
        if (simp) {
            auto owned = std::make_unique<Glucose::SimpSolver>();
            simpSolver = owned.get();
            solver = std::move(owned);
            loader.solver = simpSolver;
            loader.freezeSoftVariables = true;
            prepareSolver(loader, true);
        } else {
            solver = createPlainSolver(loader, true);
        }
        load = secondsSince(start);
        if (simpSolver != nullptr) {
            start = Clock::now();
            simpSolver->simplifyAtTopLevel();
            simpSolver->eliminateVariables(false);
            simplify = secondsSince(start);
        }
        start = Clock::now();
        solver->solveWithAssumptions(true, false);
        solve = secondsSince(start);
    }

    // Run 2: the stage as the pipeline runs it.
    MaxSatInstance working = read;
    MaxSatInstance original;
    BitVector startOriginal;
    setElapsed(readSeconds);
    start = Clock::now();
    const StartAssignment stage = computeStartAssignment(working, startOriginal, original);
    const double stageSeconds = secondsSince(start);
    const bool found = stage.solver->modelValues.size() > 0;

    std::printf("satstart\t%s\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%s\t%zu\n", file.c_str(), readSeconds, load,
                simplify, solve, stageSeconds, stageSeconds - load - simplify - solve, found ? "sat" : "none",
                eliminatedVariables.size());
    return 0;
}
