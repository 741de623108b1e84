// Construction of the weighting search: the flat clause and occurrence
// arrays (the instance's own when their form allows, else built once from
// it), and the per-kind constants.

#include "localsearch/WeightingSolver.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "localsearch/LabelFolding.hpp"
#include "localsearch/SchemeChoice.hpp"
#include "run/LogLine.hpp"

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
    // Labels folded back into their clauses (LabelFolding.hpp). Only NuWLS
    // folds: its soft weights stay within delta of their start, so a soft
    // clause never outweighs the hard clauses it competes with. SPB's soft
    // weights grow without bound between restarts, and the label's hard
    // clause is what holds them back against the hard clauses (folded, its
    // searches on minimum-sum colouring instances end higher). A folded
    // clause differs from the instance's, so the search then builds its own
    // arrays.
    // SPB gives way to NuWLS's scheme on soft units of a few widely spread
    // weight classes (SchemeChoice.hpp), before the labels are folded.
    if (settings.scheme == WeightingScheme::Spb && spreadWeightSoftUnits(instance)) {
        settings.scheme = WeightingScheme::NuWls;
        logInfo("weighting search: NuWLS's scheme, the soft units' weights are a few classes spanning a factor "
                "of 100 or more");
    }
    const bool fold = settings.foldLabels && settings.scheme == WeightingScheme::NuWls;
    const std::vector<LabelFold> folds = fold ? foldableLabels(instance) : std::vector<LabelFold>{};
    sharesInstanceArrays = settings.shareInstanceArrays && folds.empty() && instanceArraysShareable(instance, nVars);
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
        wrappedSum = buildOwnArrays(instance, folds);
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
    // SPB weighs the soft clauses together against the hard ones. Without
    // hard clauses each of its updates multiplies every soft weight by one
    // factor (they all start at 0 and grow as r (w + base)), which keeps
    // them proportional to the original weights and leaves the sign of every
    // score as it was: no update would ever make a variable decreasing, and
    // each one walks every soft clause. Such instances get NuWLS's scheme
    // for instances without hard clauses instead.
    if (numHardClauses == 0) settings.scheme = WeightingScheme::NuWls;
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
    int64_t smallestInitial = numSoft > 0 ? initialOf(numHardClauses) : 1;
    for (uint32_t c = numHardClauses; c < nClauses; ++c) {
        const int64_t w = initialOf(c);
        largestInitial = std::max(largestInitial, w);
        smallestInitial = std::min(smallestInitial, w);
    }
    initialWeight.start(numHardClauses, numSoft, smallestInitial, largestInitial);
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
    uint64_t longest = 0;
    for (uint32_t c = 0; c < nClauses; ++c) longest = std::max<uint64_t>(longest, clauseStart[c + 1] - clauseStart[c]);
    trueCount.start(nClauses, longest);
    trueXor.assign(nClauses, 0);
    weight.assign(nClauses, 1);
    score.assign(nVars, 0);
    lastFlipSinceBase.assign(nVars, 0);
    decreasing.resetUniverse(0, nVars);
    falsifiedHard.reset(numHardClauses);
    falsifiedSoft.reset(numSoft);
    bestValues.assign(nVars, false);
    flippedSinceBest.reserve(nVars / 16 + 64);
    random.seed(static_cast<uint64_t>(static_cast<int64_t>(settings.seed)));
}

// The arrays of their own, from any instance: returns the wrapped sum of
// the weights of the clauses read.
uint64_t WeightingSolver::buildOwnArrays(const MaxSatInstance& instance, const std::vector<LabelFold>& folds) {
    // The clauses go straight into the flat arrays, the hard ones first: one
    // pass over the instance for the hard clauses, one for the soft ones, each
    // in the instance's order. The arrays get room for every clause and
    // literal of the instance at once (what merging and the left-out clauses
    // save stays untouched and costs no memory), so that no list of clauses
    // and no copy of the literals is held beside them while they are built.
    // A folded label's hard pass leaves out its labelled clause, and the soft
    // pass puts that clause, without the label, in the place of the label's
    // unit and with its weight.
    const uint32_t nVars = numVariables;
    const size_t instanceClauses = instance.clauses.size();
    const uint64_t instanceLiterals = instance.clauses.literalTotal();
    ownClauseLiterals.reserve(instanceLiterals);
    ownWeights.reserve(instanceClauses);
    clauseStart.start(instanceClauses + 1, instanceLiterals);
    uint64_t wrappedSum = 0;
    std::vector<uint32_t> foldedHard;
    foldedHard.reserve(folds.size());
    for (const LabelFold& fold : folds) foldedHard.push_back(fold.labelledClause);
    std::sort(foldedHard.begin(), foldedHard.end());
    foldedLabels.reserve(folds.size());
    {
        // Duplicate literals are merged and clauses with a complementary pair
        // left out, with a stamp per variable: the clause index + 1 where it
        // was last seen and the sign it had there.
        std::vector<uint32_t> seenIn(nVars, 0);
        std::vector<uint8_t> seenPositive(nVars, 0);
        // Appends the literals of instance clause k but those of `skipped`
        // (a label), as a hard or soft clause of `weight`; false when the
        // clause is left out (always satisfied, or empty).
        auto append = [&](size_t k, uint32_t skipped, bool isHardClause, uint64_t weight) {
            const auto stamp = static_cast<uint32_t>(k + 1);
            const uint64_t start = ownClauseLiterals.size();
            bool tautology = false;
            for (const ModelLiteral literal : instance.clauses[k].literals) {
                const uint32_t v = literalVariable(literal);
                assert(v < nVars);
                if (v == skipped) continue;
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
                return false;
            }
            if (ownClauseLiterals.size() == start) {
                if (isHardClause) ++emptyHardClauses;
                else constantCost += weight;
                return false;
            }
            clauseStart.push(start);
            ownWeights.push_back(weight);
            return true;
        };
        for (const bool hardPass : {true, false}) {
            size_t nextFoldedHard = 0;
            size_t nextFold = 0;
            for (size_t k = 0; k < instanceClauses; ++k) {
                const auto clause = instance.clauses[k];
                const bool isHardClause = clause.weight == instance.topWeight;
                if (isHardClause != hardPass) continue;
                wrappedSum += clause.weight;
                if (hardPass && nextFoldedHard < foldedHard.size() && foldedHard[nextFoldedHard] == k) {
                    ++nextFoldedHard;
                    continue;
                }
                if (!hardPass && nextFold < folds.size() && folds[nextFold].unitClause == k) {
                    const LabelFold& fold = folds[nextFold++];
                    const ModelLiteral unit = clause.literals[0];
                    const auto searchClause = static_cast<uint32_t>(ownWeights.size());
                    if (append(fold.labelledClause, fold.variable, false, clause.weight))
                        foldedLabels.push_back({fold.variable, searchClause, literalIsPositive(unit)});
                    else
                        foldedLabels.push_back({fold.variable, FoldedLabel::kAlwaysSatisfied, literalIsPositive(unit)});
                    continue;
                }
                append(k, UINT32_MAX, isHardClause, clause.weight);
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

