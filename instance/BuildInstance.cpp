// buildInstanceFrom: the working instance from a source instance, either
// moved over as it is or rebuilt without the clauses and literals that
// fixed variables decide.
//
// The rebuild numbers the target's variables by first occurrence as
// MaxSatInstance::addClause would, but counts occurrences while it goes and
// builds every occurrence list once at the end, each sized exactly, in
// clause order: the lists addClause builds, without their regrowth. When the
// source is handed over for good (the reader's raw instance), its clauses
// and occurrence lists are freed as soon as the target's clauses are built.
// The clauses are flat (ClauseList), so the two copies alive for a moment
// cost 4 bytes per literal and 5 to 8 per clause each.

#include "instance/BuildInstance.hpp"

#include <algorithm>
#include <cassert>
#include <span>
#include <utility>

#include "instance/FreeStorage.hpp"

namespace {

// The target side of a rebuild: its clauses receive literals in the
// source's internal numbering, which act as the target's original indices;
// occurrence counts per target variable are kept for the final lists.
class Rebuild {
public:
    explicit Rebuild(MaxSatInstance& target) : target_(target) {}

    // Appends the literals of `literals` that `keep` accepts as a clause,
    // renumbered: target indices are handed out by first occurrence.
    template <class Keep>
    void append(std::span<const ModelLiteral> literals, uint64_t weight, Keep keep) {
        renumbered_.clear();
        for (const ModelLiteral literal : literals) {
            if (!keep(literal)) continue;
            int32_t& internal = target_.originalToInternal[literalVariable(literal)];
            if (internal == -1) {
                internal = target_.numInternalVars++;
                target_.internalToOriginal.push_back(static_cast<int32_t>(literalVariable(literal)));
                counts_.push_back(0);
            }
            ++counts_[static_cast<size_t>(internal)];
            renumbered_.push_back((literal & kSignBit) | static_cast<uint32_t>(internal));
        }
        target_.clauses.push_back(renumbered_, weight);
    }

