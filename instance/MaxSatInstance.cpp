/*
 * Builds an instance clause by clause, moves it between owners and derives its occurrence lists.
 * initLiterals must run after the counts are set and before addClause, which indexes the original
 * map without a bounds check. addClause keeps maps, lists and clauses in step as it goes, while
 * occurrenceListsOf reads only the finished clauses and the label bookkeeping.
 */
#include "instance/MaxSatInstance.hpp"

#include <algorithm>
#include <utility>

#include "options/OptionTable.hpp"
#include "run/LogLine.hpp"

MaxSatInstance::MaxSatInstance(MaxSatInstance&& other) noexcept { *this = std::move(other); }

// The source's containers are left empty but its counts stay, so it is no consistent instance
// until assigned again. A member added to the class must be added here too, or moves drop it.
MaxSatInstance& MaxSatInstance::operator=(MaxSatInstance&& other) noexcept {
    if (this == &other) return *this;
    isWeighted = other.isWeighted;
    numSoftClauses = other.numSoftClauses;
    numHardClauses = other.numHardClauses;
    avgSoftWeight = other.avgSoftWeight;
    searchFeatures = other.searchFeatures;
    occurrences = std::exchange(other.occurrences, {});
    numAddedLabels = other.numAddedLabels;
    labelListsUnitFirst = other.labelListsUnitFirst;
    numDeclaredVars = other.numDeclaredVars;
    nVars = other.nVars;
    nClauses = other.nClauses;
    totalWeight = other.totalWeight;
    topWeight = other.topWeight;
    clauses = std::exchange(other.clauses, {});
    fixedValues = std::exchange(other.fixedValues, {});
    numInternalVars = other.numInternalVars;
    originalToInternal = std::exchange(other.originalToInternal, {});
    internalToOriginal = std::exchange(other.internalToOriginal, {});
    originalFixedValues = std::exchange(other.originalFixedValues, {});
    falsifiedHardClauses = other.falsifiedHardClauses;
    return *this;
}

void MaxSatInstance::addClause(const WeightedClause& clause) {
    const uint32_t clauseIndex = static_cast<uint32_t>(clauses.size());
    std::vector<ModelLiteral> stored;
    stored.reserve(clause.literals.size());
    for (const ModelLiteral literal : clause.literals) {
        const uint32_t original = literalVariable(literal);
        const bool positive = literalIsPositive(literal);
        int32_t& internal = originalToInternal[original];
        // Map entry, reverse entry and empty list are created together, which keeps their sizes
        // equal. In a fresh instance, a first clause over originals 4 and 1 gives them internal
        // indices 0 and 1.
        if (internal == -1) {
            internal = numInternalVars++;
            internalToOriginal.push_back(static_cast<int32_t>(original));
            occurrences.appendList({});
        }
        occurrences.insert(static_cast<uint32_t>(internal), clauseIndex | (positive ? kSignBit : 0u));
        stored.push_back(makeModelLiteral(static_cast<uint32_t>(internal), positive));
    }
    clauses.push_back(stored, clause.weight);
    // A count set in advance grows only once exceeded: with nClauses 3, the fourth clause makes it
    // 4.
    if (static_cast<int64_t>(clauses.size()) > nClauses) ++nClauses;
}

void MaxSatInstance::initLiterals() {
    if (Solvers::verbose.value) {
        logInfo("init literals");
        logInfo(std::to_string(nVars));
        logInfo(std::to_string(nClauses));
    }
    if (nClauses > 0) clauses.reserve(static_cast<size_t>(nClauses));
    // A negative count would turn into a huge size in the casts below.
    if (nVars >= 0) {
        originalToInternal.resize(static_cast<size_t>(nVars), -1);
        internalToOriginal.reserve(static_cast<size_t>(nVars));
        occurrences.reserve(static_cast<size_t>(nVars), 0);
    }
}

OccurrenceTable occurrenceListsOf(const MaxSatInstance& instance) {
    const auto variables = static_cast<size_t>(instance.numInternalVars);
    OccurrenceTable lists;
    lists.startCounting(variables);
    for (const ClauseView clause : instance.clauses)
        for (const ModelLiteral literal : clause.literals) lists.count(literalVariable(literal));
    // The second pass must visit exactly the literals counted in the first, as each list has room
    // for no more.
    lists.startFilling();
    for (size_t c = 0; c < instance.clauses.size(); ++c)
        for (const ModelLiteral literal : instance.clauses[c].literals)
            lists.add(literalVariable(literal), static_cast<uint32_t>(c) | (literal & kSignBit));
    lists.finishFill();
    if (instance.labelListsUnitFirst) {
        const auto labels = static_cast<size_t>(std::max(instance.numAddedLabels, 0));
        // Filling put the labelled clause before its later unit, so the label lists are reversed.
        // With 10 variables and 3 labels these are lists 7, 8 and 9.
        for (size_t v = variables - std::min(labels, variables); v < variables; ++v) lists.reverseList(v);
    }
    return lists;
}

void MaxSatInstance::rebuildOccurrences() { occurrences = occurrenceListsOf(*this); }
