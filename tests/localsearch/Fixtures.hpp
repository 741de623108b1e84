#pragma once
// Small instances and state checks for the local search tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "instance/MaxSatInstance.hpp"
#include "localsearch/SrSolver.hpp"

namespace lstest {

struct TestClause {
    std::vector<int> literals;  // 1-based signed original variable numbers
    uint64_t weight;            // == top for a hard clause
};

// Builds an instance the way the reader does: declared variable count,
// initLiterals, then addClause with original 0-based indices. Every declared
// variable must occur, so that internal and original numbering have the same
// count; fixedValues are all free.
inline MaxSatInstance makeInstance(int32_t numVars, uint64_t top, const std::vector<TestClause>& clauses) {
    MaxSatInstance instance;
    instance.topWeight = top;
    instance.setNumVars(numVars);
    instance.nClauses = static_cast<int32_t>(clauses.size());
    instance.initLiterals();
    uint64_t softSum = 0;
    uint64_t firstSoftWeight = 0;
    bool weighted = false;
    for (const TestClause& given : clauses) {
        WeightedClause clause;
        clause.weight = given.weight;
        for (const int literal : given.literals)
            clause.literals.push_back(makeModelLiteral(static_cast<uint32_t>(std::abs(literal) - 1), literal > 0));
        instance.addClause(clause);
        instance.totalWeight += given.weight;
        if (given.weight == top) {
            ++instance.numHardClauses;
        } else {
            if (instance.numSoftClauses == 0) firstSoftWeight = given.weight;
            else if (given.weight != firstSoftWeight) weighted = true;
            ++instance.numSoftClauses;
            softSum += given.weight;
        }
    }
    instance.isWeighted = weighted;
    instance.avgSoftWeight = instance.numSoftClauses == 0 ? 1.0 : static_cast<double>(softSum / instance.numSoftClauses);
    instance.nVars = instance.numInternalVars;
    instance.fixedValues.assign(static_cast<size_t>(instance.nVars), 0);
    return instance;
}

// Random weighted partial instance over every one of numVars variables:
// clauses of 1 to maxLength literals (duplicates and complementary pairs
// allowed), about a third hard (weight top).
inline MaxSatInstance randomInstance(uint32_t seed, int32_t numVars, int32_t numClauses, int maxLength,
                                     uint64_t top = 1000) {
    std::mt19937 random(seed);
    std::vector<TestClause> clauses;
    for (int v = 1; v <= numVars; ++v) clauses.push_back({{random() % 2 ? v : -v, (v % numVars) + 1}, 1 + random() % 20});
    while (static_cast<int32_t>(clauses.size()) < numClauses) {
        TestClause drawn;
        const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(maxLength));
        for (int i = 0; i < length; ++i) {
            const int v = 1 + static_cast<int>(random() % static_cast<unsigned>(numVars));
            drawn.literals.push_back(random() % 2 ? v : -v);
        }
        drawn.weight = random() % 3 == 0 ? top : 1 + random() % 50;
        clauses.push_back(drawn);
    }
    return makeInstance(numVars, top, clauses);
}

// The hard weight of many old-format files, 2^63 - 1: the weights of two hard
// clauses already sum beyond 64 bits.
constexpr uint64_t kWideTop = 9223372036854775807u;

inline BitVector randomAssignment(uint32_t seed, size_t numVars) {
    std::mt19937 random(seed);
    BitVector assignment(numVars);
    for (size_t v = 0; v < numVars; ++v) assignment.set(v, random() % 2);
    return assignment;
}

inline bool clauseSatisfied(const ClauseView& clause, const BitVector& assignment) {
    for (const ModelLiteral literal : clause.literals)
        if (literalIsPositive(literal) == assignment[literalVariable(literal)]) return true;
    return false;
}

// Summed without wrapping, like the search's objective.
inline WideWeight satisfiedWeight(const MaxSatInstance& instance, const BitVector& assignment) {
    WideWeight sum = 0;
    for (const ClauseView clause : instance.clauses)
        if (clauseSatisfied(clause, assignment)) sum += clause.weight;
    return sum;
}

inline BitVector withParityInverted(const BitVector& assignment, const BitVector& parity) {
    BitVector result = assignment;
    for (size_t v = 0; v < result.size(); ++v)
        if (parity[v]) result.flip(v);
    return result;
}

// Recomputes the counts and the objective from the clauses and checks the
// incremental state against them, and that every set parity bit is listed in
// its set.
inline void expectCountsExact(const SrSolver& solver) {
    const MaxSatInstance& instance = solver.instance;
    ASSERT_EQ(solver.trueCounts.size(), instance.clauses.size());
    WideWeight objective = 0;
    for (size_t k = 0; k < instance.clauses.size(); ++k) {
        int32_t count = 0;
        for (const ModelLiteral literal : instance.clauses[k].literals)
            count += literalIsPositive(literal) == solver.currentAssignment[literalVariable(literal)];
        ASSERT_EQ(solver.trueCounts[k], count) << "clause " << k;
        if (count > 0) objective += instance.clauses[k].weight;
    }
    EXPECT_EQ(solver.objective, objective);
    for (uint32_t v = 0; v < solver.numVars(); ++v) {
        if (solver.changedSinceBest[v]) {
            EXPECT_TRUE(solver.changedSinceBestSet.contains(v)) << v;
        }
        if (solver.changedSinceAccepted[v]) {
            EXPECT_TRUE(solver.changedSinceAcceptedSet.contains(v)) << v;
        }
    }
}

// Invariant 2 (every unsatisfied clause with literals is recorded) and
// invariant 3 (the queue and its marks agree, no clause twice).
inline void expectRecordsExact(const SrSolver& solver) {
    for (uint32_t k = 0; k < solver.numClauses(); ++k)
        if (solver.trueCounts[k] == 0 && !solver.instance.clauses[k].literals.empty()) {
            EXPECT_TRUE(solver.unsatCandidates.contains(k)) << "clause " << k;
        }
    std::vector<bool> seen(solver.numClauses(), false);
    for (const uint32_t k : solver.unsatQueue.contents()) {
        EXPECT_FALSE(seen[k]) << "clause " << k << " queued twice";
        seen[k] = true;
        EXPECT_TRUE(solver.inUnsatQueue[k]);
    }
    for (uint32_t k = 0; k < solver.numClauses(); ++k) EXPECT_EQ(solver.inUnsatQueue[k], seen[k]) << k;
}

inline SearchParameters quietParameters(int32_t seed = 0) {
    SearchParameters parameters;
    parameters.seed = seed;
    return parameters;
}

}  // namespace lstest
