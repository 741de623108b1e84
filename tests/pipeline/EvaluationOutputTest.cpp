// The answer in the MaxSAT Evaluation form: the check that decides which
// assignment may be printed, the reported costs, the 0/1 v line and the
// status of each outcome.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pipeline/EvaluationOutput.hpp"
#include "run/ImprovementReport.hpp"
#include "run/RunState.hpp"
#include "tests/pipeline/InstanceBuilder.hpp"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

BitVector bits(const std::string& values) {
    BitVector result;
    for (const char value : values) result.push_back(value == '1');
    return result;
}

// Each test starts without any reported cost, in the evaluation form.
class EvaluationOutputTest : public testing::Test {
protected:
    EvaluationOutputTest() { reset(); }
    ~EvaluationOutputTest() override {
        reset();
        evaluationOutput.store(false);
    }
    static void reset() {
        costReported = false;
        lowestReportedCost = 0;
        answerAvailable.store(false);
        hardClausesRefuted = false;
        evaluationOutput.store(true);
    }

    // Hard (1 2), (-1 3); soft (-2) weight 1, (-3) weight 2.
    const MaxSatInstance instance = buildInstance(3, 10, {{10, {1, 2}}, {10, {-1, 3}}, {1, {-2}}, {2, {-3}}});
};

TEST_F(EvaluationOutputTest, ReportedCostsPrintOnlyWhenTheyImprove) {
    CaptureStdout();
    reportImprovedCost(5);
    reportImprovedCost(5);
    reportImprovedCost(7);
    reportImprovedCost(2);
    reportImprovedCost(0);
    EXPECT_EQ(GetCapturedStdout(), "o 5\no 2\no 0\n");
    EXPECT_TRUE(answerAvailable.load());
    EXPECT_EQ(lowestReportedCost, 0u);

    // Without the evaluation form nothing is printed or recorded.
    reset();
    evaluationOutput.store(false);
    CaptureStdout();
    reportImprovedCost(3);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_FALSE(costReported);
    EXPECT_FALSE(answerAvailable.load());
}

TEST_F(EvaluationOutputTest, TheCheckKeepsTheLastAssignmentThatPassed) {
    VerifiedAnswer answer;
    CaptureStdout();
    // 1 = true, 3 = true satisfies the hard clauses at cost 2: the first
    // answer, reported.
    EXPECT_TRUE(acceptAnswer(instance, bits("101"), answer, false));
    EXPECT_EQ(GetCapturedStdout(), "o 2\n");
    EXPECT_TRUE(answer.present);
    EXPECT_EQ(answer.cost, 2u);

    // A later stage reports cost 1 (2 true, 1 and 3 false), but what reaches
    // the final check is dearer than that: rejected, the earlier answer stays.
    reportImprovedCost(1);
    CaptureStdout();
    EXPECT_FALSE(acceptAnswer(instance, bits("111"), answer, true));
    const std::string mismatch = GetCapturedStdout();
    EXPECT_NE(mismatch.find("the final assignment costs 3, not the 1 of the last o line"), std::string::npos)
        << mismatch;
    EXPECT_EQ(answer.assignment, bits("101"));
    EXPECT_EQ(answer.cost, 2u);

    // Breaking a hard clause is rejected whatever it costs.
    CaptureStdout();
    EXPECT_FALSE(acceptAnswer(instance, bits("100"), answer, false));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(answer.cost, 2u);

    // The assignment of the last o line passes, without a new o line.
    CaptureStdout();
    EXPECT_TRUE(acceptAnswer(instance, bits("010"), answer, true));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(answer.assignment, bits("010"));
    EXPECT_EQ(answer.cost, 1u);
}

TEST_F(EvaluationOutputTest, ACheaperFinalAssignmentIsReportedBeforeItIsAccepted) {
    VerifiedAnswer answer;
    reportImprovedCost(2);
    CaptureStdout();
    EXPECT_TRUE(acceptAnswer(instance, bits("010"), answer, true));
    EXPECT_EQ(GetCapturedStdout(), "o 1\n");
    EXPECT_EQ(lowestReportedCost, 1u);
}

std::string binaryLine(const BitVector& assignment, size_t covered, size_t declared) {
    FILE* stream = std::tmpfile();
    writeBinarySolutionLine(assignment, covered, declared, stream);
    std::rewind(stream);
    std::string text;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;) text.append(block, n);
    std::fclose(stream);
    return text;
}

TEST(EvaluationSolutionLine, OneCharacterPerDeclaredVariable) {
    EXPECT_EQ(binaryLine(bits("101"), 3, 3), "v 101\n");
    // Declared variables beyond the assignment are false; entries beyond the
    // covered variables (the reader's label variables) are left out, also
    // where declared variables that no clause uses take their places.
    EXPECT_EQ(binaryLine(bits("11"), 2, 5), "v 11000\n");
    EXPECT_EQ(binaryLine(bits("10111"), 3, 3), "v 101\n");
    EXPECT_EQ(binaryLine(bits("1111"), 2, 4), "v 1100\n");
    EXPECT_EQ(binaryLine(BitVector(), 0, 0), "v \n");

    // Longer than the writer's block: every position still in its place.
    const size_t count = 200003;
    BitVector pattern(count);
    std::string expected = "v ";
    for (size_t i = 0; i < count; ++i) {
        const bool value = i % 3 == 0 || i % 7 == 0;
        pattern.set(i, value);
        expected += value ? '1' : '0';
    }
    expected += '\n';
    EXPECT_EQ(binaryLine(pattern, count, count), expected);
}

TEST(EvaluationStatus, EachOutcomeHasItsLineAndStatus) {
    VerifiedAnswer none;
    VerifiedAnswer free;
    free.present = true;
    VerifiedAnswer costly = free;
    costly.cost = 4;
    EXPECT_STREQ(statusLineOf(free, false), "s OPTIMUM FOUND");
    EXPECT_EQ(exitStatusOf(free, false), 30);
    EXPECT_STREQ(statusLineOf(costly, false), "s SATISFIABLE");
    EXPECT_EQ(exitStatusOf(costly, false), 10);
    EXPECT_STREQ(statusLineOf(none, true), "s UNSATISFIABLE");
    EXPECT_EQ(exitStatusOf(none, true), 20);
    EXPECT_STREQ(statusLineOf(none, false), "s UNKNOWN");
    EXPECT_EQ(exitStatusOf(none, false), 0);
}

TEST(EvaluationOutput, TheDeclaredCountLeavesOutTheLabels) {
    MaxSatInstance instance = buildInstance(6, 10, {{10, {1, 2}}});
    EXPECT_EQ(declaredVariableCount(instance), 6u);
    instance.originalToInternal.push_back(-1);
    instance.numAddedLabels = 1;
    EXPECT_EQ(declaredVariableCount(instance), 6u);
    EXPECT_EQ(coveredVariableCount(instance), 6u);
    // Declared variables beyond the highest one used have no entries.
    MaxSatInstance sparse = buildInstance(2, 10, {{10, {1, 2}}});
    sparse.numDeclaredVars = 9;
    EXPECT_EQ(coveredVariableCount(sparse), 2u);
    EXPECT_EQ(declaredVariableCount(sparse), 9u);
}

}  // namespace
