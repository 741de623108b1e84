#pragma once
// Small instances for the pipeline tests, written as in a WCNF file:
// 1-based signed literals per clause with their weight.

#include <cstdlib>
#include <utility>
#include <vector>

#include "instance/MaxSatInstance.hpp"

struct ClauseSpec {
    uint64_t weight;
    std::vector<int> literals;
};

// Variables are numbered by first occurrence, as the reader does; nVars
// ends as the number of internal variables, and originalToInternal covers
// `declaredVars` original variables.
inline MaxSatInstance buildInstance(int declaredVars, uint64_t topWeight,
                                    const std::vector<ClauseSpec>& clauses) {
    MaxSatInstance instance;
    instance.setNumVars(declaredVars);
    instance.nClauses = static_cast<int32_t>(clauses.size());
    instance.topWeight = topWeight;
    instance.initLiterals();
    for (const ClauseSpec& spec : clauses) {
        WeightedClause clause;
        clause.weight = spec.weight;
        for (const int literal : spec.literals)
            clause.literals.push_back(
                makeModelLiteral(static_cast<uint32_t>(std::abs(literal) - 1), literal > 0));
        instance.addClause(clause);
        instance.totalWeight += spec.weight;
    }
    instance.setNumVars(instance.numInternalVars);
    instance.fixedValues.assign(static_cast<size_t>(instance.nVars), 0);
    return instance;
}
