// Core minimization keeps a core: on random instances, the core of a solve
// under every soft clause's unit, minimized under budgets from generous to
// a single conflict, is a subset of the first core and still refuted under
// an unlimited solve.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "instance/SatInstanceLoader.hpp"
#include "satsearch/BudgetedSolve.hpp"
#include "satsearch/CoreMinimization.hpp"
#include "satsearch/RandomInstances.hpp"
#include "satsearch/SoftLiterals.hpp"

namespace {

constexpr int64_t kNoDeadline = INT64_MAX / 2;

class CoreMinimizationTest : public ::testing::TestWithParam<CoreMinimizationBudget> {};

TEST_P(CoreMinimizationTest, TheMinimizedCoreIsStillACore) {
    const CoreMinimizationBudget budget = GetParam();
    std::mt19937 random(321 + static_cast<unsigned>(budget.reduceConflicts));
    int cores = 0;
    int shrunk = 0;
    for (int round = 0; round < 60; ++round) {
        const int variables = 6 + round % 10;
        const MaxSatInstance instance = randomInstance(random, variables, variables, 3 * variables, 1);
        SatInstanceLoader loader("", instance);
        std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
        const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
        std::vector<Glucose::Literal> all(soft.satisfied.begin(), soft.satisfied.end());
        if (solveWithinBudget(*solver, all, 0, kNoDeadline) != Glucose::truthFalse || !solver->consistent) continue;
        std::vector<Glucose::Literal> first;
        for (const Glucose::Literal f : solver->failedAssumptions) first.push_back(Glucose::negate(f));
        std::vector<Glucose::Literal> core = first;
        CoreMinimizer minimizer;
        uint64_t solves = 0;
        minimizer.minimize(*solver, core, budget, kNoDeadline, solves);
        ASSERT_TRUE(solver->consistent);
        ++cores;
        if (core.size() < first.size()) ++shrunk;
        for (const Glucose::Literal a : core)
            EXPECT_NE(std::find(first.begin(), first.end(), a), first.end()) << "a literal not in the first core";
        EXPECT_EQ(solveWithinBudget(*solver, core, 0, kNoDeadline), Glucose::truthFalse) << "no longer a core";
    }
    EXPECT_GT(cores, 10);
    if (budget.reduceSizeLimit > 0 && budget.reduceConflicts >= 100) {
        EXPECT_GT(shrunk, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Budgets, CoreMinimizationTest,
                         ::testing::Values(CoreMinimizationBudget{},
                                           CoreMinimizationBudget{3, 1, 256, 1},
                                           CoreMinimizationBudget{0, 0, 256, 100000},
                                           CoreMinimizationBudget{5, 100000, 0, 0}));

}  // namespace
