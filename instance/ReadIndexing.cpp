#include "instance/ReadIndexing.hpp"

void ReadIndexing::indexStoredClauses(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight) {
    assert(raw.numInternalVars == 0 && raw.internalToOriginal.empty());
    std::vector<uint8_t>& flags = bookkeeping.variableFlags;
    assert(flags.size() >= slots_.size());
    // Every variable used and every label that labelling may add.
    raw.internalToOriginal.reserve(slots_.size() + raw.numSoftClauses);
    for (WeightedClause& clause : raw.clauses) {
        const bool hard = clause.weight == hardWeight;
        for (ModelLiteral& literal : clause.literals) {
            const uint32_t v = literalVariable(literal);
            literal = indexLiteral(raw, flags[v], v, literalIsPositive(literal), hard);
        }
        if (clause.literals.size() == 1 && !hard) {
            // The unit's variable, back from the renumbered literal.
            const auto v = static_cast<size_t>(raw.internalToOriginal[literalVariable(clause.literals[0])]);
            recordSoftUnit(flags[v], signShift(literalIsPositive(clause.literals[0])));
        }
    }
}

void ReadIndexing::finish(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight) {
    const size_t clauseCount = raw.clauses.size();
    assert(raw.originalToInternal.size() >= slots_.size());
    for (size_t v = 0; v < slots_.size(); ++v) raw.originalToInternal[v] = slots_[v].internal;
    // Labelling may add one variable per soft clause.
    raw.internalToOriginal.reserve(raw.internalToOriginal.size() + raw.numSoftClauses);

    // Every list gets its exact size first; the entries then go in, in
    // clause order: the lists addClause builds. Labelling may add one list
    // per soft clause: room for them is only address space until used.
    const auto variables = static_cast<size_t>(raw.numInternalVars);
    raw.occurrences.reserve(variables + raw.numSoftClauses);
    raw.occurrences.assign(variables, {});
    for (size_t i = 0; i < variables; ++i)
        raw.occurrences[i].reserve(slots_[static_cast<size_t>(raw.internalToOriginal[i])].occurrences);
    slots_ = {};
    std::vector<uint32_t>& toLabel = bookkeeping.clausesToLabel;
    toLabel.clear();
    const bool rewriteHard = hardWeight != raw.topWeight;
    for (size_t c = 0; c < clauseCount; ++c) {
        WeightedClause& clause = raw.clauses[c];
        if (rewriteHard && clause.weight == hardWeight) clause.weight = raw.topWeight;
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
