#pragma once
// Small instances for the library's tests, their cost recomputed from the
// clauses, and their optimum by trying every assignment.

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"

struct TestClause {
    std::vector<int32_t> literals;
    uint64_t weight = 0;  // 0: hard
};

struct TestInstance {
    int32_t variables = 0;
    std::vector<TestClause> clauses;
};

// The cost of `model` (model[v - 1] for variable v), or nothing when it
// falsifies a hard clause.
std::optional<uint64_t> costOf(const TestInstance& instance, const std::vector<bool>& model);

// The optimum over every assignment, or nothing when no assignment
// satisfies the hard clauses. For up to about 16 variables.
std::optional<uint64_t> bruteForceOptimum(const TestInstance& instance);

TestInstance randomInstance(std::mt19937& random, int32_t variables, int hardClauses, int softClauses,
                            uint64_t maxWeight);

void addTo(anymaxsat::Solver& solver, const TestInstance& instance);
