// endIteration, markBest and restoreBest on hand-built states, and the
// progress line of a new best.

#include <gtest/gtest.h>

#include "Fixtures.hpp"

using namespace lstest;

namespace {

// Four soft units (x1)..(x4) with weights 1, 2, 4, 8 and one hard clause
// (x1 v x2 v x3 v x4 v -x1) that is always satisfied; the objective of an
// assignment is 100 + the weights of its true variables.
MaxSatInstance units() {
    return makeInstance(4, 100, {{{1}, 1}, {{2}, 2}, {{3}, 4}, {{4}, 8}, {{1, 2, 3, 4, -1}, 100}});
}

std::string captureEndIteration(SrSolver& solver) {
    testing::internal::CaptureStdout();
    solver.endIteration();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(Acceptance, NewBestRecordsAndPrintsProgress) {
    SrSolver solver(units(), quietParameters(), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(4)));
    EXPECT_EQ(solver.hardWeightSum, 100u);
    solver.flipVariable(3, true);  // +8
    solver.worseIterations = 7;
    solver.iteration = 5;
    const std::string line = captureEndIteration(solver);
    EXPECT_EQ(solver.bestObjective, 108u);
    EXPECT_EQ(solver.acceptedObjective, 108u);
    EXPECT_EQ(solver.bestUpdates, 1);
    EXPECT_EQ(solver.worseIterations, 0);
    EXPECT_EQ(solver.iterationsWithoutImprovement, 0);
    EXPECT_TRUE(solver.changedSinceBestSet.empty());
    EXPECT_TRUE(solver.changedSinceAcceptedSet.empty());
    EXPECT_FALSE(solver.changedSinceBest[3]);
    // Value is the satisfied soft weight (above the hard weight), gap the
    // falsified soft weight.
    EXPECT_NE(line.find(" new best (it=5 ~t=0) of value:8 gap=7\n"), std::string::npos) << line;
}

TEST(Acceptance, ProgressValueIsRawWhenNotAboveHardWeight) {
    // One hard clause falsified: the best (3) does not exceed hardWeightSum.
    SrSolver solver(makeInstance(2, 10, {{{1}, 10}, {{2}, 3}}), quietParameters(), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(2)));
    solver.flipVariable(1, true);
    const std::string line = captureEndIteration(solver);
    EXPECT_NE(line.find("new best (it=0 ~t=0) of value:3 gap=10\n"), std::string::npos) << line;
}

TEST(Acceptance, EqualAndAcceptedLevels) {
    SrSolver solver(units(), quietParameters(), nullptr, nullptr);
    BitVector start(4);
    start.set(2, true);  // 104
    ASSERT_TRUE(solver.beginSearch(start));
    solver.acceptedObjective = 101;
    solver.worseIterations = 3;

    // Back at the best after an even number of flips of x1: equal, taken as
    // the best silently.
    solver.flipVariable(0, true);
    solver.flipVariable(0, true);
    solver.iterationsWithoutImprovement = 40;
    EXPECT_EQ(captureEndIteration(solver), "");
    EXPECT_EQ(solver.bestObjective, 104u);
    EXPECT_EQ(solver.bestUpdates, 0);
    EXPECT_EQ(solver.iterationsWithoutImprovement, 0);
    EXPECT_TRUE(solver.changedSinceBestSet.empty());
    EXPECT_EQ(solver.acceptedObjective, 101u);  // stays
    EXPECT_EQ(solver.worseIterations, 3);
    EXPECT_FALSE(solver.changedSinceAcceptedSet.empty());

    // Below the best but not below the accepted level: accepted.
    solver.flipVariable(2, true);
    solver.flipVariable(1, true);  // 102
    solver.endIteration();
    EXPECT_EQ(solver.acceptedObjective, 102u);
    EXPECT_TRUE(solver.changedSinceAcceptedSet.empty());
    EXPECT_EQ(solver.changedSinceBestSet.size(), 2u);
    EXPECT_EQ(solver.bestObjective, 104u);
    EXPECT_EQ(solver.worseIterations, 3);
    EXPECT_EQ(solver.iterationsWithoutImprovement, 1);
    expectCountsExact(solver);
}

TEST(Acceptance, WorseResults) {
    struct Case {
        const char* name;
        int32_t maxStepsWorse;
        int32_t worseIterations;
        int32_t maxIterations;
        int32_t iteration;
        uint64_t objectiveAfter;  // best 108, accepted 106, current 100
        int32_t worseAfter;
    };
    const Case cases[] = {
        {"restore after too many worse iterations", 1000, 1001, 10, 0, 108, 0},
        {"no restore at the limit itself", 1000, 1000, 10, 0, 100, 1001},
        {"negative limit restores at once", -1, 0, 10, 9, 108, 0},
        {"accepted at the start of the run", 1000, 0, 10, 0, 100, 1},
        {"reverted late in the run", 1000, 0, 1, 1000, 106, 1},
        // No iteration limit: the work clock against the (huge) time limit.
        {"accepted by the work clock", 1000, 0, 2147483647, 500, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchParameters parameters = quietParameters();
        parameters.maxStepsWorse = c.maxStepsWorse;
        parameters.maxIterations = c.maxIterations;
        SrSolver solver(units(), parameters, nullptr, nullptr);
        BitVector start(4);
        start.set(3, true);
        ASSERT_TRUE(solver.beginSearch(start));  // best 108 at x4
        solver.flipVariable(3, true);
        solver.flipVariable(1, true);
        solver.flipVariable(2, true);
        solver.acceptedObjective = solver.objective;  // accepted 106 at x2 x3
        solver.clearTracking(solver.changedSinceAccepted, solver.changedSinceAcceptedSet);
        solver.flipVariable(1, true);
        solver.flipVariable(2, true);  // current 100: all false
        solver.worseIterations = c.worseIterations;
        solver.iteration = c.iteration;

        solver.endIteration();
        EXPECT_EQ(solver.objective, c.objectiveAfter);
        EXPECT_EQ(solver.worseIterations, c.worseAfter);
        EXPECT_EQ(solver.bestObjective, 108u);
        EXPECT_EQ(solver.acceptedObjective, c.objectiveAfter == 106 ? 106u : c.objectiveAfter);
        EXPECT_TRUE(solver.changedSinceAcceptedSet.empty());
        EXPECT_EQ(satisfiedWeight(solver.instance, withParityInverted(solver.currentAssignment, solver.changedSinceBest)),
                  108u);
        expectCountsExact(solver);
        expectRecordsExact(solver);
    }
}

TEST(Acceptance, RestoreBestFlipsOnlyOddParity) {
    SrSolver solver(units(), quietParameters(), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(4)));
    const BitVector best = solver.currentAssignment;
    // Nothing changed: nothing to flip.
    uint64_t visits = solver.clauseVisits;
    solver.restoreBest();
    EXPECT_EQ(solver.clauseVisits, visits);

    solver.flipVariable(0, true);
    solver.flipVariable(1, true);
    solver.flipVariable(0, true);  // x1 even, x2 odd
    visits = solver.clauseVisits;
    solver.restoreBest();
    EXPECT_EQ(solver.currentAssignment, best);
    EXPECT_EQ(solver.objective, solver.bestObjective);
    EXPECT_EQ(solver.clauseVisits, visits + 2);  // only x2 (two entries) flipped back
    EXPECT_TRUE(solver.changedSinceBestSet.empty());
    // The flips back also count against the accepted level.
    EXPECT_EQ(solver.changedSinceAcceptedSet.size(), 2u);
    EXPECT_FALSE(solver.changedSinceAccepted[1]);
    expectRecordsExact(solver);
}
