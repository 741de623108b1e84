// Random small formulas against brute force and the plain solver: the
// preprocessing solver must give the same answer, and every model it
// returns, extended to the eliminated variables, must satisfy every clause
// of the original formula.

#include "SimpTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Glucose;
using namespace simptest;

namespace {

// One row of the table below: the shape of the random formulas and the two elimination bounds they
// are solved under.
struct RandomCase {
    const char* name;
    int variables;
    int clauses;
    int maxLength;
    // Extra clauses an elimination may leave behind: with 0, the resolvents may not outnumber the
    // clauses they replace.
    int growLimit;
    // Longest resolvent allowed, in literals; a longer one blocks the elimination, and -1 lifts
    // the bound.
    int resolventLengthLimit;
};

class Equisatisfiability : public ::testing::TestWithParam<RandomCase> {};

TEST_P(Equisatisfiability, SameAnswerAndExtendedModelsSatisfyTheOriginal) {
    const RandomCase& config = GetParam();
    // The fixed seed makes a failing round repeatable. Rows with equal clause counts share it:
    // "growing" and "shortResolvents" both use 12345 + 40 = 12385 and the same shape, so they
    // differ only in their elimination bounds.
    std::mt19937 random(12345u + static_cast<unsigned>(config.clauses));
    int satisfiable = 0, unsatisfiable = 0, eliminations = 0;
    for (int round = 0; round < 150; ++round) {
        const ClauseList formula = randomFormula(random, config.variables, config.clauses, config.maxLength);
        const bool expected = bruteForceSatisfiable(formula, config.variables);

        SolverParameters parameters;
        parameters.growLimit = config.growLimit;
        parameters.resolventLengthLimit = config.resolventLengthLimit;
        SimpSolver simp(parameters);
        simp.silentRun = true;
        loadFormula(simp, config.variables, formula);
        const TruthValue simpResult = simp.solveWithAssumptions(true, false);

        Solver plain;
        plain.silentRun = true;
        loadFormula(plain, config.variables, formula);
        const TruthValue plainResult = plain.solveWithAssumptions(true, false);

        // Brute force judges the preprocessing solver first, so a failure here points at that
        // solver, while one on the next line points at the plain solver.
        ASSERT_EQ(simpResult, expected ? truthTrue : truthFalse) << "round " << round;
        ASSERT_EQ(plainResult, simpResult) << "round " << round;
        if (expected) {
            ASSERT_TRUE(modelSatisfies(simp, formula)) << "round " << round;
            ++satisfiable;
        } else {
            ++unsatisfiable;
        }
        eliminations += eliminatedCount(simp);
        // A refutation can leave the solver inconsistent, and its bookkeeping is then not checked.
        if (simp.consistent) expectConsistentBookkeeping(simp);
    }
    // The table is chosen so that both answers and real eliminations occur.
    EXPECT_GT(satisfiable, 0);
    EXPECT_GT(unsatisfiable, 0);
    EXPECT_GT(eliminations, 0);
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    RandomFormulas, Equisatisfiability,
    ::testing::Values(RandomCase{"sparse", 10, 22, 3, 0, 20}, RandomCase{"dense", 10, 34, 3, 0, 20},
                      RandomCase{"longClauses", 12, 50, 5, 0, 20},
                      RandomCase{"growing", 12, 40, 4, 4, 20},
                      RandomCase{"shortResolvents", 12, 40, 4, 0, 3},
                      RandomCase{"binaries", 14, 18, 2, 0, 20},
                      RandomCase{"unlimited", 10, 30, 4, 1000, -1}),
    [](const ::testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

// Under assumptions the answer matches brute force restricted to the
// assumptions; the assumption variables survive the call's elimination and
// are unfrozen again afterwards.
TEST(EquisatisfiabilityUnderAssumptions, AnswersMatchAndAssumptionVariablesSurvive) {
    std::mt19937 random(777u);
    const int variables = 11;
    int satisfiable = 0, failed = 0;
    for (int round = 0; round < 200; ++round) {
        const ClauseList formula = randomFormula(random, variables, 28, 3);
        std::vector<int> assumptions;
        for (int k = 0; k < 2; ++k) {
            const int v = static_cast<int>(random() % variables);
            // A second draw of the same variable is dropped, so a round may run with one
            // assumption, but never with both x and ¬x.
            if (assumptions.empty() || variableOf(assumptions[0]) != v)
                assumptions.push_back(makeLiteral(v, random() % 2 == 1));
        }
        const bool expected = bruteForceSatisfiable(formula, variables, assumptions);

        SimpSolver simp;
        simp.silentRun = true;
        loadFormula(simp, variables, formula);
        simp.assumptionLiterals.clear();
        for (int a : assumptions) simp.assumptionLiterals.push(a);
        const TruthValue result = simp.solveWithAssumptions(true, false);
        // Here the formula is refuted on its own, whatever the assumptions. Such a round must
        // leave before the failedAssumptions check below, which expects a non-empty set, and it
        // counts neither as satisfiable nor as failed.
        if (!simp.consistent && result == truthFalse) {
            ASSERT_FALSE(bruteForceSatisfiable(formula, variables)) << "round " << round;
            continue;
        }
        ASSERT_EQ(result, expected ? truthTrue : truthFalse) << "round " << round;
        // The test freezes nothing itself, so a flag still set here would have been left by the
        // solve call, and would keep the variable from elimination in later calls.
        for (int a : assumptions) {
            EXPECT_FALSE(simp.isEliminated(variableOf(a))) << "round " << round;
            EXPECT_EQ(simp.frozenFlags[variableOf(a)], 0) << "round " << round;
        }
        if (expected) {
            ASSERT_TRUE(modelSatisfies(simp, formula)) << "round " << round;
            // Satisfying the formula is not enough: the model must also make each assumed literal
            // true, so for ¬x the variable x has to be false.
            for (int a : assumptions) EXPECT_EQ(literalValue(simp.modelValues[variableOf(a)], a), truthTrue);
            ++satisfiable;
        } else {
            EXPECT_FALSE(simp.failedAssumptions.empty()) << "round " << round;
            ++failed;
        }
    }
    // Guards against a vacuous pass: both outcomes under assumptions must have been reached at
    // least once.
    EXPECT_GT(satisfiable, 0);
    EXPECT_GT(failed, 0);
}

}  // namespace
