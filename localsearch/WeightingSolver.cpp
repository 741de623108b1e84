// Construction of the weighting search: the flat clause and occurrence
// arrays (the instance's own when their form allows, else built once from
// it), and the per-kind constants.

#include "localsearch/WeightingSolver.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The instance's arrays are what the search would build from them: hard
// clauses first, no empty clause, no variable twice in a clause (which also
// rules out complementary pairs), and occurrence lists for every variable.
bool instanceArraysShareable(const MaxSatInstance& instance, uint32_t nVars) {
    if (instance.clauses.empty() || instance.occurrences.size() != nVars ||
        instance.occurrences.entryTotal() != instance.clauses.literalTotal())
        return false;
    std::vector<uint32_t> seenIn(nVars, 0);
    bool softSeen = false;
    uint32_t stamp = 0;
    for (const ClauseView clause : instance.clauses) {
        const bool hard = clause.weight == instance.topWeight;
        if (hard && softSeen) return false;
        softSeen = softSeen || !hard;
        if (clause.literals.empty()) return false;
        ++stamp;
        for (const ModelLiteral literal : clause.literals) {
            const uint32_t v = literalVariable(literal);
            if (v >= nVars || seenIn[v] == stamp) return false;
            seenIn[v] = stamp;
        }
    }
    return true;
}

}  // namespace

WeightingSolver::WeightingSolver(const MaxSatInstance& instance, const WeightingSettings& settingsIn,
                                 Glucose::Solver* satSolver, MaxSatInstance* satInstance)
    : settings(settingsIn), cdclRepair(satSolver, satInstance) {
    numVariables = instance.nVars > 0 ? static_cast<uint32_t>(instance.nVars) : 0;
    const uint32_t nVars = numVariables;

    uint64_t wrappedSum = 0;
    sharesInstanceArrays = settings.shareInstanceArrays && instanceArraysShareable(instance, nVars);
    if (sharesInstanceArrays) {
        for (const ClauseView clause : instance.clauses) {
            wrappedSum += clause.weight;
            if (clause.weight == instance.topWeight) ++numHardClauses;
        }
        originalWeight = instance.clauses.weights();
        clauseStart.share(instance.clauses.starts());
        clauseLiterals = instance.clauses.literals().data();
        occurrenceStart.share(instance.occurrences.starts());
        occurrences = instance.occurrences.entries().data();
    } else {
        wrappedSum = buildOwnArrays(instance);
    }
    // The 64-bit difference between the instance's total and the wrapped
    // clause sum is the weight of the clauses the instance no longer holds
    // (dropped as falsified while it was built).
    constantCost += static_cast<uint64_t>(instance.totalWeight - wrappedSum);
    const auto nClauses = static_cast<uint32_t>(originalWeight.size());

    // The kind of instance and the constants for it.
    long double softSum = 0;
    uint64_t softLiterals = 0;
    for (uint32_t c = numHardClauses; c < nClauses; ++c) {
        softSum += originalWeight[c];
        softLiterals += clauseStart[c + 1] - clauseStart[c];
        weighted = weighted || originalWeight[c] != originalWeight[numHardClauses];
    }
    const uint32_t numSoft = nClauses - numHardClauses;
    const double averageSoftWeight = numSoft > 0 ? static_cast<double>(softSum / numSoft) : 1.0;
    const double averageSoftLength = numSoft > 0 ? static_cast<double>(softLiterals) / numSoft : 0.0;
    constants = weightingConstantsFor(settings.scheme, weighted, numHardClauses > 0, averageSoftLength);
    randomDecreasingThreshold = SearchRandom::thresholdOf(constants.randomDecreasingProbability);
    randomWalkThreshold = SearchRandom::thresholdOf(constants.randomWalkProbability);
    hardSmoothThreshold = SearchRandom::thresholdOf(constants.hardSmoothProbability);
    softSmoothThreshold = SearchRandom::thresholdOf(constants.softSmoothProbability);
    spbGrowthFraction = static_cast<int64_t>(std::llround((constants.spbGrowth - 1.0) * 16777216.0));

    // Initial soft weights relative to the average soft weight: NuWLS's
    // normalised w_init (mean constants.softAverage) or SPB's base (mean
    // constants.spbBaseUnit); at least 1 and at most 2^40, so that the
    // SPB growth (weights below 2^47 times a fraction below 2^14) and every
    // score stay far inside the int64 range.
    const double unit = settings.scheme == WeightingScheme::Spb ? static_cast<double>(constants.spbBaseUnit)
                                                                : constants.softAverage;
    const auto initialOf = [&](uint32_t c) {
        double w = constants.fixedSoftWeight > 0 ? static_cast<double>(constants.fixedSoftWeight)
                                                 : std::round(static_cast<double>(originalWeight[c]) / averageSoftWeight * unit);
        w = std::min(std::max(w, 1.0), 0x1p40);
        return static_cast<int64_t>(w);
    };
    // Two passes, so that no list of 64-bit values is held to choose the width.
    int64_t largestInitial = 1;
    for (uint32_t c = numHardClauses; c < nClauses; ++c) largestInitial = std::max(largestInitial, initialOf(c));
    initialWeight.start(numHardClauses, numSoft, largestInitial);
    for (uint32_t c = numHardClauses; c < nClauses; ++c) initialWeight.set(c, initialOf(c));

    if (sharesInstanceArrays && instance.fixedValues.size() >= nVars) {
        fixedValues = instance.fixedValues.data();
    } else {
        ownFixedValues.assign(nVars, 0);
        for (uint32_t v = 0; v < nVars && v < instance.fixedValues.size(); ++v)
            ownFixedValues[v] = static_cast<int8_t>(instance.fixedValues[v]);
        fixedValues = ownFixedValues.data();
    }
    // Only the repair reads the numbering; without one it is not kept.
    if (cdclRepair.available())
        internalToOriginal.assign(instance.internalToOriginal.begin(),
                                  instance.internalToOriginal.begin() +
                                      std::min<size_t>(nVars, instance.internalToOriginal.size()));

    value.assign(nVars, 0);
    trueCount.assign(nClauses, 0);
    trueXor.assign(nClauses, 0);
    weight.assign(nClauses, 1);
    score.assign(nVars, 0);
    lastFlip.assign(nVars, 0);
    decreasing.resetUniverse(0, nVars);
    falsifiedHard.resetUniverse(0, numHardClauses);
    falsifiedSoft.resetUniverse(numHardClauses, numSoft);
    bestValues.assign(nVars, 0);
    flippedSinceBest.reserve(nVars / 16 + 64);
    random.seed(static_cast<uint64_t>(static_cast<int64_t>(settings.seed)));
}

