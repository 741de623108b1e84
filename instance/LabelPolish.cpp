#include "instance/LabelPolish.hpp"

namespace {

bool literalTrue(const BitVector& assignment, ModelLiteral literal) {
    return assignment[literalVariable(literal)] == literalIsPositive(literal);
}

// True when every clause in which v's literal is true keeps another true
// literal, and some clause in which v's literal is false has no true literal
// yet: then the flip of v breaks nothing and satisfies something.
bool freeFlipGains(const MaxSatInstance& instance, const BitVector& assignment, uint32_t v) {
    bool gains = false;
    for (const OccurrenceEntry entry : instance.occurrences[v]) {
        const auto clause = instance.clauses[occurrenceClause(entry)];
        const bool literalOfVTrue = occurrenceIsPositive(entry) == assignment[v];
        uint32_t trueLiterals = 0;
        for (const ModelLiteral literal : clause.literals) trueLiterals += literalTrue(assignment, literal) ? 1 : 0;
        if (literalOfVTrue) {
            // A clause holding v twice counts both; only other true literals keep it.
            uint32_t ownTrue = 0;
            for (const ModelLiteral literal : clause.literals)
                if (literalVariable(literal) == v && literalTrue(assignment, literal)) ++ownTrue;
            if (trueLiterals == ownTrue) return false;
        } else if (trueLiterals == 0) {
            gains = true;
        }
    }
    return gains;
}

}  // namespace

size_t polishLabels(const MaxSatInstance& instance, BitVector& assignment) {
    const int64_t n = static_cast<int64_t>(instance.originalToInternal.size());
    const int64_t labels = instance.numAddedLabels;
    if (labels <= 0 || labels > n) return 0;
    size_t flipped = 0;
    for (int64_t u = n - labels; u < n; ++u) {
        const int32_t v = instance.originalToInternal[static_cast<size_t>(u)];
        if (v < 0 || static_cast<size_t>(v) >= assignment.size() ||
            static_cast<size_t>(v) >= instance.occurrences.size())
            continue;
        const auto variable = static_cast<uint32_t>(v);
        if (!freeFlipGains(instance, assignment, variable)) continue;
        assignment.set(variable, !assignment[variable]);
        ++flipped;
    }
    return flipped;
}
