// buildInstanceFrom: the working instance from a source instance, either
// moved over as it is or rebuilt without the clauses and literals that
// fixed variables decide.
//
// The rebuild numbers the target's variables by first occurrence as
// MaxSatInstance::addClause would, but counts occurrences while it goes and
// builds every occurrence list once at the end, each sized exactly, in
// clause order: the lists addClause builds, without their regrowth. When the
// source is handed over for good (the reader's raw instance), the target
// takes the source's literal vectors, filtered and renumbered in place, and
// its occurrence vectors as storage, so a large instance is rebuilt without
// one allocation per clause or per variable.

#include "instance/BuildInstance.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "instance/BitVector.hpp"

namespace {

// The target side of a rebuild: its clauses receive literals in the
// source's internal numbering, which act as the target's original indices;
// occurrence counts per target variable are kept for the final lists.
class Rebuild {
public:
    explicit Rebuild(MaxSatInstance& target) : target_(target) {}

    // Renumbers `literals` in place and appends them as a clause.
    void append(std::vector<ModelLiteral>&& literals, uint64_t weight) {
        for (ModelLiteral& literal : literals) {
            int32_t& internal = target_.originalToInternal[literalVariable(literal)];
            if (internal == -1) {
                internal = target_.numInternalVars++;
                target_.internalToOriginal.push_back(static_cast<int32_t>(literalVariable(literal)));
                counts_.push_back(0);
            }
            ++counts_[static_cast<size_t>(internal)];
            literal = (literal & kSignBit) | static_cast<uint32_t>(internal);
        }
        WeightedClause& stored = target_.clauses.emplace_back();
        stored.literals = std::move(literals);
        stored.weight = weight;
    }

