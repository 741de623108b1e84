// buildInstanceFrom: the working instance from a source instance, either
// moved over as it is or rebuilt without the clauses and literals that
// fixed variables decide.

#include "instance/BuildInstance.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "instance/BitVector.hpp"

namespace {

// Adds source clause `clause` with counter `counter` to the target: a
// satisfied clause (counter -1) is dropped; any other counts in the total
// weight; a clause with every literal false (counter 0) is dropped too, and
// counted when it is hard; the rest loses its fixed literals and is added.
void takeClause(const WeightedClause& clause, int32_t counter, const std::vector<int32_t>& fixedValues,
                MaxSatInstance& target, WeightedClause& scratch) {
    if (counter < 0) return;
    target.totalWeight += clause.weight;
    if (counter == 0) {
        if (clause.weight == target.topWeight) ++target.falsifiedHardClauses;
        return;
    }
    if (static_cast<size_t>(counter) < clause.literals.size()) {
        scratch.weight = clause.weight;
        scratch.literals.clear();
        for (const ModelLiteral literal : clause.literals)
            if (fixedValues[literalVariable(literal)] == 0) scratch.literals.push_back(literal);
        target.addClause(scratch);
    } else {
        target.addClause(clause);
    }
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

}  // namespace

void buildInstanceFrom(const HardClauseSource* hardClauses, MaxSatInstance& source,
                       MaxSatInstance& target, const std::vector<int32_t>& fixedValues,
                       const std::vector<int32_t>& counters, bool preprocessed) {
    if (!preprocessed) {
        buildByMove(source, target, fixedValues);
        return;
    }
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
    WeightedClause scratch;

    if (hardClauses != nullptr) {
        const int32_t count = hardClauses->clauseCount();
        for (int32_t i = 0; i < count; ++i) {
            const std::span<const int32_t> literals = hardClauses->clauseLiterals(i);
            target.totalWeight += target.topWeight;
            if (literals.empty()) continue;
            scratch.weight = target.topWeight;
            scratch.literals.clear();
            for (const int32_t solverLiteral : literals) {
                const auto variable = static_cast<uint32_t>(solverLiteral >> 1);
                assert(solverLiteral >= 0 && variable < static_cast<uint32_t>(source.nVars));
                scratch.literals.push_back(makeModelLiteral(variable, (solverLiteral & 1) == 0));
            }
            target.addClause(scratch);
        }
    } else {
        for (size_t j = 0; j < sourceClauses; ++j) {
            if (source.clauses[j].weight != source.topWeight) continue;
            taken.set(j, true);
            takeClause(source.clauses[j], counters[j], fixedValues, target, scratch);
        }
    }
    for (size_t j = 0; j < sourceClauses; ++j) {
        if (taken[j]) continue;
        if (hardClauses != nullptr && source.clauses[j].weight == source.topWeight) continue;
        takeClause(source.clauses[j], counters[j], fixedValues, target, scratch);
    }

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
    target.falsifiedHardClauses += source.falsifiedHardClauses;
    coverOriginalVariables(target);
    const int32_t fixedInternals = std::min(source.numInternalVars, static_cast<int32_t>(fixedValues.size()));
    for (int32_t s = 0; s < fixedInternals; ++s)
        if (fixedValues[s] != 0)
            target.originalFixedValues[static_cast<size_t>(source.internalToOriginal[s])] =
                static_cast<int8_t>(fixedValues[s]);
}
