#pragma once
// The answer of a run in the MaxSAT Evaluation form (option mse).
//
// While the run goes on, the stages report each cheaper assignment that
// satisfies every hard clause ("o COST" lines, ImprovementReport.hpp). At the
// end exactly one "s" line is printed, then, when there is a solution, one
// "v" line of one '0' or '1' per declared variable of the file (variable i
// at position i, in the original numbering), and the process ends with the
// status that goes with the "s" line:
//
//   s OPTIMUM FOUND    30  the cost is 0, or proved optimal by the SAT-based
//                          improvement (option satimprove)
//   s SATISFIABLE      10  an assignment satisfying every hard clause
//   s UNSATISFIABLE    20  the hard clauses are proved unsatisfiable
//   s UNKNOWN           0  neither
//
// No answer is printed unchecked: an assignment is accepted only after it
// has been evaluated on the clauses as read (before any simplification),
// with every hard clause satisfied and a cost no higher than the last "o"
// line (a lower one is reported first, so the "v" line always costs what
// the last "o" line says). The last accepted assignment is kept; when the
// final assignment fails the check, that one is printed instead, after a
// "c" line that says so.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

// The last assignment that passed the check.
struct VerifiedAnswer {
    bool present = false;
    uint64_t cost = 0;
    BitVector assignment;  // per original variable
};

// The number of variables the file declares (the p line's count; in the
// 2022 format the highest variable number): the length of the "v" line.
size_t declaredVariableCount(const MaxSatInstance& checkInstance);
// The variables of the file that an assignment per original variable covers:
// those up to the highest one a clause uses. The reader's label variables
// follow them; declared variables beyond them occur in no clause.
size_t coveredVariableCount(const MaxSatInstance& checkInstance);

// Evaluates `originalAssignment` on `checkInstance`. When it satisfies every
// hard clause and costs no more than the last "o" line (or there is none),
// it becomes `answer` and true is returned; a lower cost is reported first.
// Otherwise `answer` stays as it was and a "c" line gives the reason when
// `explain` is set.
bool acceptAnswer(const MaxSatInstance& checkInstance, const BitVector& originalAssignment,
                  VerifiedAnswer& answer, bool explain);

// Writes "v " and one '0' or '1' per variable 0 .. declaredVariables - 1:
// the value in `assignment` for the first coveredVariables of them (false
// beyond the assignment's end), false for the rest; then an end of line, in
// blocks from a reusable buffer; flushes `stream`.
void writeBinarySolutionLine(const BitVector& assignment, size_t coveredVariables, size_t declaredVariables,
                             FILE* stream);

// The "s" line of `answer` (and `refuted` when there is none).
const char* statusLineOf(const VerifiedAnswer& answer, bool refuted);
int exitStatusOf(const VerifiedAnswer& answer, bool refuted);

// The end of an evaluation run: the final assignment (per original
// variable, or null when the run ends without one) is checked and becomes
// the answer when it passes; with option outsol the answer goes to that file
// as a signed-literal "v" line (the form option initsol reads); then the "s"
// line, the "v" line and the end of the process with the matching status.
[[noreturn]] void finishEvaluationRun(const MaxSatInstance& checkInstance, VerifiedAnswer& answer,
                                      const BitVector* finalAssignment);
