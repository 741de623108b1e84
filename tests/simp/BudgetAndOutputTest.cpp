// The time budget of elimination (one sixth of globalTimeLimit, checked
// once per pass), the stage deadline of the run, and the solver's own
// comment lines.

#include "SimpTestSupport.hpp"
#include "run/RunClock.hpp"
#include "run/StageDeadline.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace Glucose;
using namespace simptest;

namespace {

const char* const interruptLine = "c interrupt glucose preproc due to timeout \n";
const char* const eliminatedLinePrefix = "c |  Eliminated clauses:     ";

int occurrencesOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// Restores the process-wide time limit after a test changes it.
struct TimeLimitGuard {
    int32_t saved = globalTimeLimit;
    ~TimeLimitGuard() { globalTimeLimit = saved; }
};

struct BudgetCase {
    const char* name;
    int32_t timeLimit;
    bool noTimeLimit;
    bool deadlinePassed;  // the stage deadline of the run has passed
    bool silentRun;
    bool interrupted;
    bool eliminatedLine;
};

class EliminationBudget : public ::testing::TestWithParam<BudgetCase> {};

// Chains of binary clauses: (x_i ∨ x_i+1) and (¬x_i ∨ ¬x_i+1) with a long
// clause, so that elimination has work and something is recorded.
ClauseList chainFormula(int variables) {
    ClauseList formula;
    for (int v = 0; v + 1 < variables; ++v) {
        formula.push_back({makeLiteral(v), makeLiteral(v + 1)});
        formula.push_back({makeLiteral(v, true), makeLiteral(v + 1, true)});
    }
    formula.push_back({makeLiteral(0), makeLiteral(2), makeLiteral(4, true)});
    return formula;
}

TEST_P(EliminationBudget, InterruptsOnceAndReportsTheRecord) {
    const BudgetCase& config = GetParam();
    TimeLimitGuard guard;
    globalTimeLimit = config.timeLimit;
    const int variables = 30;
    const ClauseList formula = chainFormula(variables);
    SimpSolver simp;
    simp.noTimeLimit = config.noTimeLimit;
    simp.silentRun = config.silentRun;
    loadFormula(simp, variables, formula);

    if (config.deadlinePassed) armStageDeadline(0);
    ::testing::internal::CaptureStdout();
    const bool consistent = simp.eliminateVariables(false);
    const std::string output = ::testing::internal::GetCapturedStdout();
    disarmStageDeadline();

    EXPECT_TRUE(consistent);
    EXPECT_EQ(occurrencesOf(output, interruptLine), config.interrupted ? 1 : 0) << output;
    EXPECT_EQ(occurrencesOf(output, eliminatedLinePrefix), config.eliminatedLine ? 1 : 0) << output;
    // The check comes before the first elimination, so an interrupted run
    // eliminates nothing and empties the candidates.
    if (config.interrupted) {
        EXPECT_EQ(eliminatedCount(simp), 0);
        EXPECT_TRUE(simp.eliminationCandidates.empty());
    } else {
        EXPECT_GT(eliminatedCount(simp), 0);
    }
    expectConsistentBookkeeping(simp);

    // Either way the clause set is still right.
    simp.silentRun = true;
    simp.noTimeLimit = true;
    ASSERT_EQ(simp.solveWithAssumptions(true, false), truthTrue);
    EXPECT_TRUE(modelSatisfies(simp, formula));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, EliminationBudget,
    ::testing::Values(
        // 5 / 6 = 0 whole seconds: the first check already stops.
        BudgetCase{"fiveSecondsInterrupts", 5, false, false, false, true, false},
        BudgetCase{"noTimeLimitRunsOn", 5, true, false, false, false, true},
        BudgetCase{"largeLimitRunsOn", 1000000, false, false, false, false, true},
        BudgetCase{"silentRunHidesTheRecordLine", 1000000, false, false, true, false, false},
        // The stage deadline stops elimination whatever noTimeLimit says.
        BudgetCase{"stageDeadlineInterrupts", 1000000, true, true, false, true, false}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(EliminatedClausesLine, ShowsTheRecordSizeInMegabytes) {
    TimeLimitGuard guard;
    globalTimeLimit = 1000000;
    SimpSolver simp;
    loadFormula(simp, 30, chainFormula(30));
    ::testing::internal::CaptureStdout();
    simp.eliminateVariables(false);
    const std::string output = ::testing::internal::GetCapturedStdout();
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "c |  Eliminated clauses:     %10.2f Mb                                                                |\n",
                  simp.eliminationRecord.size() * 4 / 1048576.0);
    EXPECT_EQ(output, expected);
}

}  // namespace
