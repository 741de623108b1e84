// The clause weighting schemes: what happens to the dynamic weights at a
// local optimum (no variable of positive score).
//
// NuWLS (Chu, Cai and Luo, AAAI 2023). Hard clauses start at 1. If a
// feasible assignment was seen in this round, with probability h_sp every
// satisfied hard clause above h_inc loses h_inc (smoothing); otherwise every
// falsified hard clause gains h_inc. Soft weights start at 1 while no
// feasible assignment is known and at the normalised w_init(c) = w(c) *
// s_avg / (average soft weight) afterwards; they change only while the
// current cost is no better than the best: with probability s_sp every
// satisfied soft clause above s_inc loses s_inc, otherwise, when no hard
// clause is falsified, every falsified soft clause below w_init(c) + delta
// gains s_inc. Normalising makes the soft weights of every weighted
// instance comparable with the hard increments, and the separate hard and
// soft conditions let the search first regain feasibility, then trade soft
// clauses.
//
// SPB (Zheng, Chen, Li and He, IJCAI 2024). The soft clauses together act
// as one constraint "cost below the best": all soft weights are 0 until a
// feasible assignment is known and then, at each local optimum whose cost
// is no better than the best, grow geometrically, w <- r (w + base(c)),
// base(c) proportional to the original weight. Falsified hard clauses gain
// h_inc; there is no smoothing. Integer weights in units of spbBaseUnit per
// average soft weight keep every score exact; the growth touches every soft
// clause, which suits instances of moderate soft count. When the soft
// weights near 2^46 every weight is halved (rescaleWeights), which keeps
// their ratios and the scores far from the int64 range.

#include <algorithm>

#include "localsearch/WeightingSolver.hpp"

void WeightingSolver::initialiseWeights() {
    const bool spb = settings.scheme == WeightingScheme::Spb;
    const int64_t hardStart = spb ? constants.spbBaseUnit : 1;
    for (uint32_t c = 0; c < numHardClauses; ++c) weight[c] = hardStart;
    softWeightsInitial = !spb && bestFeasible;
    for (uint32_t c = numHardClauses; c < numClauses(); ++c)
        weight[c] = spb ? 0 : (softWeightsInitial ? initialWeight[c] : 1);
}

void WeightingSolver::raiseSoftWeightsToInitial() {
    softWeightsInitial = true;
    for (uint32_t c = numHardClauses; c < numClauses(); ++c)
        if (weight[c] != initialWeight[c]) changeWeight(c, initialWeight[c] - weight[c]);
}

void WeightingSolver::updateWeights() {
    ++weightUpdates;
    const bool costNotBetter = bestFeasible && currentCost() >= bestCostValue;
    if (settings.scheme == WeightingScheme::Spb) {
        const int64_t hardStep = constants.hardIncrement * constants.spbBaseUnit;
        for (const uint32_t c : falsifiedHard.items()) changeWeight(c, hardStep);
        if (!costNotBetter) return;
        // w <- r (w + base) in fixed point: r - 1 = spbGrowthFraction / 2^24,
        // rounded to nearest; the sums stay below 2^47 and the products
        // below 2^62.
        int64_t largest = 0;
        checkWork += (numClauses() - numHardClauses) / 32;
        for (uint32_t c = numHardClauses; c < numClauses(); ++c) {
            const int64_t sum = weight[c] + initialWeight[c];
            const int64_t grown = sum + ((sum * spbGrowthFraction + (int64_t{1} << 23)) >> 24);
            changeWeight(c, grown - weight[c]);
            largest = std::max(largest, grown);
        }
        if (largest > (int64_t{1} << 46)) rescaleWeights();
        return;
    }

    if (roundFeasible && random.chance(hardSmoothThreshold)) {
        checkWork += numHardClauses / 32;
        for (uint32_t c = 0; c < numHardClauses; ++c)
            if (trueCount[c] > 0 && weight[c] > constants.hardIncrement) changeWeight(c, -constants.hardIncrement);
    } else {
        for (const uint32_t c : falsifiedHard.items()) changeWeight(c, constants.hardIncrement);
    }
    if (!costNotBetter) return;
    if (random.chance(softSmoothThreshold)) {
        checkWork += (numClauses() - numHardClauses) / 32;
        for (uint32_t c = numHardClauses; c < numClauses(); ++c)
            if (trueCount[c] > 0 && weight[c] > constants.softIncrement) changeWeight(c, -constants.softIncrement);
    } else if (falsifiedHard.empty()) {
        for (const uint32_t c : falsifiedSoft.items())
            if (weight[c] < initialWeight[c] + constants.softCap) changeWeight(c, constants.softIncrement);
    }
}

void WeightingSolver::rescaleWeights() {
    for (uint32_t c = 0; c < numClauses(); ++c) {
        const int64_t halved = (weight[c] + 1) / 2;
        weight[c] = isHard(c) ? std::max<int64_t>(halved, 1) : halved;
    }
    rebuildScores();
}
