// Backward subsumption, strengthening by self-subsuming resolution and the
// level-0 units used through the helper clause. Elimination is switched off
// so that only these steps change the clauses.

#include "SimpTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Glucose;
using namespace simptest;

namespace {

ClauseList subsumeOnly(const ClauseList& formula, int variables, int subsumeSizeLimit = 1000) {
    SolverParameters parameters;
    parameters.eliminationEnabled = false;
    parameters.subsumeSizeLimit = subsumeSizeLimit;
    SimpSolver simp(parameters);
    simp.silentRun = true;
    loadFormula(simp, variables, formula);
    EXPECT_TRUE(simp.eliminateVariables(false));
    EXPECT_EQ(eliminatedCount(simp), 0);
    expectConsistentBookkeeping(simp);
    return liveClauses(simp);
}

struct SubsumeCase {
    const char* name;
    ClauseList formula;
    int variables;
    ClauseList expected;  // live clauses afterwards, sorted
};

class BackwardSubsumption : public ::testing::TestWithParam<SubsumeCase> {};

TEST_P(BackwardSubsumption, LeavesTheExpectedClauses) {
    const SubsumeCase& config = GetParam();
    EXPECT_EQ(subsumeOnly(config.formula, config.variables), config.expected);
}

// Literals: a = 0/1, b = 2/3, c = 4/5, d = 6/7 (positive/negative).
INSTANTIATE_TEST_SUITE_P(
    Cases, BackwardSubsumption,
    ::testing::Values(
        // (a ∨ b) subsumes (a ∨ b ∨ c), inserted before or after it.
        SubsumeCase{"subsumedLater", {{0, 2}, {0, 2, 4}, {4, 6}}, 4, {{0, 2}, {4, 6}}},
        SubsumeCase{"subsumedEarlier", {{0, 2, 4}, {4, 6}, {0, 2}}, 4, {{0, 2}, {4, 6}}},
        // A duplicate clause is removed once.
        SubsumeCase{"duplicate", {{0, 2, 4}, {0, 2, 4}}, 3, {{0, 2, 4}}},
        // (a ∨ b) and (¬a ∨ b ∨ c): resolving on a gives (b ∨ c), which
        // replaces the second clause.
        SubsumeCase{"strengthened", {{0, 2}, {1, 2, 4}}, 3, {{0, 2}, {2, 4}}},
        // Two literals of opposite sign: neither subsumes nor strengthens.
        SubsumeCase{"twoFlips", {{0, 2}, {1, 3, 4}}, 3, {{0, 2}, {1, 3, 4}}},
        // A level-0 unit a, added after the clauses, removes the clauses
        // with a and drops ¬a from the others.
        SubsumeCase{"unitThroughHelper", {{0, 2, 4}, {1, 2, 6}, {4, 6}, {0}}, 4, {{2, 6}, {4, 6}}},
        SubsumeCase{"unitShortensSeveral", {{1, 2, 4}, {1, 4, 6}, {1, 2, 6, 8}, {0}}, 5, {{2, 4}, {2, 6, 8}, {4, 6}}},
        // Strengthening down to a unit propagates: (a ∨ b), (a ∨ ¬b) give a,
        // which satisfies both and shortens (¬a ∨ c ∨ d).
        SubsumeCase{"strengthenedToUnit", {{0, 2}, {0, 3}, {1, 4, 6}}, 4, {{4, 6}}}),
    [](const ::testing::TestParamInfo<SubsumeCase>& info) { return std::string(info.param.name); });

struct SizeCase {
    int candidateLength;
    int subsumeSizeLimit;
    bool removed;
};

class SubsumeSizeLimit : public ::testing::TestWithParam<SizeCase> {};

// (a ∨ b) against one long clause containing a and b.
TEST_P(SubsumeSizeLimit, LongCandidatesAreNotChecked) {
    const SizeCase& config = GetParam();
    ClauseList formula = {{0, 2}, {}};
    for (int v = 0; v < config.candidateLength; ++v) formula[1].push_back(makeLiteral(v));
    const ClauseList live = subsumeOnly(formula, config.candidateLength, config.subsumeSizeLimit);
    EXPECT_EQ(live.size(), config.removed ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Limits, SubsumeSizeLimit,
                         ::testing::Values(SizeCase{999, 1000, true}, SizeCase{1000, 1000, false},
                                           SizeCase{1000, -1, true}, SizeCase{5, 5, false},
                                           SizeCase{5, 6, true}));

}  // namespace
