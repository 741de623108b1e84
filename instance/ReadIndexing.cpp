#include "instance/ReadIndexing.hpp"

#include <cassert>
#include <vector>

namespace {

// What the pass keeps per original variable, side by side so that one
// cache line serves both lookups of a literal.
struct VariableSlot {
    int32_t internal = -1;
    uint32_t occurrences = 0;
};

}  // namespace

void indexReadClauses(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight) {
    assert(raw.numInternalVars == 0 && raw.internalToOriginal.empty());
    const size_t clauseCount = raw.clauses.size();
    std::vector<uint8_t>& flags = bookkeeping.variableFlags;
    std::vector<VariableSlot> slots(static_cast<size_t>(bookkeeping.seenVariables));
    // Every variable used and every label that labelling may add.
    raw.internalToOriginal.reserve(slots.size() + raw.numSoftClauses);

    int32_t nextInternal = 0;
    for (size_t c = 0; c < clauseCount; ++c) {
        WeightedClause& clause = raw.clauses[c];
        const bool hard = clause.weight == hardWeight;
        if (hard) clause.weight = raw.topWeight;
        for (ModelLiteral& literal : clause.literals) {
            const uint32_t v = literalVariable(literal);
            assert(v < slots.size() && v < flags.size());
            const int shift = signShift(literalIsPositive(literal));
            if (hard) recordHardLiteral(flags[v], shift);
            else recordSoftLiteral(flags[v], shift);
            VariableSlot& slot = slots[v];
            if (slot.internal < 0) {
                slot.internal = nextInternal++;
                raw.internalToOriginal.push_back(static_cast<int32_t>(v));
            }
            ++slot.occurrences;
            literal = (literal & kSignBit) | static_cast<uint32_t>(slot.internal);
        }
        if (clause.literals.size() == 1 && !hard) {
            // The unit's variable, back from the renumbered literal.
            const auto v = static_cast<size_t>(raw.internalToOriginal[literalVariable(clause.literals[0])]);
            flags[v] |= static_cast<uint8_t>(kSoftUnitAdded << signShift(literalIsPositive(clause.literals[0])));
        }
    }
    raw.numInternalVars = nextInternal;
    assert(raw.originalToInternal.size() >= slots.size());
    for (size_t v = 0; v < slots.size(); ++v) raw.originalToInternal[v] = slots[v].internal;

    // Every list gets its exact size first; the entries then go in, in
    // clause order: the lists addClause builds. Labelling may add one list
    // per soft clause: room for them is only address space until used.
    const auto variables = static_cast<size_t>(nextInternal);
    raw.occurrences.reserve(variables + raw.numSoftClauses);
    raw.occurrences.assign(variables, {});
    for (size_t i = 0; i < variables; ++i)
        raw.occurrences[i].reserve(slots[static_cast<size_t>(raw.internalToOriginal[i])].occurrences);
    slots = {};
    // The bookkeeping bits are complete now, so the same pass finds the
    // clauses that labelling will change.
    std::vector<uint32_t>& toLabel = bookkeeping.clausesToLabel;
    toLabel.clear();
    for (size_t c = 0; c < clauseCount; ++c) {
        const WeightedClause& clause = raw.clauses[c];
        for (const ModelLiteral literal : clause.literals)
            raw.occurrences[literalVariable(literal)].push_back(static_cast<uint32_t>(c) | (literal & kSignBit));
        if (clause.weight != raw.topWeight && !isIdentifiedLabel(raw, bookkeeping, clause))
            toLabel.push_back(static_cast<uint32_t>(c));
    }
}

bool isIdentifiedLabel(const MaxSatInstance& raw, const ReadBookkeeping& bookkeeping, const WeightedClause& clause) {
    if (clause.literals.size() != 1) return false;
    const ModelLiteral literal = clause.literals[0];
    const auto original = static_cast<size_t>(raw.internalToOriginal[literalVariable(literal)]);
    return isLabelSign(bookkeeping.variableFlags[original], literalIsPositive(literal));
}
