// Configuration 1: the local-search walk of the rephasing, probSAT (Balint
// and Schöning, "Choosing probability distributions for stochastic local
// search and the role of make versus break", SAT 2012) on the problem
// clauses under the level-0 assignment.
//
// The walk starts from the saved phases and flips, in a random falsified
// clause, a variable chosen with probability proportional to
// (1 + break)^-breakExponent, where break counts the clauses that the flip
// would falsify. Its best assignment (fewest falsified clauses) becomes the
// saved phases. Its effort, counted in occurrence visits, is walkEffort
// times the search propagations since the last walk (at least 1000000
// visits). On random instances near the threshold the walk is what finds
// the model, on structured ones it rarely gets close to one: so the effort
// grows fourfold after a walk that ended with at most walkPromisingFalsified
// falsified clauses and halves after any other (within walkEffortLimits). The working arrays are built anew at each walk (rare, and
// outside the conflict loop).

#include "sat/Solver.hpp"

#include <cmath>
#include <vector>

namespace Glucose {

void Solver::walkPhases() {
    assert(decisionLevel() == 0);
    const int32_t n = numberOfVariables();
    const uint64_t propagations = statisticsCounters[Statistic::propagations];
    const uint64_t budget = std::max<uint64_t>(
        1000000, static_cast<uint64_t>(modes.walkEffort * static_cast<double>(propagations - modes.propagationsAtWalk)));
    modes.propagationsAtWalk = propagations;

    // The clauses not satisfied at level 0, without their false literals.
    std::vector<uint32_t> clauseStart{0};
    std::vector<Literal> literals;
    for (const ClauseRef cr : clauseList) {
        const Clause& c = clauseArena[cr];
        if (c.mark() != 0) continue;
        const size_t begin = literals.size();
        bool satisfied = false;
        for (const Literal l : c) {
            if (isTrue(l)) {
                satisfied = true;
                break;
            }
            if (!isFalse(l)) literals.push_back(l);
        }
        if (satisfied || literals.size() == begin) {
            literals.resize(begin);
            continue;
        }
        clauseStart.push_back(static_cast<uint32_t>(literals.size()));
    }
    const auto clauseCount = static_cast<uint32_t>(clauseStart.size() - 1);
    if (clauseCount == 0) return;

    // Occurrences per literal, flat.
    std::vector<uint32_t> occurrenceStart(2 * static_cast<size_t>(n) + 1, 0);
    for (const Literal l : literals) ++occurrenceStart[static_cast<size_t>(l) + 1];
    for (size_t i = 1; i < occurrenceStart.size(); ++i) occurrenceStart[i] += occurrenceStart[i - 1];
    std::vector<uint32_t> occurrences(literals.size());
    {
        std::vector<uint32_t> fill(occurrenceStart.begin(), occurrenceStart.end() - 1);
        for (uint32_t c = 0; c < clauseCount; ++c)
            for (uint32_t k = clauseStart[c]; k < clauseStart[c + 1]; ++k) occurrences[fill[literals[k]]++] = c;
    }

    std::vector<uint8_t> value(n);  // 1 true
    for (Variable v = 0; v < n; ++v) value[v] = phasePreference[v] == 0 ? 1 : 0;
    const auto literalTrue = [&value](Literal l) { return value[variableOf(l)] != (isNegated(l) ? 1 : 0); };

    std::vector<uint32_t> trueCount(clauseCount, 0);
    std::vector<uint32_t> falsified;                 // clauses with no true literal
    std::vector<uint32_t> position(clauseCount, 0);  // index in falsified
    for (uint32_t c = 0; c < clauseCount; ++c) {
        for (uint32_t k = clauseStart[c]; k < clauseStart[c + 1]; ++k) trueCount[c] += literalTrue(literals[k]);
        if (trueCount[c] == 0) {
            position[c] = static_cast<uint32_t>(falsified.size());
            falsified.push_back(c);
        }
    }

    constexpr double breakExponent = 2.5;
    double weightOfBreak[16];
    for (int b = 0; b < 16; ++b) weightOfBreak[b] = std::pow(1.0 + b, -breakExponent);
    std::vector<double> weights;
    std::vector<uint8_t> best = value;
    size_t bestFalsified = falsified.size();
    uint64_t visits = 0;

    while (!falsified.empty() && visits < budget) {
        const uint32_t c = falsified[drawRandomIndex(seedState, static_cast<int32_t>(falsified.size()))];
        const uint32_t begin = clauseStart[c];
        const uint32_t end = clauseStart[c + 1];
        weights.clear();
        double total = 0.0;
        for (uint32_t k = begin; k < end; ++k) {
            // Flipping the variable of a false literal l falsifies the
            // clauses where -l is the only true literal.
            const Literal falseNow = negate(literals[k]);
            uint32_t breaks = 0;
            for (uint32_t o = occurrenceStart[falseNow]; o < occurrenceStart[falseNow + 1]; ++o)
                breaks += trueCount[occurrences[o]] == 1;
            visits += occurrenceStart[falseNow + 1] - occurrenceStart[falseNow] + 1;
            const double w = weightOfBreak[std::min<uint32_t>(breaks, 15)];
            weights.push_back(w);
            total += w;
        }
        double draw = drawRandom() * total;
        uint32_t chosen = begin;
        for (uint32_t k = begin; k < end; ++k) {
            draw -= weights[k - begin];
            chosen = k;
            if (draw <= 0.0) break;
        }
        const Literal made = literals[chosen];
        value[variableOf(made)] ^= 1;
        ++modes.walkFlips;
        for (uint32_t o = occurrenceStart[made]; o < occurrenceStart[made + 1]; ++o) {
            const uint32_t d = occurrences[o];
            if (trueCount[d]++ == 0) {
                const uint32_t last = falsified.back();
                falsified[position[d]] = last;
                position[last] = position[d];
                falsified.pop_back();
            }
        }
        const Literal broken = negate(made);
        for (uint32_t o = occurrenceStart[broken]; o < occurrenceStart[broken + 1]; ++o) {
            const uint32_t d = occurrences[o];
            if (--trueCount[d] == 0) {
                position[d] = static_cast<uint32_t>(falsified.size());
                falsified.push_back(d);
            }
        }
        visits += occurrenceStart[made + 1] - occurrenceStart[made] + occurrenceStart[broken + 1] -
                  occurrenceStart[broken];
        if (falsified.size() < bestFalsified) {
            bestFalsified = falsified.size();
            best = value;
            visits += static_cast<uint64_t>(n) / 8;
        }
    }

    for (Variable v = 0; v < n; ++v) {
        if (assignment[v] == truthUndefined) phasePreference[v] = best[v] != 0 ? 0 : 1;
    }
    // A walk that came close to a model earns its successor more effort;
    // one that stayed far away (structured instances) less.
    if (bestFalsified <= modes.walkPromisingFalsified)
        modes.walkEffort = std::min(modes.walkEffortLimits[1], 4.0 * modes.walkEffort);
    else
        modes.walkEffort = std::max(modes.walkEffortLimits[0], 0.5 * modes.walkEffort);
}

}  // namespace Glucose
