#pragma once
// The solve pipeline: one whole run from the instance file to the printed
// result. It owns every object of the run and ends the process itself:
// status 0 once the result is printed, status 1 when a file it must write
// cannot be opened. Its objects are never destroyed.
//
// A library runs the same pipeline on a thread in a LibraryRunScope
// (run/RunEnd.hpp): it returns instead of ending the process, failures
// come as RunFailure, and the run's objects are freed before it returns.
// The run's state is process-wide (the option table, run/RunState.hpp):
// one run at a time in a process.

#include <string>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "pipeline/ResultOutput.hpp"

[[noreturn]] void solveInstanceFile(const std::string& instanceFile);

struct LibraryRunResult {
    RunOutcome outcome;
    // When feasible: the value of each variable of the file (variable i + 1
    // at index i) up to the highest one a clause uses.
    std::vector<bool> values;
};

// Called once the instance file has been read (the reader has closed it):
// a caller that holds the file's text in memory can free it then.
struct InstanceReadNotice {
    void (*call)(void* context) = nullptr;
    void* context = nullptr;
};

// The run of a library's solve, on the calling thread, which must be in a
// LibraryRunScope; the option values and the run state as set by the caller.
LibraryRunResult solveInstanceForLibrary(const std::string& instanceFile, InstanceReadNotice read = {});

// True when the file has no hard clause of its own: every hard clause was
// added by labelling, C | b with a label b of its own, which the greedy pass
// makes true when C is false, so the greedy start satisfies them all. The
// SAT-based start then gets a smaller share of the time limit.
bool greedyStartSatisfiesHardClauses(const MaxSatInstance& instance);

// Literals (after labelling) above which such an instance builds no CDCL
// solver. Its hard clauses then say nothing that the greedy start does not
// satisfy already: the solver's model is no better a start, a repair through
// it is no better a perturbation than the search's own random walk, and
// loading the label clauses costs about as much memory again as the
// instance. On generated colourings of 120 thousand literals and more the
// search alone ended with clearly lower costs; below the threshold the CDCL
// start takes milliseconds and did as well or better on small ones.
inline constexpr uint64_t kSolverFreeLiteralThreshold = 100000;

// True when the greedy start satisfies every hard clause and the instance
// has more than kSolverFreeLiteralThreshold literals: the run then has no
// CDCL start (the greedy start takes its place) and the search no repair
// through a solver.
bool runsWithoutCdclSolver(const MaxSatInstance& instance);

// The start assignments that need no solver: all false, all true, greedy.
BitVector computeSimpleStartAssignment(const MaxSatInstance& instance, int method);

// Lays the values of an assignment file (indexed by original variable) over
// `initialAssignment` (indexed by internal variable). Variables the file
// does not cover keep their value; values for original variables without an
// internal variable, or beyond the instance's variables, are ignored.
void overlayAssignment(const MaxSatInstance& instance, const BitVector& fileValues,
                       BitVector& initialAssignment);

// One bit per original variable of `instance`: the start value of its
// internal variable, or, for a variable that preprocessing fixed and removed,
// its fixed value, so that the printed assignment never contradicts what
// the preprocessing derived. Other variables without an internal variable
// are false.
BitVector deriveOriginalAssignment(const MaxSatInstance& instance,
                                   const BitVector& initialAssignment);
