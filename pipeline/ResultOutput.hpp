#pragma once
// The end of a run: the result is carried into the original numbering,
// checked under option verbose, costed and printed, and the process ends.
//
// The result lines are the only lines without the "c " prefix and stamp:
// "o <cost>" (once per run) and "v" followed by the signed original
// variable numbers (1-based), true positive and false negative. The label
// variables that the reader appended after the file's variables are the
// last numAddedLabels entries of the assignment and are not printed.

#include <cstdint>
#include <cstdio>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

// Writes the "v" line of `originalAssignment` (indexed by original
// variable), leaving out the instance's numAddedLabels last entries, then
// the declared variables beyond those entries (up to numDeclaredVars) as
// false, and flushes `stream`. The line is streamed in pieces.
void printSolutionLine(const BitVector& originalAssignment, const MaxSatInstance& instance,
                       FILE* stream);

// Copies the result (indexed by internal variable of `workingInstance`) into
// `originalAssignment` for every original variable that has an internal
// variable; the others keep their value.
void mapResultToOriginal(const MaxSatInstance& workingInstance, const BitVector& result,
                         BitVector& originalAssignment);

struct ResultVerdict {
    uint64_t cost = 0;          // totalWeight minus the satisfied weight
    bool hardSatisfied = true;  // every clause of weight exactly topWeight satisfied, none
                                // left out by preprocessing as falsified
};

// Costs `originalAssignment` on the first nClauses clauses of
// `checkInstance` (literals taken to original indices through its maps).
ResultVerdict judgeResult(const MaxSatInstance& checkInstance, const BitVector& originalAssignment);

// True when the hard clauses cannot all be satisfied: the CDCL solver
// refuted them (hardClausesRefuted), a hard clause has no literal, or the
// fixed values of preprocessing falsified one.
bool hardClausesProvedUnsatisfiable(const MaxSatInstance& checkInstance);

// What a run found, for a caller that does not read the result lines (a
// library's solve).
struct RunOutcome {
    bool feasible = false;  // the assignment satisfies every hard clause
    bool refuted = false;   // the hard clauses are proved unsatisfiable
    bool optimal = false;   // feasible, and its cost 0 or proved optimal (by the SAT-based
                            // phase, or by preprocessing: every clause left is satisfied)
    uint64_t cost = 0;      // valid when feasible
};

// Mapping, the verbose final check against `checkInstance`, the cost, the
// result lines and the solution file of option outsol; status 1 (normal
// exit, failRun) when the solution file cannot be written. The caller then
// ends the run (endRunImmediately). `outcome`, when given, receives the
// verdict. The "v" line is left out when the run's output goes nowhere
// (OutputSink.hpp).
void finishRun(const MaxSatInstance& workingInstance, const MaxSatInstance& checkInstance, const BitVector& result,
               BitVector& originalAssignment, RunOutcome* outcome = nullptr);
