// The incremental totalizer: for every assignment of up to 7 inputs, output
// j is forced exactly when at least j inputs are true (assuming -o_j is
// satisfiable iff fewer are), whether the outputs were built at once or
// added one bound at a time, with the same clause count both ways; and the
// clauses never constrain the inputs.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sat/Solver.hpp"
#include "satsearch/Totalizer.hpp"

namespace {

struct Encoding {
    std::unique_ptr<Glucose::Solver> solver = std::make_unique<Glucose::Solver>();
    std::vector<Glucose::Literal> inputs;
    std::unique_ptr<Totalizer> totalizer;
    Encoding() { solver->silentRun = true; }
    uint64_t clauses = 0;
};

// `steps` lists the bounds the encoding is extended to, in order.
Encoding build(uint32_t inputCount, const std::vector<uint32_t>& steps) {
    Encoding e;
    for (uint32_t i = 0; i < inputCount; ++i) e.inputs.push_back(Glucose::makeLiteral(e.solver->createVariable()));
    e.totalizer = std::make_unique<Totalizer>(e.inputs);
    for (const uint32_t bound : steps) {
        e.clauses += e.totalizer->clausesToExtend(bound);
        e.totalizer->extendTo(bound, *e.solver);
    }
    return e;
}

void expectExactCounts(Encoding& e, uint32_t bound) {
    const auto n = static_cast<uint32_t>(e.inputs.size());
    ASSERT_EQ(e.totalizer->bound(), std::min(bound, n));
    EXPECT_EQ(e.totalizer->clausesToExtend(bound), 0u) << "nothing left to add at the same bound";
    for (uint32_t bits = 0; bits < (1u << n); ++bits) {
        const auto count = static_cast<uint32_t>(__builtin_popcount(bits));
        for (uint32_t j = 1; j <= e.totalizer->bound(); ++j) {
            std::vector<Glucose::Literal> assumptions;
            for (uint32_t i = 0; i < n; ++i) assumptions.push_back(e.inputs[i] ^ (((bits >> i) & 1) ? 0 : 1));
            assumptions.push_back(Glucose::negate(e.totalizer->output(j)));
            const Glucose::TruthValue answer = Glucose::solveWithAssumptionList(*e.solver, assumptions);
            EXPECT_EQ(answer == Glucose::truthTrue, count < j)
                << n << " inputs, bits " << bits << ", output " << j;
            // Outputs may always be true: the inputs stay free (a single
            // input is its own output).
            if (n == 1) continue;
            assumptions.back() = e.totalizer->output(j);
            EXPECT_EQ(Glucose::solveWithAssumptionList(*e.solver, assumptions), Glucose::truthTrue);
        }
    }
}

struct StepCase {
    uint32_t inputs;
    std::vector<uint32_t> steps;  // the last is the final bound
};

class TotalizerTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(TotalizerTest, OutputsAddedLaterCountAsIfBuiltAtOnce) {
    const StepCase c = GetParam();
    const uint32_t bound = c.steps.back();
    Encoding stepwise = build(c.inputs, c.steps);
    Encoding atOnce = build(c.inputs, {bound});
    EXPECT_EQ(stepwise.clauses, atOnce.clauses);
    EXPECT_EQ(stepwise.solver->numberOfVariables(), atOnce.solver->numberOfVariables());
    expectExactCounts(stepwise, bound);
    expectExactCounts(atOnce, bound);
}

INSTANTIATE_TEST_SUITE_P(Bounds, TotalizerTest,
                         ::testing::Values(StepCase{1, {1, 2}}, StepCase{2, {1, 2}}, StepCase{3, {2, 3}},
                                           StepCase{4, {1, 2, 3, 4}}, StepCase{5, {2, 4}},
                                           StepCase{6, {2, 3, 5, 6}}, StepCase{7, {2, 3, 4, 5, 6, 7}},
                                           StepCase{7, {3, 9}}));

}  // namespace