    // The occurrence lists, in clause order, each sized from its count.
    void buildOccurrences() {
        OccurrenceTable& lists = target_.occurrences;
        lists.startFill(counts_);
        freeStorage(counts_);
        for (size_t c = 0; c < target_.clauses.size(); ++c)
            for (const ModelLiteral literal : target_.clauses[c].literals)
                lists.add(literalVariable(literal), static_cast<uint32_t>(c) | (literal & kSignBit));
        lists.finishFill();
    }

private:
    MaxSatInstance& target_;
    std::vector<uint32_t> counts_;  // per target internal variable
    std::vector<ModelLiteral> renumbered_;  // the clause being appended
};

// A source clause with counter `counter`: a satisfied clause (counter -1)
// is dropped; any other counts in the total weight; a clause with every
// literal false (counter 0) is dropped too, and counted when it is hard.
// True when the clause goes into the target, without its fixed literals.
bool survives(const ClauseView& clause, int32_t counter, MaxSatInstance& target) {
    if (counter < 0) return false;
    target.totalWeight += clause.weight;
    if (counter == 0 && clause.weight == target.topWeight) ++target.falsifiedHardClauses;
    return counter > 0;
}

// Records `value` as the fixed value of original variable `original`. The
// record stays empty (a byte per variable) until a first value is fixed and
// then covers every original variable.
void recordFixedValue(MaxSatInstance& instance, size_t original, int8_t value) {
    instance.originalFixedValues.resize(instance.originalToInternal.size(), 0);
    instance.originalFixedValues[original] = value;
}

void buildByMove(MaxSatInstance& source, MaxSatInstance& target, const std::vector<int8_t>& fixedValues) {
    target = std::move(source);
    target.nVars = target.numInternalVars;
    // In move mode the fixed values are indexed by original variable.
    const size_t originals = std::min(fixedValues.size(), target.originalToInternal.size());
    for (size_t o = 0; o < originals; ++o)
        if (fixedValues[o] != 0) recordFixedValue(target, o, fixedValues[o]);
    target.fixedValues.assign(static_cast<size_t>(target.numInternalVars), 0);
    for (int32_t i = 0; i < target.numInternalVars; ++i) {
        const auto original = static_cast<size_t>(target.internalToOriginal[i]);
        if (original < fixedValues.size()) target.fixedValues[i] = fixedValues[original];
    }
}

void rebuild(const HardClauseSource* hardClauses, MaxSatInstance& source, MaxSatInstance& target,
             const std::vector<int8_t>& fixedValues, const std::vector<int32_t>& counters, bool consume) {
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
    // Hard clauses come first, so a label's clause precedes its unit and
    // every list is in clause order.
    target.labelListsUnitFirst = false;
    target.numDeclaredVars = source.numDeclaredVars;

    Rebuild rebuild(target);
    // Room for every literal of the source and of the given hard clauses:
    // an upper bound, and address space only where it is not used.
    size_t literalBound = source.clauses.literalTotal();
    if (hardClauses != nullptr)
        for (int32_t i = 0; i < hardClauses->clauseCount(); ++i) literalBound += hardClauses->clauseLiterals(i).size();
    target.clauses.reserveLiterals(literalBound);
    // Hard clauses first, then the soft ones, each group in source order.
    const auto isFree = [&](ModelLiteral l) { return fixedValues[literalVariable(l)] == 0; };
    const auto take = [&](size_t j) {
        const ClauseView clause = source.clauses[j];
        if (survives(clause, counters[j], target)) rebuild.append(clause.literals, clause.weight, isFree);
    };
    const size_t sourceClauses = source.clauses.size();
    if (hardClauses != nullptr) {
        const int32_t count = hardClauses->clauseCount();
        std::vector<ModelLiteral> converted;
        for (int32_t i = 0; i < count; ++i) {
            const std::span<const int32_t> literals = hardClauses->clauseLiterals(i);
            target.totalWeight += target.topWeight;
            if (literals.empty()) continue;
            converted.clear();
            for (const int32_t solverLiteral : literals) {
                const auto variable = static_cast<uint32_t>(solverLiteral >> 1);
                assert(solverLiteral >= 0 && variable < static_cast<uint32_t>(source.nVars));
                converted.push_back(makeModelLiteral(variable, (solverLiteral & 1) == 0));
            }
            rebuild.append(converted, target.topWeight, [](ModelLiteral) { return true; });
        }
    } else {
        for (size_t j = 0; j < sourceClauses; ++j)
            if (source.clauses[j].weight == source.topWeight) take(j);
    }
    for (size_t j = 0; j < sourceClauses; ++j)
        if (source.clauses[j].weight != source.topWeight) take(j);
    if (consume) source.clauses.release();
    if (consume) source.occurrences.release();
    rebuild.buildOccurrences();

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
    const int32_t fixedInternals = std::min(source.numInternalVars, static_cast<int32_t>(fixedValues.size()));
    for (int32_t s = 0; s < fixedInternals; ++s)
        if (fixedValues[s] != 0)
            recordFixedValue(target, static_cast<size_t>(source.internalToOriginal[s]), fixedValues[s]);
}

}  // namespace

void buildInstanceFrom(const HardClauseSource* hardClauses, MaxSatInstance& source,
                       MaxSatInstance& target, const std::vector<int8_t>& fixedValues,
                       const std::vector<int32_t>& counters, bool preprocessed) {
    if (!preprocessed) buildByMove(source, target, fixedValues);
    else rebuild(hardClauses, source, target, fixedValues, counters, false);
}

void buildInstanceFrom(const HardClauseSource* hardClauses, MaxSatInstance&& source,
                       MaxSatInstance& target, const std::vector<int8_t>& fixedValues,
                       const std::vector<int32_t>& counters, bool preprocessed) {
    if (!preprocessed) buildByMove(source, target, fixedValues);
    else rebuild(hardClauses, source, target, fixedValues, counters, true);
}