// The arrays of their own, from any instance: returns the wrapped sum of
// the weights of the clauses read.
uint64_t WeightingSolver::buildOwnArrays(const MaxSatInstance& instance) {
    // The clauses go straight into the flat arrays, the hard ones first: one
    // pass over the instance for the hard clauses, one for the soft ones, each
    // in the instance's order. The arrays get room for every clause and
    // literal of the instance at once (what merging and the left-out clauses
    // save stays untouched and costs no memory), so that no list of clauses
    // and no copy of the literals is held beside them while they are built.
    const uint32_t nVars = numVariables;
    const size_t instanceClauses = instance.clauses.size();
    const uint64_t instanceLiterals = instance.clauses.literalTotal();
    ownClauseLiterals.reserve(instanceLiterals);
    ownWeights.reserve(instanceClauses);
    clauseStart.start(instanceClauses + 1, instanceLiterals);
    uint64_t wrappedSum = 0;
    {
        // Duplicate literals are merged and clauses with a complementary pair
        // left out, with a stamp per variable: the clause index + 1 where it
        // was last seen and the sign it had there.
        std::vector<uint32_t> seenIn(nVars, 0);
        std::vector<uint8_t> seenPositive(nVars, 0);
        for (const bool hardPass : {true, false}) {
            for (size_t k = 0; k < instanceClauses; ++k) {
                const auto clause = instance.clauses[k];
                const bool isHardClause = clause.weight == instance.topWeight;
                if (isHardClause != hardPass) continue;
                wrappedSum += clause.weight;
                const auto stamp = static_cast<uint32_t>(k + 1);
                const uint64_t start = ownClauseLiterals.size();
                bool tautology = false;
                for (const ModelLiteral literal : clause.literals) {
                    const uint32_t v = literalVariable(literal);
                    assert(v < nVars);
                    const uint8_t positive = literalIsPositive(literal) ? 1 : 0;
                    if (seenIn[v] == stamp) {
                        if (seenPositive[v] != positive) tautology = true;
                        continue;
                    }
                    seenIn[v] = stamp;
                    seenPositive[v] = positive;
                    ownClauseLiterals.push_back(literal);
                }
                if (tautology) {
                    ownClauseLiterals.resize(start);  // always satisfied: no cost, no search
                    continue;
                }
                if (ownClauseLiterals.size() == start) {
                    if (isHardClause) ++emptyHardClauses;
                    else constantCost += clause.weight;
                    continue;
                }
                clauseStart.push(start);
                ownWeights.push_back(clause.weight);
            }
            if (hardPass) numHardClauses = static_cast<uint32_t>(ownWeights.size());
        }
    }
    clauseStart.push(ownClauseLiterals.size());
    clauseLiterals = ownClauseLiterals.data();
    originalWeight = ownWeights.view();
    const auto nClauses = static_cast<uint32_t>(originalWeight.size());

    // Occurrence lists by counting sort: per variable its clauses in clause
    // order. nextEntry[x] starts as the start of x's list and ends as its end.
    {
        std::vector<uint64_t> nextEntry(static_cast<size_t>(nVars) + 1, 0);
        for (const ModelLiteral literal : ownClauseLiterals) ++nextEntry[literalVariable(literal) + 1];
        for (uint32_t v = 0; v < nVars; ++v) nextEntry[v + 1] += nextEntry[v];
        occurrenceStart.start(static_cast<size_t>(nVars) + 1, ownClauseLiterals.size());
        for (const uint64_t start : nextEntry) occurrenceStart.push(start);
        ownOccurrences.resize(ownClauseLiterals.size());
        for (uint32_t c = 0; c < nClauses; ++c)
            for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l)
                ownOccurrences[nextEntry[literalVariable(*l)]++] = c | (*l & kSignBit);
    }
    occurrences = ownOccurrences.data();
    return wrappedSum;
}

