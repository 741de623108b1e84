#pragma once
// Small random instances for the tests of the SAT-based phases, with their
// cost recounted independently and the optimum by brute force.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "pipeline/InstanceBuilder.hpp"

inline constexpr uint64_t kTop = 1000000;
inline constexpr uint64_t kNone = UINT64_MAX;

// Hard clauses of 2 or 3 literals, soft clauses of 1 to 3 (units on their
// own variables and longer ones mixed, duplicates allowed).
inline MaxSatInstance randomInstance(std::mt19937& random, int variables, int hard, int soft, uint64_t maxWeight) {
    std::vector<ClauseSpec> clauses;
    // Every variable occurs, so that internal and original numbering agree.
    for (int v = 1; v <= variables; ++v) clauses.push_back({kTop, {v, -v}});
    auto literal = [&]() {
        const int v = 1 + static_cast<int>(random() % static_cast<unsigned>(variables));
        return random() % 2 ? v : -v;
    };
    for (int i = 0; i < hard; ++i) {
        ClauseSpec clause{kTop, {}};
        const int length = 2 + static_cast<int>(random() % 2);
        for (int k = 0; k < length; ++k) clause.literals.push_back(literal());
        clauses.push_back(clause);
    }
    for (int i = 0; i < soft; ++i) {
        ClauseSpec clause{1 + random() % maxWeight, {}};
        const int length = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < length; ++k) clause.literals.push_back(literal());
        clauses.push_back(clause);
    }
    return buildInstance(variables, kTop, clauses);
}

// Soft weight falsified, or kNone when a hard clause is falsified.
inline uint64_t recount(const MaxSatInstance& instance, const BitVector& assignment) {
    uint64_t cost = 0;
    for (const auto clause : instance.clauses) {
        bool satisfied = false;
        for (const ModelLiteral l : clause.literals)
            satisfied = satisfied || assignment[literalVariable(l)] == literalIsPositive(l);
        if (satisfied) continue;
        if (clause.weight == instance.topWeight) return kNone;
        cost += clause.weight;
    }
    return cost;
}

inline uint64_t bruteForceOptimum(const MaxSatInstance& instance) {
    const auto n = static_cast<size_t>(instance.nVars);
    uint64_t best = kNone;
    for (uint64_t bits = 0; bits < (uint64_t{1} << n); ++bits) {
        BitVector candidate(n);
        for (size_t v = 0; v < n; ++v) candidate.set(v, (bits >> v) & 1);
        best = std::min(best, recount(instance, candidate));
    }
    return best;
}

