// Final consistency check of a run: the satisfied weight of the final
// assignment is recounted from the clauses and must equal bestObjective.
// A difference means the incremental bookkeeping of the flips has gone
// wrong, which ends the process with status 1. Unsatisfied hard clauses are
// reported but are not a failure of the search. The recount is as wide as
// the objective, and the mismatch line prints both sums exactly, so that sums
// that agree only modulo 2^64 are not mistaken for equal.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "instance/Evaluation.hpp"
#include "localsearch/SrSolver.hpp"
#include "pipeline/LogLine.hpp"

void SrSolver::finalCheck() const {
    WideWeight sum = 0;
    for (uint32_t k = 0; k < numClauses(); ++k) {
        const uint64_t weight = clauseWeights[k];
        if (std::any_of(literalsBegin(k), literalsEnd(k), [&](ModelLiteral l) { return literalIsTrue(l); })) {
            sum += weight;
        } else if (weight == instance.topWeight) {
            // The clause as the search holds it, literals in its order.
            WeightedClause clause{{literalsBegin(k), literalsEnd(k)}, weight};
            logError("hard clause unsat: " +
                     formatClause(instance, clause, currentAssignment, AssignmentNumbering::Internal));
        }
    }
    if (sum != bestObjective) {
        logError("solution_value=" + wideDecimal(sum) + " != bestobjective=" + wideDecimal(bestObjective));
        std::fflush(stdout);
        std::exit(1);
    }
}
