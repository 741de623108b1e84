// The bounds of bounded variable elimination, and refutations found while
// preprocessing.

#include "SimpTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Glucose;
using namespace simptest;

namespace {

// Eliminates with every variable except x = 0 frozen, so that only x's
// elimination is at stake.
bool eliminatesOnlyCandidate(const ClauseList& formula, int variables, const SolverParameters& parameters) {
    SimpSolver simp(parameters);
    simp.silentRun = true;
    loadFormula(simp, variables, formula);
    for (int v = 1; v < variables; ++v) simp.setFrozen(v, true);
    EXPECT_TRUE(simp.eliminateVariables(false));
    expectConsistentBookkeeping(simp);
    if (simp.isEliminated(0)) {
        // The clauses with x are gone and the answer is unchanged.
        for (const auto& clause : liveClauses(simp))
            for (int l : clause) EXPECT_NE(variableOf(l), 0);
        EXPECT_EQ(simp.solveWithAssumptions(true, false), truthTrue);
        EXPECT_TRUE(modelSatisfies(simp, formula));
    }
    return simp.isEliminated(0);
}

struct GrowCase {
    int growLimit;
    bool eliminated;
};

class GrowLimit : public ::testing::TestWithParam<GrowCase> {};

// x occurs 3 times positively and 3 times negatively; the 9 resolvents are
// all non-tautological, so elimination needs 9 <= 6 + growLimit.
TEST_P(GrowLimit, BoundsTheNumberOfResolvents) {
    const ClauseList formula = {{0, 2}, {0, 4}, {0, 6}, {1, 8}, {1, 10}, {1, 12}};
    SolverParameters parameters;
    parameters.growLimit = GetParam().growLimit;
    EXPECT_EQ(eliminatesOnlyCandidate(formula, 7, parameters), GetParam().eliminated);
}

INSTANTIATE_TEST_SUITE_P(ThreeByThree, GrowLimit,
                         ::testing::Values(GrowCase{0, false}, GrowCase{2, false}, GrowCase{3, true}));

TEST(GrowLimit, TautologicalResolventsAreNotCounted) {
    // As above, but (¬x ∨ ¬a1 ∨ ¬a2) and (¬x ∨ ¬a3) make 3 of the 9
    // resolvents tautologies: 6 resolvents replace 6 clauses.
    const ClauseList formula = {{0, 2}, {0, 4}, {0, 6}, {1, 3, 5}, {1, 7}, {1, 8}};
    EXPECT_TRUE(eliminatesOnlyCandidate(formula, 5, SolverParameters{}));
}

struct LengthCase {
    int secondClauseLength;  // literals besides ¬x
    int resolventLengthLimit;
    bool eliminated;
};

class ResolventLengthLimit : public ::testing::TestWithParam<LengthCase> {};

// (x ∨ a1 … a10) and (¬x ∨ b1 … bk) have one resolvent of 10 + k literals.
TEST_P(ResolventLengthLimit, BlocksLongResolvents) {
    const LengthCase& config = GetParam();
    ClauseList formula(2);
    formula[0].push_back(0);
    for (int v = 1; v <= 10; ++v) formula[0].push_back(makeLiteral(v));
    formula[1].push_back(1);
    for (int v = 11; v <= 10 + config.secondClauseLength; ++v) formula[1].push_back(makeLiteral(v));
    SolverParameters parameters;
    parameters.resolventLengthLimit = config.resolventLengthLimit;
    EXPECT_EQ(eliminatesOnlyCandidate(formula, 11 + config.secondClauseLength, parameters), config.eliminated);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ResolventLengthLimit,
                         ::testing::Values(LengthCase{10, 20, true}, LengthCase{11, 20, false},
                                           LengthCase{11, -1, true}));

TEST(PureVariable, IsEliminatedWithAllItsClausesAndNoResolvents) {
    // x occurs only positively in three clauses; (a ∨ b) does not mention it.
    const ClauseList formula = {{0, 2, 4}, {0, 3}, {0, 5, 6}, {2, 4}};
    SimpSolver simp;
    simp.silentRun = true;
    loadFormula(simp, 4, formula);
    for (int v = 1; v < 4; ++v) simp.setFrozen(v, true);
    ASSERT_TRUE(simp.eliminateVariables(false));
    ASSERT_TRUE(simp.isEliminated(0));
    EXPECT_EQ(liveClauses(simp), (ClauseList{{2, 4}}));
    // Nothing is recorded for the absent negative side: only the unit
    // record giving x the value true.
    EXPECT_EQ(simp.eliminationRecord.size(), 2);
    EXPECT_EQ(simp.eliminationRecord[0], 0u);
    EXPECT_EQ(simp.eliminationRecord[1], 1u);
    EXPECT_EQ(simp.decisionFlags[0], 0);
}

TEST(EliminationRecord, StoresTheSmallerSideWithTheVariableFirst) {
    // x = variable 2 is positive in two clauses and negative in one; the
    // negative clause, stored sorted as (¬a ∨ ¬b ∨ ¬x), is recorded with ¬x
    // moved to the front, then comes the unit record (x, 1). Both
    // resolvents are tautologies.
    const ClauseList formula = {{4, 0}, {4, 2}, {5, 1, 3}};
    SimpSolver simp;
    simp.silentRun = true;
    loadFormula(simp, 3, formula);
    simp.setFrozen(0, true);
    simp.setFrozen(1, true);
    ASSERT_TRUE(simp.eliminateVariables(false));
    ASSERT_TRUE(simp.isEliminated(2));
    EXPECT_TRUE(liveClauses(simp).empty());
    const std::vector<uint32_t> record(simp.eliminationRecord.begin(), simp.eliminationRecord.end());
    EXPECT_EQ(record, (std::vector<uint32_t>{5u, 3u, 1u, 3u, 4u, 1u}));
}

struct RefutationCase {
    const char* name;
    bool eliminationEnabled;
};

class RefutedWhilePreprocessing : public ::testing::TestWithParam<RefutationCase> {};

// All four clauses over a and b: elimination derives the empty resolvent;
// without elimination (a ∨ b) strengthens (a ∨ ¬b) to the unit a, whose
// propagation conflicts.
TEST_P(RefutedWhilePreprocessing, LeavesTheSolverInconsistent) {
    const ClauseList formula = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
    SolverParameters parameters;
    parameters.eliminationEnabled = GetParam().eliminationEnabled;
    SimpSolver simp(parameters);
    simp.silentRun = true;
    loadFormula(simp, 2, formula);
    ASSERT_TRUE(simp.consistent);
    EXPECT_FALSE(simp.eliminateVariables(false));
    EXPECT_FALSE(simp.consistent);
    EXPECT_EQ(simp.solveWithAssumptions(true, false), truthFalse);
    EXPECT_TRUE(simp.failedAssumptions.empty());
    EXPECT_TRUE(simp.modelValues.empty());
    EXPECT_EQ(simp.solveWithAssumptions(true, false), truthFalse);
}

INSTANTIATE_TEST_SUITE_P(Paths, RefutedWhilePreprocessing,
                         ::testing::Values(RefutationCase{"byElimination", true},
                                           RefutationCase{"byStrengthening", false}),
                         [](const ::testing::TestParamInfo<RefutationCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
