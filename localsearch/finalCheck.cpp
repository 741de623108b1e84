// Final consistency check of a run: the satisfied weight of the final
// assignment is recounted from the clauses and must equal bestObjective.
// A difference means the incremental bookkeeping of the flips has gone
// wrong, which ends the process with status 1. Unsatisfied hard clauses are
// reported but are not a failure of the search.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "localsearch/SrSolver.hpp"
#include "pipeline/LogLine.hpp"

namespace {

// One-line text of a clause under an assignment in internal numbering: each
// literal as its signed 1-based original variable number followed by the
// variable's value in parentheses and a blank, then "w=" and the weight.
std::string clauseText(const MaxSatInstance& instance, const WeightedClause& clause, const BitVector& assignment) {
    std::string text;
    for (const ModelLiteral literal : clause.literals) {
        const uint32_t var = literalVariable(literal);
        const int32_t number = instance.internalToOriginal[var] + 1;
        text += formatText("%d", literalIsPositive(literal) ? number : -number);
        if (!assignment.empty()) text += assignment[var] ? "(1)" : "(0)";
        text += ' ';
    }
    text += formatText("w=%" PRIu64, clause.weight);
    return text;
}

}  // namespace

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
            logError("hard clause unsat: " + clauseText(instance, clause, currentAssignment));
    }
    if (sum != bestObjective) {
        logError(formatText("solution_value=%" PRIu64 " != bestobjective=%" PRIu64, sum, bestObjective));
        std::fflush(stdout);
        std::exit(1);
    }
}
