/*
 * Builds a start assignment in a single sweep that never revises a choice. Both passes share the
 * two bit vectors, so a soft clause can only decide variables that the hard clauses left open.
 */
#include "pipeline/GreedyAssignment.hpp"

void assignGreedily(const ClauseView& clause, BitVector& values, BitVector& decided) {
    const ModelLiteral* firstUndecided = nullptr;
    for (const ModelLiteral& literal : clause.literals) {
        const uint32_t variable = literalVariable(literal);
        if (decided[variable]) {
            if (values[variable] == literalIsPositive(literal)) return;  // already satisfied
        } else if (firstUndecided == nullptr) {
            // The scan goes on because a later literal may already hold: for x1 ∨ x2 with x2
            // decided true, x1 stays undecided.
            firstUndecided = &literal;
        }
    }
    if (firstUndecided == nullptr) return;  // every variable decided, none satisfies
    const uint32_t variable = literalVariable(*firstUndecided);
    values.set(variable, literalIsPositive(*firstUndecided));
    decided.set(variable, true);
}

BitVector computeGreedyAssignment(const MaxSatInstance& instance) {
    // Cast directly, a negative nVars would become a huge size.
    const size_t variableCount = instance.nVars > 0 ? static_cast<size_t>(instance.nVars) : 0;
    BitVector values(variableCount);
    BitVector decided(variableCount);
    for (const ClauseView clause : instance.clauses)
        if (clause.weight == instance.topWeight) assignGreedily(clause, values, decided);
    for (const ClauseView clause : instance.clauses)
        if (clause.weight < instance.topWeight) assignGreedily(clause, values, decided);
    return values;
}
