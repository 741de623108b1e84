/*
 * Judges clauses one literal at a time against an assignment in either numbering. valueOf hides
 * the numbering from the rest, so the weight sum, the hard-clause report and the clause text all
 * read variables the same way. Nothing is cached: satisfiedWeight and checkHardClauses walk the
 * whole clause list on each call.
 */
#include "instance/Evaluation.hpp"

#include <cinttypes>
#include <cstdio>

namespace {

// The assignment bit of the variable of `literal`.
bool valueOf(const MaxSatInstance& instance, ModelLiteral literal, const BitVector& assignment,
             AssignmentNumbering numbering) {
    const uint32_t variable = literalVariable(literal);
    if (numbering == AssignmentNumbering::Internal) return assignment[variable];
    // Literals hold internal indices, so a vector in original numbering needs this translation: if
    // internal variable 0 came from file variable 7, the bit read is 6.
    return assignment[static_cast<size_t>(instance.internalToOriginal[variable])];
}

}  // namespace

bool clauseSatisfied(const MaxSatInstance& instance, const ClauseView& clause, const BitVector& assignment,
                     AssignmentNumbering numbering) {
    for (const ModelLiteral literal : clause.literals)
        if (valueOf(instance, literal, assignment, numbering) == literalIsPositive(literal)) return true;
    return false;
}

uint64_t satisfiedWeight(const MaxSatInstance& instance, const BitVector& assignment,
                         AssignmentNumbering numbering) {
    uint64_t weight = 0;
    for (const ClauseView clause : instance.clauses)
        if (clauseSatisfied(instance, clause, assignment, numbering)) weight += clause.weight;
    return weight;
}

uint64_t checkHardClauses(const MaxSatInstance& instance, const BitVector& assignment,
                          AssignmentNumbering numbering, LogKind kind) {
    uint64_t violated = 0;
    for (const ClauseView clause : instance.clauses) {
        // Soft clauses are passed over before their literals are looked at; only a falsified
        // clause reaches the log and the count.
        if (clause.weight < instance.topWeight || clauseSatisfied(instance, clause, assignment, numbering)) continue;
        logLine(kind, formatClause(instance, clause, assignment, numbering));
        ++violated;
    }
    return violated;
}

std::string formatClause(const MaxSatInstance& instance, const ClauseView& clause, const BitVector& assignment,
                         AssignmentNumbering numbering) {
    std::string text;
    char number[32];
    for (const ModelLiteral literal : clause.literals) {
        const int32_t original = instance.internalToOriginal[literalVariable(literal)];
        const int32_t signedNumber = literalIsPositive(literal) ? original + 1 : -(original + 1);
        std::snprintf(number, sizeof number, "%d", signedNumber);
        text += number;
        // The bit shown is the variable's, not the truth of the literal: original index 4 with a
        // negative sign and bit 1 gives "-5(1)", a false literal.
        if (!assignment.empty()) {
            text += '(';
            text += valueOf(instance, literal, assignment, numbering) ? '1' : '0';
            text += ')';
        }
        text += ' ';
    }
    std::snprintf(number, sizeof number, "w=%" PRIu64, clause.weight);
    text += number;
    return text;
}
