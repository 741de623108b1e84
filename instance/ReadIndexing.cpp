#include "instance/ReadIndexing.hpp"

#include "instance/FreeStorage.hpp"

namespace {

// Software prefetching. The passes below walk the clauses in order but look
// up per-variable records (slots, bookkeeping bytes, occurrence list heads
// and their ends) at random places in arrays of megabytes, one cache miss
// each. The order of the lookups is known ahead, so every pass asks for the
// records of the clause kPrefetchDistance clauses further on before it
// works on the current one, and one step before that for what those
// lookups need themselves (the clause's literals; the list heads, whose end
// pointers say where the entries will go). A distance of some tens of
// clauses covers the latency of a memory access and keeps what was fetched
// in the cache until it is used.
constexpr size_t kPrefetchDistance = 16;

}  // namespace

void ReadIndexing::indexStoredClauses(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight) {
    assert(raw.numInternalVars == 0 && raw.internalToOriginal.empty());
    std::vector<uint8_t>& flags = bookkeeping.variableFlags;
    assert(flags.size() >= slots_.size());
    // Every variable used and every label that labelling may add.
    raw.internalToOriginal.reserve(slots_.size() + raw.numSoftClauses);
    const size_t clauseCount = raw.clauses.size();
    for (size_t c = 0; c < clauseCount; ++c) {
        if (c + 2 * kPrefetchDistance < clauseCount)
            __builtin_prefetch(raw.clauses[c + 2 * kPrefetchDistance].literals.data());
        if (c + kPrefetchDistance < clauseCount) {
            for (const ModelLiteral literal : raw.clauses[c + kPrefetchDistance].literals) {
                __builtin_prefetch(&slots_[literalVariable(literal)]);
                __builtin_prefetch(&flags[literalVariable(literal)]);
            }
        }
        const bool hard = raw.clauses[c].weight == hardWeight;
        const std::span<ModelLiteral> literals = raw.clauses.mutableLiterals(c);
        for (ModelLiteral& literal : literals) {
            const uint32_t v = literalVariable(literal);
            literal = indexLiteral(raw, flags[v], v, literalIsPositive(literal), hard);
        }
        if (literals.size() == 1 && !hard) {
            // The unit's variable, back from the renumbered literal.
            const auto v = static_cast<size_t>(raw.internalToOriginal[literalVariable(literals[0])]);
            recordSoftUnit(flags[v], signShift(literalIsPositive(literals[0])));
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
    // Each new list has two entries.
    const auto variables = static_cast<size_t>(raw.numInternalVars);
    raw.occurrences.reserve(variables + raw.numSoftClauses, raw.clauses.literalTotal() + 2 * size_t{raw.numSoftClauses});
    raw.occurrences.startCounting(variables);
    for (size_t i = 0; i < variables; ++i) {
        if (i + kPrefetchDistance < variables)
            __builtin_prefetch(&slots_[static_cast<size_t>(raw.internalToOriginal[i + kPrefetchDistance])]);
        raw.occurrences.setCount(static_cast<uint32_t>(i),
                                 slots_[static_cast<size_t>(raw.internalToOriginal[i])].occurrences);
    }
    freeStorage(slots_);
    raw.occurrences.startFilling();
    std::vector<uint32_t>& toLabel = bookkeeping.clausesToLabel;
    toLabel.clear();
    if (hardWeight != raw.topWeight) raw.clauses.replaceWeight(hardWeight, raw.topWeight);
    for (size_t c = 0; c < clauseCount; ++c) {
        if (c + 3 * kPrefetchDistance < clauseCount)
            __builtin_prefetch(raw.clauses[c + 3 * kPrefetchDistance].literals.data());
        if (c + 2 * kPrefetchDistance < clauseCount) {
            const std::span<const ModelLiteral> ahead = raw.clauses[c + 2 * kPrefetchDistance].literals;
            for (const ModelLiteral literal : ahead) __builtin_prefetch(raw.occurrences.fillAddress(literalVariable(literal)));
            if (ahead.size() == 1) __builtin_prefetch(&raw.internalToOriginal[literalVariable(ahead[0])]);
        }
        if (c + kPrefetchDistance < clauseCount) {
            for (const ModelLiteral literal : raw.clauses[c + kPrefetchDistance].literals)
                __builtin_prefetch(raw.occurrences.nextSlotAddress(literalVariable(literal)), 1);
        }
        const ClauseView clause = raw.clauses[c];
        for (const ModelLiteral literal : clause.literals)
            raw.occurrences.add(literalVariable(literal), static_cast<uint32_t>(c) | (literal & kSignBit));
        if (clause.weight != raw.topWeight && !isIdentifiedLabel(raw, bookkeeping, clause))
            toLabel.push_back(static_cast<uint32_t>(c));
    }
    raw.occurrences.finishFill();
}

bool isIdentifiedLabel(const MaxSatInstance& raw, const ReadBookkeeping& bookkeeping, const ClauseView& clause) {
    if (clause.literals.size() != 1) return false;
    const ModelLiteral literal = clause.literals[0];
    const auto original = static_cast<size_t>(raw.internalToOriginal[literalVariable(literal)]);
    return isLabelSign(bookkeeping.variableFlags[original], literalIsPositive(literal));
}
