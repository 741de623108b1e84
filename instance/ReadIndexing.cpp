#include "instance/ReadIndexing.hpp"

#include <cassert>
#include <vector>

void indexReadClauses(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight) {
    assert(raw.numInternalVars == 0 && raw.internalToOriginal.empty());
    const size_t clauseCount = raw.clauses.size();
    std::vector<int32_t>& originalToInternal = raw.originalToInternal;
    std::vector<uint8_t>& flags = bookkeeping.variableFlags;
    // Occurrences per internal variable; at most one per variable used.
    std::vector<uint32_t> counts(static_cast<size_t>(bookkeeping.seenVariables), 0);

    int32_t nextInternal = 0;
    for (size_t c = 0; c < clauseCount; ++c) {
        WeightedClause& clause = raw.clauses[c];
        const bool hard = clause.weight == hardWeight;
        if (hard) clause.weight = raw.topWeight;
        for (ModelLiteral& literal : clause.literals) {
            const uint32_t v = literalVariable(literal);
            assert(v < flags.size() && v < originalToInternal.size());
            const int shift = signShift(literalIsPositive(literal));
            if (hard) recordHardLiteral(flags[v], shift);
            else recordSoftLiteral(flags[v], shift);
            int32_t& internal = originalToInternal[v];
            if (internal < 0) {
                internal = nextInternal++;
                raw.internalToOriginal.push_back(static_cast<int32_t>(v));
            }
            literal = (literal & kSignBit) | static_cast<uint32_t>(internal);
            ++counts[static_cast<size_t>(internal)];
        }
        if (clause.literals.size() == 1 && !hard) {
            // The unit's variable, back from the renumbered literal.
            const auto v = static_cast<size_t>(raw.internalToOriginal[literalVariable(clause.literals[0])]);
            flags[v] |= static_cast<uint8_t>(kSoftUnitAdded << signShift(literalIsPositive(clause.literals[0])));
        }
    }
    raw.numInternalVars = nextInternal;

    // Every list gets its exact size before the entries go in, in clause
    // order: the lists addClause builds.
    raw.occurrences.assign(static_cast<size_t>(nextInternal), {});
    for (size_t i = 0; i < raw.occurrences.size(); ++i) raw.occurrences[i].reserve(counts[i]);
    for (size_t c = 0; c < clauseCount; ++c)
        for (const ModelLiteral literal : raw.clauses[c].literals)
            raw.occurrences[literalVariable(literal)].push_back(static_cast<uint32_t>(c) | (literal & kSignBit));
}
