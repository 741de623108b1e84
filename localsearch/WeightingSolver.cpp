// Construction of the weighting search: the flat clause and occurrence
// arrays, built once from the instance, and the per-kind constants.

#include "localsearch/WeightingSolver.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// A clause as the search stores it: its literals (each variable once) and
// its original weight.
struct FlatClause {
    uint64_t weight;
    uint64_t literalStart;  // into the scratch literal array
    uint32_t literalCount;
};

}  // namespace

WeightingSolver::WeightingSolver(const MaxSatInstance& instance, const WeightingSettings& settingsIn,
                                 Glucose::Solver* satSolver, MaxSatInstance* satInstance)
    : settings(settingsIn), cdclRepair(satSolver, satInstance) {
    numVariables = instance.nVars > 0 ? static_cast<uint32_t>(instance.nVars) : 0;
    const uint32_t nVars = numVariables;

    // Duplicate literals are merged and clauses with a complementary pair
    // left out, with a stamp per variable: the clause index + 1 where it was
    // last seen and the sign it had there.
    std::vector<uint32_t> seenIn(nVars, 0);
    std::vector<uint8_t> seenPositive(nVars, 0);
    std::vector<ModelLiteral> scratch;
    std::vector<FlatClause> hard;
    std::vector<FlatClause> soft;
    uint64_t wrappedSum = 0;
    for (size_t k = 0; k < instance.clauses.size(); ++k) {
        const auto clause = instance.clauses[k];
        wrappedSum += clause.weight;
        const auto stamp = static_cast<uint32_t>(k + 1);
        const uint64_t start = scratch.size();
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
            scratch.push_back(literal);
        }
        const bool isHardClause = clause.weight == instance.topWeight;
        if (tautology) {
            scratch.resize(start);  // always satisfied: no cost, no search
            continue;
        }
        const auto count = static_cast<uint32_t>(scratch.size() - start);
        if (count == 0) {
            if (isHardClause) ++emptyHardClauses;
            else constantCost += clause.weight;
            continue;
        }
        (isHardClause ? hard : soft).push_back({clause.weight, start, count});
    }
    // The 64-bit difference between the instance's total and the wrapped
    // clause sum is the weight of the clauses the instance no longer holds
    // (dropped as falsified while it was built).
    constantCost += static_cast<uint64_t>(instance.totalWeight - wrappedSum);

    numHardClauses = static_cast<uint32_t>(hard.size());
    const auto nClauses = static_cast<uint32_t>(hard.size() + soft.size());
    std::vector<uint64_t> starts(static_cast<size_t>(nClauses) + 1);
    clauseLiterals.reserve(scratch.size());
    originalWeight.reserve(nClauses);
    for (const std::vector<FlatClause>* part : {&hard, &soft}) {
        for (const FlatClause& clause : *part) {
            starts[originalWeight.size()] = clauseLiterals.size();
            originalWeight.push_back(clause.weight);
            clauseLiterals.insert(clauseLiterals.end(), scratch.begin() + static_cast<int64_t>(clause.literalStart),
                                  scratch.begin() + static_cast<int64_t>(clause.literalStart + clause.literalCount));
        }
    }
    starts[nClauses] = clauseLiterals.size();
    clauseStart.assign(starts);
    std::vector<ModelLiteral>().swap(scratch);

    // Occurrence lists by counting sort: per variable its clauses in clause order.
    std::vector<uint64_t> occurrenceStarts(static_cast<size_t>(nVars) + 1, 0);
    for (const ModelLiteral literal : clauseLiterals) ++occurrenceStarts[literalVariable(literal) + 1];
    for (uint32_t v = 0; v < nVars; ++v) occurrenceStarts[v + 1] += occurrenceStarts[v];
    occurrences.resize(clauseLiterals.size());
    std::vector<uint64_t> fill(occurrenceStarts.begin(), occurrenceStarts.end() - 1);
    for (uint32_t c = 0; c < nClauses; ++c)
        for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l)
            occurrences[fill[literalVariable(*l)]++] = c | (*l & kSignBit);
    occurrenceStart.assign(occurrenceStarts);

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
    initialWeight.assign(nClauses, 1);
    const double unit = settings.scheme == WeightingScheme::Spb ? static_cast<double>(constants.spbBaseUnit)
                                                                : constants.softAverage;
    for (uint32_t c = numHardClauses; c < nClauses; ++c) {
        double w = constants.fixedSoftWeight > 0 ? static_cast<double>(constants.fixedSoftWeight)
                                                 : std::round(static_cast<double>(originalWeight[c]) / averageSoftWeight * unit);
        w = std::min(std::max(w, 1.0), 0x1p40);
        initialWeight[c] = static_cast<int64_t>(w);
    }

    fixedValues.assign(nVars, 0);
    for (uint32_t v = 0; v < nVars && v < instance.fixedValues.size(); ++v)
        fixedValues[v] = static_cast<int8_t>(instance.fixedValues[v]);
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
