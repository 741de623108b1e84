// The generalized totalizer against direct counting: for random weights and
// random input values, the solver with the encoding, the inputs fixed by
// assumptions and the bound assumptions must answer satisfiable exactly when
// the weighted sum of the true inputs is at most the bound, for the planned
// bound and for every tighter one.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sat/GeneralizedTotalizer.hpp"
#include "sat/Solver.hpp"

namespace {

using Glucose::Literal;
using Glucose::SolverVector;

struct TotalizerCase {
    int inputs;
    uint64_t maxWeight;  // weights drawn from 1..maxWeight (1: the plain totalizer)
    uint64_t bound;      // the planned bound
};

class GeneralizedTotalizerTest : public ::testing::TestWithParam<TotalizerCase> {};

TEST_P(GeneralizedTotalizerTest, BoundAssumptionsAdmitExactlyTheSumsWithinTheBound) {
    const TotalizerCase c = GetParam();
    std::mt19937_64 random(static_cast<uint64_t>(c.inputs) * 1000003 + c.maxWeight * 31 + c.bound);
    Glucose::Solver solver;
    solver.incrementalMode = 1;
    std::vector<Glucose::WeightedLiteral> inputs;
    for (int i = 0; i < c.inputs; ++i) {
        const Glucose::Variable v = solver.createVariable();
        // Mixed signs: the encoding must count the literal, not the variable.
        const Literal literal = Glucose::makeLiteral(v, i % 3 == 1);
        inputs.push_back({literal, 1 + random() % c.maxWeight});
    }
    Glucose::GeneralizedTotalizer totalizer;
    ASSERT_TRUE(totalizer.plan(inputs, c.bound, UINT64_MAX));
    totalizer.encode(solver);

    for (int trial = 0; trial < 24; ++trial) {
        // Densities from sparse to dense, so that sums fall on both sides.
        const double density = (trial % 6) / 5.0;
        std::bernoulli_distribution isTrue(density);
        SolverVector<Literal> fixing;
        uint64_t sum = 0;
        for (const Glucose::WeightedLiteral& input : inputs) {
            const bool value = isTrue(random);
            fixing.push(value ? input.literal : Glucose::negate(input.literal));
            if (value) sum += input.weight;
        }
        for (const uint64_t bound : {c.bound, c.bound / 2, uint64_t{0}}) {
            SolverVector<Literal> assumptions = fixing;
            totalizer.appendBoundAssumptions(bound, assumptions);
            const Glucose::TruthValue answer =
                Glucose::solveWithAssumptionList(solver, {assumptions.begin(), assumptions.end()});
            EXPECT_EQ(answer == Glucose::truthTrue, sum <= bound)
                << c.inputs << " inputs, sum " << sum << ", bound " << bound << ", trial " << trial;
            ASSERT_TRUE(solver.consistent);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndBounds, GeneralizedTotalizerTest,
                         ::testing::Values(TotalizerCase{1, 1, 0}, TotalizerCase{1, 5, 3},
                                           TotalizerCase{2, 1, 1}, TotalizerCase{7, 1, 3},
                                           TotalizerCase{16, 1, 15}, TotalizerCase{40, 1, 9},
                                           TotalizerCase{5, 9, 20}, TotalizerCase{12, 100, 250},
                                           TotalizerCase{30, 7, 40}, TotalizerCase{25, 1000, 3000},
                                           TotalizerCase{9, 3, 1000}));

TEST(GeneralizedTotalizerLimit, RefusesAnEncodingOverTheClauseLimitWithoutTouchingTheSolver) {
    std::vector<Glucose::WeightedLiteral> inputs;
    Glucose::Solver solver;
    for (int i = 0; i < 50; ++i) inputs.push_back({Glucose::makeLiteral(solver.createVariable()), 1});
    Glucose::GeneralizedTotalizer totalizer;
    EXPECT_FALSE(totalizer.plan(inputs, 40, 100));
    EXPECT_TRUE(totalizer.rootValues().empty());
    ASSERT_TRUE(totalizer.plan(inputs, 40, UINT64_MAX));
    EXPECT_GT(totalizer.clauseCount(), 100u);
    // Sums cap at bound + 1: the root reaches 1..41.
    ASSERT_EQ(totalizer.rootValues().size(), 41u);
    EXPECT_EQ(totalizer.rootValues().back(), 41u);
    EXPECT_EQ(solver.numberOfVariables(), 50);
    EXPECT_EQ(solver.numberOfProblemClauses(), 0);
}

TEST(GeneralizedTotalizerLimit, ZeroWeightsAreLeftOut) {
    Glucose::Solver solver;
    const Literal a = Glucose::makeLiteral(solver.createVariable());
    const Literal b = Glucose::makeLiteral(solver.createVariable());
    Glucose::GeneralizedTotalizer totalizer;
    const std::vector<Glucose::WeightedLiteral> inputs = {{a, 0}, {b, 4}};
    ASSERT_TRUE(totalizer.plan(inputs, 3, UINT64_MAX));
    totalizer.encode(solver);
    SolverVector<Literal> assumptions;
    assumptions.push(a);
    totalizer.appendBoundAssumptions(3, assumptions);
    const Glucose::TruthValue answer =
        Glucose::solveWithAssumptionList(solver, {assumptions.begin(), assumptions.end()});
    EXPECT_EQ(answer, Glucose::truthTrue);
    EXPECT_EQ(solver.modelValues[Glucose::variableOf(b)], Glucose::truthFalse);
}

}  // namespace
