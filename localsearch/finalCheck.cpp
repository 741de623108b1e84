// Final consistency check of a run: the satisfied weight of the final
// assignment is recounted from the clauses and must equal bestObjective.
// A difference means the incremental bookkeeping of the flips has gone
// wrong, which ends the process with status 1. Unsatisfied hard clauses are
// reported but are not a failure of the search.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "instance/Evaluation.hpp"
#include "localsearch/SrSolver.hpp"
#include "pipeline/LogLine.hpp"

void SrSolver::finalCheck() const {
    uint64_t sum = 0;
    for (uint32_t k = 0; k < numClauses(); ++k) {
        const WeightedClause& clause = instance.clauses[k];
        bool satisfied = false;
        for (const ModelLiteral literal : clause.literals) {
            if (literalIsTrue(literal)) {
                satisfied = true;
                break;
            }
        }
        if (satisfied) sum += clause.weight;
        else if (clause.weight == instance.topWeight)
            logError("hard clause unsat: " +
                     formatClause(instance, clause, currentAssignment, AssignmentNumbering::Internal));
    }
    if (sum != bestObjective) {
        logError(formatText("solution_value=%" PRIu64 " != bestobjective=%" PRIu64, sum, bestObjective));
        std::fflush(stdout);
        std::exit(1);
    }
}
