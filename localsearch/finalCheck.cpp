// Final consistency check of a run: the satisfied weight of the final
// assignment is recounted from the clauses and must equal bestObjective.
// A difference means the incremental bookkeeping of the flips has gone
// wrong, which ends the process with status 1 (a library's solve gets RunFailure). Unsatisfied hard clauses are
// reported but are not a failure of the search. The recount is as wide as
// the objective, and the mismatch line prints both sums exactly, so that sums
// that agree only modulo 2^64 are not mistaken for equal. Under option mse
// the unsatisfied hard clauses are counted on one line instead of listed.

#include <algorithm>
#include <cstdio>
#include <string>

#include "instance/Evaluation.hpp"
#include "localsearch/SrSolver.hpp"
#include "run/LogLine.hpp"
#include "run/RunEnd.hpp"

void SrSolver::finalCheck() const {
    WideWeight sum = 0;
    uint64_t unsatisfiedHard = 0;
    for (uint32_t k = 0; k < numClauses(); ++k) {
        const uint64_t weight = clauseWeights[k];
        if (std::any_of(literalsBegin(k), literalsEnd(k), [&](ModelLiteral l) { return literalIsTrue(l); })) {
            sum += weight;
        } else if (weight == instance.topWeight) {
            ++unsatisfiedHard;
            if (!evaluationOutput) {
                // The clause as the search holds it, literals in its order.
                WeightedClause clause{{literalsBegin(k), literalsEnd(k)}, weight};
                logError("hard clause unsat: " +
                         formatClause(instance, clause, currentAssignment, AssignmentNumbering::Internal));
            }
        }
    }
    if (evaluationOutput && unsatisfiedHard > 0)
        logError(formatText("hard clauses unsat: %lu", static_cast<unsigned long>(unsatisfiedHard)));
    if (sum != bestObjective) {
        const std::string mismatch = "solution_value=" + wideDecimal(sum) + " != bestobjective=" + wideDecimal(bestObjective);
        logError(mismatch);
        // Under option mse the run's own check of its answer, on the clauses
        // as read, decides whether this assignment may still be printed.
        if (evaluationOutput) return;
        std::fflush(stdout);
        failRun(mismatch, 1);
    }
}