    // The occurrence lists, in clause order. `storage` (may be empty) holds
    // vectors indexed by the source's internal variables whose capacity is
    // reused for the target variable they became: a variable has at most as
    // many occurrences in the target as in the source.
    void buildOccurrences(std::vector<std::vector<OccurrenceEntry>>&& storage) {
        const auto variables = static_cast<size_t>(target_.numInternalVars);
        std::vector<std::vector<OccurrenceEntry>>& lists = target_.occurrences;
        lists.clear();
        lists.resize(variables);
        for (size_t t = 0; t < variables; ++t) {
            const auto source = static_cast<size_t>(target_.internalToOriginal[t]);
            if (source < storage.size()) {
                lists[t] = std::move(storage[source]);
                lists[t].clear();
            }
            lists[t].reserve(counts_[t]);
        }
        storage.clear();
        for (size_t c = 0; c < target_.clauses.size(); ++c)
            for (const ModelLiteral literal : target_.clauses[c].literals)
                lists[literalVariable(literal)].push_back(static_cast<uint32_t>(c) | (literal & kSignBit));
    }

private:
    MaxSatInstance& target_;
    std::vector<uint32_t> counts_;  // per target internal variable
};

// Source clause `clause` with counter `counter`: a satisfied clause
// (counter -1) is dropped; any other counts in the total weight; a clause
// with every literal false (counter 0) is dropped too; the rest loses its
// fixed literals and is added. With `consume` the clause's own literal
// vector is filtered and handed over, otherwise copied.
void takeClause(WeightedClause& clause, int32_t counter, const std::vector<int32_t>& fixedValues,
                MaxSatInstance& target, Rebuild& rebuild, bool consume) {
    if (counter < 0) return;
    target.totalWeight += clause.weight;
    if (counter == 0) return;
    const auto isFree = [&](ModelLiteral l) { return fixedValues[literalVariable(l)] == 0; };
    std::vector<ModelLiteral> literals;
    if (consume) {
        literals = std::move(clause.literals);
        if (static_cast<size_t>(counter) < literals.size())
            literals.erase(std::remove_if(literals.begin(), literals.end(), [&](ModelLiteral l) { return !isFree(l); }),
                           literals.end());
    } else if (static_cast<size_t>(counter) < clause.literals.size()) {
        literals.reserve(static_cast<size_t>(std::count_if(clause.literals.begin(), clause.literals.end(), isFree)));
        std::copy_if(clause.literals.begin(), clause.literals.end(), std::back_inserter(literals), isFree);
    } else {
        literals = clause.literals;
    }
    rebuild.append(std::move(literals), clause.weight);
}

// Per original variable of `instance`: the values fixed so far, extended to
// cover every original variable.
void coverOriginalVariables(MaxSatInstance& instance) {
    instance.originalFixedValues.resize(instance.originalToInternal.size(), 0);
}

void buildByMove(MaxSatInstance& source, MaxSatInstance& target, const std::vector<int32_t>& fixedValues) {
    target = std::move(source);
    target.nVars = target.numInternalVars;
    coverOriginalVariables(target);
    // In move mode the fixed values are indexed by original variable.
    const size_t originals = std::min(fixedValues.size(), target.originalFixedValues.size());
    for (size_t o = 0; o < originals; ++o)
        if (fixedValues[o] != 0) target.originalFixedValues[o] = static_cast<int8_t>(fixedValues[o]);
    target.fixedValues.resize(static_cast<size_t>(target.numInternalVars));
    for (int32_t i = 0; i < target.numInternalVars; ++i)
        target.fixedValues[i] = fixedValues[static_cast<size_t>(target.internalToOriginal[i])];
}

void rebuild(const HardClauseSource* hardClauses, MaxSatInstance& source, MaxSatInstance& target,
             const std::vector<int32_t>& fixedValues, const std::vector<int32_t>& counters, bool consume) {
    assert(counters.size() >= source.clauses.size());

    // The source's internal indices act as the target's original indices
    // while the clauses are added; the maps are composed at the end.
    target.nClauses = static_cast<int32_t>(std::count_if(counters.begin(), counters.begin() + static_cast<std::ptrdiff_t>(source.clauses.size()),
                                                         [](int32_t k) { return k > 0; }));
    if (hardClauses != nullptr) target.nClauses += hardClauses->clauseCount();
    target.setNumVars(source.nVars);
    target.topWeight = source.topWeight;
    target.initLiterals();
    target.isWeighted = source.isWeighted;
    target.numSoftClauses = source.numSoftClauses;
    target.numHardClauses = source.numHardClauses;
    target.avgSoftWeight = source.avgSoftWeight;
    target.searchFeatures = source.searchFeatures;
    // The label variables stay the last original variables; the count must
    // travel with them or the result line would list them.
    target.numAddedLabels = source.numAddedLabels;

    const size_t sourceClauses = source.clauses.size();
    BitVector taken(sourceClauses);
    Rebuild rebuild(target);

    if (hardClauses != nullptr) {
        const int32_t count = hardClauses->clauseCount();
        for (int32_t i = 0; i < count; ++i) {
            const std::span<const int32_t> literals = hardClauses->clauseLiterals(i);
            target.totalWeight += target.topWeight;
            if (literals.empty()) continue;
            std::vector<ModelLiteral> converted;
            converted.reserve(literals.size());
            for (const int32_t solverLiteral : literals) {
                const auto variable = static_cast<uint32_t>(solverLiteral >> 1);
                assert(solverLiteral >= 0 && variable < static_cast<uint32_t>(source.nVars));
                converted.push_back(makeModelLiteral(variable, (solverLiteral & 1) == 0));
            }
            rebuild.append(std::move(converted), target.topWeight);
        }
    } else {
        for (size_t j = 0; j < sourceClauses; ++j) {
            if (source.clauses[j].weight != source.topWeight) continue;
            taken.set(j, true);
            takeClause(source.clauses[j], counters[j], fixedValues, target, rebuild, consume);
        }
    }
    for (size_t j = 0; j < sourceClauses; ++j) {
        if (taken[j]) continue;
        if (hardClauses != nullptr && source.clauses[j].weight == source.topWeight) continue;
        takeClause(source.clauses[j], counters[j], fixedValues, target, rebuild, consume);
    }
    std::vector<std::vector<OccurrenceEntry>> storage;
    if (consume) storage = std::move(source.occurrences);
    rebuild.buildOccurrences(std::move(storage));

    target.nVars = target.numInternalVars;
    // A source hard clause without literals is not added, so the preset
    // count can be too high; the count must match the clauses held.
    target.nClauses = static_cast<int32_t>(target.clauses.size());

    target.fixedValues.resize(static_cast<size_t>(target.numInternalVars));
    for (int32_t i = 0; i < target.numInternalVars; ++i)
        target.fixedValues[i] = fixedValues[static_cast<size_t>(target.internalToOriginal[i])];

    // Compose the maps: target internal -> source internal -> input variable.
    for (int32_t s = 0; s < source.numInternalVars; ++s) {
        const int32_t t = target.originalToInternal[static_cast<size_t>(s)];
        if (t != -1) target.internalToOriginal[t] = source.internalToOriginal[s];
    }
    target.originalToInternal.assign(source.originalToInternal.size(), -1);
    for (int32_t t = 0; t < target.numInternalVars; ++t)
        target.originalToInternal[static_cast<size_t>(target.internalToOriginal[t])] = t;

    // Every value fixed so far, by input variable: the source's record plus
    // the values fixed now.
    target.originalFixedValues = source.originalFixedValues;
    coverOriginalVariables(target);
    const int32_t fixedInternals = std::min(source.numInternalVars, static_cast<int32_t>(fixedValues.size()));
    for (int32_t s = 0; s < fixedInternals; ++s)
        if (fixedValues[s] != 0)
            target.originalFixedValues[static_cast<size_t>(source.internalToOriginal[s])] =
                static_cast<int8_t>(fixedValues[s]);
}

}  // namespace

void buildInstanceFrom(const HardClauseSource* hardClauses, MaxSatInstance& source,
                       MaxSatInstance& target, const std::vector<int32_t>& fixedValues,
                       const std::vector<int32_t>& counters, bool preprocessed) {
    if (!preprocessed) buildByMove(source, target, fixedValues);
    else rebuild(hardClauses, source, target, fixedValues, counters, false);
}

void buildInstanceFrom(const HardClauseSource* hardClauses, MaxSatInstance&& source,
                       MaxSatInstance& target, const std::vector<int32_t>& fixedValues,
                       const std::vector<int32_t>& counters, bool preprocessed) {
    if (!preprocessed) buildByMove(source, target, fixedValues);
    else rebuild(hardClauses, source, target, fixedValues, counters, true);
}
