// buildInstanceFrom: the working instance from a source instance, either
// moved over as it is or rebuilt without the clauses and literals that
// fixed variables decide.
//
// The rebuild numbers the target's variables by first occurrence as
// MaxSatInstance::addClause would, but counts occurrences while it goes and
// builds every occurrence list once at the end, each sized exactly, in
// clause order: the lists addClause builds, without their regrowth. When the
// source is handed over for good (the reader's raw instance), the target
// takes the source's clause array, reordered in place, its literal vectors,
// filtered and renumbered in place, and its occurrence vectors as storage,
// so a large instance is rebuilt without a second copy of its clauses and
// without one allocation per clause or per variable.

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

    // Renumbers `literals` in place, handing out target indices by first
    // occurrence.
    void renumber(std::vector<ModelLiteral>& literals) {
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
    }

    // Renumbers `literals` and appends them as a clause.
    void append(std::vector<ModelLiteral>&& literals, uint64_t weight) {
        renumber(literals);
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

// A source clause with counter `counter`: a satisfied clause (counter -1)
// is dropped; any other counts in the total weight; a clause with every
// literal false (counter 0) is dropped too, and counted when it is hard.
// True when the clause goes into the target, without its fixed literals.
bool survives(const WeightedClause& clause, int32_t counter, MaxSatInstance& target) {
    if (counter < 0) return false;
    target.totalWeight += clause.weight;
    if (counter == 0 && clause.weight == target.topWeight) ++target.falsifiedHardClauses;
    return counter > 0;
}

// Fewer literals not false than literals: some are fixed.
bool hasFixedLiterals(const WeightedClause& clause, int32_t counter) {
    return static_cast<size_t>(counter) < clause.literals.size();
}

bool isFree(const std::vector<int32_t>& fixedValues, ModelLiteral literal) {
    return fixedValues[literalVariable(literal)] == 0;
}

// The free literals of a surviving clause: its own vector, filtered in place
// (`consume`), or a copy of exactly that size.
std::vector<ModelLiteral> freeLiterals(WeightedClause& clause, int32_t counter,
                                       const std::vector<int32_t>& fixedValues, bool consume) {
    std::vector<ModelLiteral> literals;
    if (consume) {
        const bool filter = hasFixedLiterals(clause, counter);
        literals = std::move(clause.literals);
        if (filter) std::erase_if(literals, [&](ModelLiteral l) { return !isFree(fixedValues, l); });
    } else if (hasFixedLiterals(clause, counter)) {
        const auto isFreeHere = [&](ModelLiteral l) { return isFree(fixedValues, l); };
        literals.reserve(static_cast<size_t>(std::count_if(clause.literals.begin(), clause.literals.end(), isFreeHere)));
        std::copy_if(clause.literals.begin(), clause.literals.end(), std::back_inserter(literals), isFreeHere);
    } else {
        literals = clause.literals;
    }
    return literals;
}

// The rebuild of a source that is discarded afterwards, from its own hard
// clauses: the target takes over the source's clause array and reorders it
// in place, hard clauses first, soft ones after them, each group in source
// order. A hard clause moves forward into a slot already passed; a soft one
// waits in a side list until every hard clause is placed, because the
// target numbers its variables in the target's clause order.
void takeClausesInPlace(MaxSatInstance& source, MaxSatInstance& target, const std::vector<int32_t>& fixedValues,
                        const std::vector<int32_t>& counters, Rebuild& rebuild) {
    std::vector<WeightedClause> clauses = std::move(source.clauses);
    std::vector<WeightedClause> soft;
    soft.reserve(clauses.size());  // address space only, until used
    size_t placed = 0;
    for (size_t j = 0; j < clauses.size(); ++j) {
        WeightedClause& clause = clauses[j];
        if (!survives(clause, counters[j], target)) continue;
        if (hasFixedLiterals(clause, counters[j]))
            std::erase_if(clause.literals, [&](ModelLiteral l) { return !isFree(fixedValues, l); });
        if (clause.weight != source.topWeight) {
            soft.push_back(std::move(clause));
            continue;
        }
        rebuild.renumber(clause.literals);
        if (placed != j) clauses[placed] = std::move(clause);
        ++placed;
    }
    for (WeightedClause& clause : soft) {
        rebuild.renumber(clause.literals);
        clauses[placed++] = std::move(clause);
    }
    clauses.resize(placed);
    target.clauses = std::move(clauses);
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
    target.numDeclaredVars = source.numDeclaredVars;

    Rebuild rebuild(target);
    if (consume && hardClauses == nullptr) {
        takeClausesInPlace(source, target, fixedValues, counters, rebuild);
    } else {
        const auto take = [&](size_t j) {
            WeightedClause& clause = source.clauses[j];
            if (survives(clause, counters[j], target))
                rebuild.append(freeLiterals(clause, counters[j], fixedValues, consume), clause.weight);
        };
        const size_t sourceClauses = source.clauses.size();
        BitVector taken(sourceClauses);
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
                take(j);
            }
        }
        for (size_t j = 0; j < sourceClauses; ++j) {
            if (taken[j]) continue;
            if (hardClauses != nullptr && source.clauses[j].weight == source.topWeight) continue;
            take(j);
        }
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
    target.falsifiedHardClauses += source.falsifiedHardClauses;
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
