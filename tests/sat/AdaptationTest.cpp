// The one-time strategy adaptation at the 100000th conflict.

#include "TestFormulas.hpp"

#include <gtest/gtest.h>

using namespace Glucose;

TEST(Adaptation, RunsOnceAtTheHundredThousandthConflict) {
    // Pigeonhole with 11 pigeons needs far more than 100000 conflicts, each
    // of them cheap. One round per call lets the test stop right after the
    // adaptation.
    int32_t variables = 0;
    const satTest::Formula f = satTest::pigeonhole(11, variables);
    Solver solver;
    solver.silentRun = true;
    satTest::load(solver, variables, f);
    solver.restartLimit = 1;
    const std::string header = "c\nc Try to adapt solver strategies\nc \n";

    std::string out;
    TruthValue result = truthUndefined;
    while (solver.adaptationPending && result == truthUndefined) {
        testing::internal::CaptureStdout();
        result = solver.solveWithAssumptions(true, false);
        out = testing::internal::GetCapturedStdout();
        if (solver.adaptationPending) {
            ASSERT_EQ(out, "") << "nothing printed before the adaptation";
        }
    }
    ASSERT_EQ(result, truthUndefined) << "the adapting round ends like a restart";
    EXPECT_EQ(solver.conflictCount, 100000u) << "the 100000th conflict is not analysed further";
    EXPECT_EQ(solver.decisionLevel(), 0);
    ASSERT_EQ(out.rfind(header, 0), 0u) << out;

    // Which adjustments apply follows from the counters; each one that
    // applies prints its line and changes its members.
    const float decisionsPerConflict =
        static_cast<float>(solver.decisionCount) / static_cast<float>(solver.conflictCount);
    const uint64_t successive = solver.statisticsCounters[Statistic::conflictsBeforeFirstDecision];
    const bool lowDecisions = decisionsPerConflict <= 1.2f;
    const bool lowSuccessive = successive < 30000;
    EXPECT_EQ(out.find("c Adjusting for low decision levels.\n") != std::string::npos, lowDecisions);
    EXPECT_EQ(out.find("c Adjusting for low successive conflicts.\n") != std::string::npos, lowSuccessive);
    EXPECT_EQ(out.find("c Adjusting for high successive conflicts.\n") != std::string::npos,
              successive > 54400);
    ASSERT_TRUE(lowSuccessive) << "this formula has few conflicts before the first decision";
    EXPECT_TRUE(solver.useLubyRestarts);
    EXPECT_EQ(solver.lubyFactor, 100);
    EXPECT_DOUBLE_EQ(solver.activityDecay, 0.999);
    EXPECT_EQ(solver.conflictsSinceReset, 0u);
    EXPECT_EQ(solver.lbdTotal, 0.0f);
    EXPECT_FALSE(solver.lbdWindow.full());
    EXPECT_EQ(out.find("c Nothing extreme"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 2), "c\n") << out;
    if (lowDecisions) {
        EXPECT_TRUE(solver.chanseokMode);
        EXPECT_TRUE(solver.learntClauses.empty()) << "non-permanent clauses removed";
        EXPECT_NE(out.find("c Removing of non permanent clauses.\n"), std::string::npos);
    }

    // The solver goes on (now with Luby restarts) and never adapts again.
    testing::internal::CaptureStdout();
    solver.solveWithAssumptions(true, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_GT(solver.conflictCount, 100000u);
}
