#pragma once
// Loading an instance into the CDCL solver.
//
// Solver variable v is internal variable v of the instance; a literal of
// internal variable v is 2v (positive) or 2v + 1 (negated) in the solver.
// Only the hard clauses (weight at least topWeight) enter the solver; soft
// clauses never do. When the solver is the preprocessing solver, the
// variables of soft clauses are frozen so that variable elimination keeps
// them: the local search needs them, and the soft clauses are not in the
// solver to be resolved on.
//
// A starting-assignment file (option initsol) gives the solver its decision
// phases and, when an assumption list is attached, one assumption per
// value, so that the first solve looks for a model that agrees with it.

#include <cstdint>
#include <memory>
#include <string>

#include "instance/MaxSatInstance.hpp"
#include "instance/PackedClauses.hpp"
#include "sat/Solver.hpp"

struct SatInstanceLoader {
    SatInstanceLoader(std::string assignmentFile, const MaxSatInstance& instance)
        : assignmentFile(std::move(assignmentFile)), instance(instance) {}

    std::string assignmentFile;            // path of a starting-assignment file; empty = none
    const MaxSatInstance& instance;        // the instance to load
    Glucose::Solver* solver = nullptr;     // the target solver; not owned
    // Receives one assumption per value of the assignment file; may be null.
    Glucose::SolverVector<Glucose::Literal>* assumptions = nullptr;
    // Mark the variables of soft clauses in the frozenFlags of the solver,
    // which must then be a Glucose::SimpSolver.
    bool freezeSoftVariables = false;
    // The instance's clauses while they are packed here (the instance's own
    // list is then unreadable); null while the list holds them.
    const PackedClauses* packedClauses = nullptr;
    // Stop loading at a stop request of the run too (runStopRequested), not
    // only at the stage deadline: for a loading that starts while a search
    // holds an answer, which a termination signal then wants at once.
    bool stopOnRequest = false;
};

// True when loading into loader.solver is to stop here: the stage deadline
// has passed, or a stop was requested and the loader asks to stop on it.
bool loadingStopped(const SatInstanceLoader& loader);

// A fresh plain Glucose::Solver, stored in the loader (freezing off) and
// prepared; the caller owns it.
std::unique_ptr<Glucose::Solver> createPlainSolver(SatInstanceLoader& loader, bool incremental);

// Into loader.solver: incremental mode when asked, one solver variable per
// internal variable, the phases and assumptions of the assignment file, and
// the hard clauses. Stops at the stage deadline of the run
// (StageDeadline.hpp), and with loader.stopOnRequest at a stop request, with
// part of the variables or clauses: a caller that arms a deadline or asks
// to stop checks loadingStopped afterwards and must not use the solver then.
void prepareSolver(SatInstanceLoader& loader, bool incremental);

// Inserts every hard clause, in clause order, read from loader.packedClauses
// when it is set; freezes soft-clause variables when asked. Stops
// at the stage deadline like prepareSolver. Under
// option verbose logs the solver's variable and problem-clause counts and
// writes the loaded clauses to tmp.cnf.
void loadHardClauses(SatInstanceLoader& loader);
