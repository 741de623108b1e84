// The step of the weighting search.
//
// With decreasing variables: with probability rdprob a random one,
// otherwise the best of t sampled at random (all of them when there are at
// most t): best from multiple selections (BMS, Cai, IJCAI 2015), which costs
// t reads instead of a scan. Ties go to the variable flipped longest ago.
// At a local optimum the weights are updated first; then a random falsified
// hard clause is taken if there is one, else a random falsified soft
// clause, and in it a random variable with probability rwprob, else its
// best-scoring one (same tie rule). There is no tabu list: the weights do
// the diversification.

#include <cassert>

#include "localsearch/WeightingSolver.hpp"

uint32_t WeightingSolver::pickDecreasing() {
    const auto count = static_cast<uint32_t>(decreasing.size());
    assert(count > 0);
    const auto samples = static_cast<uint32_t>(constants.sampleCount);
    if (count <= samples) {
        uint32_t best = decreasing[0];
        for (uint32_t i = 1; i < count; ++i)
            if (better(decreasing[i], best)) best = decreasing[i];
        return best;
    }
    uint32_t best = decreasing[random.below(count)];
    for (uint32_t i = 1; i < samples; ++i) {
        const uint32_t candidate = decreasing[random.below(count)];
        if (better(candidate, best)) best = candidate;
    }
    return best;
}

uint32_t WeightingSolver::pickInClause(uint32_t c) {
    const ModelLiteral* const begin = literalsBegin(c);
    const auto length = static_cast<uint32_t>(literalsEnd(c) - begin);
    assert(length > 0);
    if (random.chance(randomWalkThreshold)) return literalVariable(begin[random.below(length)]);
    uint32_t best = literalVariable(begin[0]);
    for (uint32_t i = 1; i < length; ++i) {
        const uint32_t candidate = literalVariable(begin[i]);
        if (better(candidate, best)) best = candidate;
    }
    return best;
}

bool WeightingSolver::step() {
    uint32_t x;
    if (!decreasing.empty()) {
        x = random.chance(randomDecreasingThreshold) ? decreasing[random.below(static_cast<uint32_t>(decreasing.size()))]
                                                     : pickDecreasing();
    } else {
        updateWeights();
        uint32_t c;
        if (!falsifiedHard.empty()) c = falsifiedHard[random.below(static_cast<uint32_t>(falsifiedHard.size()))];
        else if (!falsifiedSoft.empty()) c = falsifiedSoft[random.below(static_cast<uint32_t>(falsifiedSoft.size()))];
        else return false;
        x = pickInClause(c);
    }
    flip(x);
    return true;
}
