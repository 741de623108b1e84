// Core minimization keeps a core: on random instances, the core of a solve
// under every soft clause's unit, minimized under budgets from generous to
// a single conflict, is a subset of the first core and still refuted under
// an unlimited solve. Each instance is tried a second time with a fixed
// assumption (a variable true) in every solve: the minimized core is then a
// core under it and never contains it.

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
    int fixedCores = 0;
    MaxSatInstance instance;
    for (int run = 0; run < 120; ++run) {
        const int round = run / 2;
        const bool withFixed = run % 2 == 1;
        const int variables = 6 + round % 10;
        if (!withFixed) instance = randomInstance(random, variables, variables, 3 * variables, 1);
        SatInstanceLoader loader("", instance);
        std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
        const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
        std::vector<Glucose::Literal> fixed;
        if (withFixed) fixed.push_back(Glucose::makeLiteral(soft.solverVariableOf[0]));
        // The fixed assumptions first, then the entries.
        const auto under = [&](const std::vector<Glucose::Literal>& literals) {
            std::vector<Glucose::Literal> assumed = fixed;
            assumed.insert(assumed.end(), literals.begin(), literals.end());
            return solveWithinBudget(*solver, assumed, 0, kNoDeadline);
        };
        std::vector<Glucose::Literal> all(soft.satisfied.begin(), soft.satisfied.end());
        std::erase_if(all, [&](Glucose::Literal a) { return !fixed.empty() && Glucose::variableOf(a) == Glucose::variableOf(fixed[0]); });
        if (under(all) != Glucose::truthFalse || !solver->consistent) continue;
        std::vector<Glucose::Literal> first;
        for (const Glucose::Literal f : solver->failedAssumptions)
            if (fixed.empty() || Glucose::negate(f) != fixed[0]) first.push_back(Glucose::negate(f));
        if (first.empty()) continue;  // the fixed assumption alone fails
        std::vector<Glucose::Literal> core = first;
        CoreMinimizer minimizer;
        uint64_t solves = 0;
        minimizer.minimize(*solver, core, budget, kNoDeadline, solves, fixed);
        ASSERT_TRUE(solver->consistent);
        ++(withFixed ? fixedCores : cores);
        if (!withFixed && core.size() < first.size()) ++shrunk;
        for (const Glucose::Literal a : core)
            EXPECT_NE(std::find(first.begin(), first.end(), a), first.end()) << "a literal not in the first core";
        EXPECT_EQ(under(core), Glucose::truthFalse) << "no longer a core";
    }
    EXPECT_GT(cores, 10);
    EXPECT_GT(fixedCores, 10);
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
