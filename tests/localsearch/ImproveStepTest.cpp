// Improvement steps on hand-built states whose every decision can be
// followed by hand: strict and permissive mode, rejection, follow-up free
// flips, and the three endings (higher kept and queued, level kept, lower
// undone exactly).

#include <gtest/gtest.h>

#include "Fixtures.hpp"

using namespace lstest;

namespace {

struct StateCopy {
    BitVector assignment;
    std::vector<int32_t> counts;
    uint64_t objective;
    BitVector parityBest;
    BitVector parityAccepted;
};

StateCopy copyState(const SrSolver& solver) {
    return {solver.currentAssignment, solver.trueCounts, solver.objective, solver.changedSinceBest,
            solver.changedSinceAccepted};
}

void expectSameState(const SrSolver& solver, const StateCopy& before) {
    EXPECT_EQ(solver.currentAssignment, before.assignment);
    EXPECT_EQ(solver.trueCounts, before.counts);
    EXPECT_EQ(solver.objective, before.objective);
    EXPECT_EQ(solver.changedSinceBest, before.parityBest);
    EXPECT_EQ(solver.changedSinceAccepted, before.parityAccepted);
}

// (x1) w1, (-x1 v x2) w10, (-x2 v x3) w3, (-x3) w5; all false: only the
// first clause is unsatisfied. Repairing it costs 10, x2 wins 10 back and
// costs 3, x3 wins 3 back and costs 5: the step cannot end higher.
MaxSatInstance chainInstance() {
    return makeInstance(3, 100, {{{1}, 1}, {{-1, 2}, 10}, {{-2, 3}, 3}, {{-3}, 5}});
}

}  // namespace

TEST(ImproveStep, StrictRejectionThenPermissiveThenUndo) {
    SrSolver solver(chainInstance(), quietParameters(), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(3)));
    const StateCopy before = copyState(solver);
    const uint64_t visits = solver.clauseVisits;

    solver.improveStep(0);

    // x1 (-9); x2 stays strict (+7); x3 (-2) undone and rejected; no candidate
    // with gain -2 switches to permissive; x3 stays (-2); no candidate in
    // permissive mode is a break; the step ends 4 lower and is undone.
    expectSameState(solver, before);
    EXPECT_EQ(solver.numBreaks, 1);
    EXPECT_EQ(solver.notImprovedSteps, 1);
    EXPECT_EQ(solver.improvedSteps, 0);
    EXPECT_EQ(solver.onlyImproveFlips, 0);  // counted for improving steps only
    EXPECT_EQ(solver.alsoWorseFlips, 0);
    EXPECT_TRUE(solver.rejectedInStep.empty());  // cleared by the switch
    // Every variable of the list of x1, x2, x3 has two entries: flips x1, x2,
    // x3, undo x3, x3 again, then three flips back.
    EXPECT_EQ(solver.clauseVisits, visits + 16);
    // The undone variables were flipped twice: listed, with even parity.
    EXPECT_EQ(solver.changedSinceBestSet.size(), 3u);
    expectCountsExact(solver);
    expectRecordsExact(solver);
}

TEST(ImproveStep, UndoneStepReportsItsFlipsWhenVeryVerbose) {
    SearchParameters parameters = quietParameters();
    parameters.veryVerbose = true;
    SrSolver solver(makeInstance(1, 100, {{{1}, 1}, {{-1}, 5}}), parameters, nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(1)));
    const StateCopy before = copyState(solver);

    testing::internal::CaptureStdout();
    solver.improveStep(0);
    const std::string output = testing::internal::GetCapturedStdout();

    expectSameState(solver, before);
    EXPECT_EQ(solver.numBreaks, 1);
    EXPECT_EQ(solver.assignmentBeforeStep, before.assignment);
    // Four log lines: the header, variable 0 differs, "flip back", variable 0.
    std::vector<std::string> messages;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        messages.push_back(line.substr(line.find(' ', 2) + 1));  // after "c HH:MM:SS "
        start = end + 1;
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"flipped lits:", "0", "flip back", "0"}));
}

TEST(ImproveStep, FollowUpFreeFlipMakesTheStepHigher) {
    // (x1) w1, (-x1 v x2) w10, (x2 v x3) w1, (-x3) w4; x3 true.
    SrSolver solver(makeInstance(3, 100, {{{1}, 1}, {{-1, 2}, 10}, {{2, 3}, 1}, {{-3}, 4}}), quietParameters(),
                    nullptr, nullptr);
    BitVector start(3);
    start.set(2, true);
    ASSERT_TRUE(solver.beginSearch(start));
    ASSERT_EQ(solver.objective, 11u);

    solver.improveStep(0);

    // x1 (-9), x2 (+10) makes (x2 v x3) doubly satisfied, x3 is then free
    // and satisfies (-x3) (+4): all clauses satisfied.
    EXPECT_EQ(solver.objective, solver.instance.totalWeight);
    EXPECT_EQ(solver.stepFlips, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(solver.improvedSteps, 1);
    EXPECT_EQ(solver.onlyImproveFlips, 1);
    EXPECT_EQ(solver.alsoWorseFlips, 0);
    EXPECT_EQ(solver.numBreaks, 0);
    // The broken (-x1 v x2) is queued although satisfied again; the initial
    // queue (clauses 0 and 3) is untouched because the test took nothing off.
    EXPECT_EQ(solver.unsatQueue.contents(), (std::vector<uint32_t>{0, 3, 1}));
    expectCountsExact(solver);
}

TEST(ImproveStep, EndingsWithoutPasses) {
    struct Case {
        const char* name;
        std::vector<TestClause> clauses;
        int32_t innerMaxIterations;
        bool stop;
        uint64_t objectiveAfter;
        bool flipped;
        int32_t improved;
        int32_t notImproved;
    };
    const Case cases[] = {
        // The first flip breaks nothing: higher at the first pass.
        {"breaks nothing", {{{1}, 1}, {{1, 2}, 2}}, 100, false, 3, true, 1, 0},
        // Level: a plateau move that stays.
        {"level", {{{1}, 2}, {{-1}, 2}}, 100, false, 2, true, 0, 1},
        // No passes: the single random flip is judged and undone.
        {"no passes", {{{1}, 1}, {{-1}, 5}}, 0, false, 5, false, 0, 1},
        // A stop request ends the step before its first pass.
        {"stop requested", {{{1}, 1}, {{-1}, 5}}, 100, true, 5, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchParameters parameters = quietParameters();
        parameters.innerMaxIterations = c.innerMaxIterations;
        SrSolver solver(makeInstance(2, 100, c.clauses), parameters, nullptr, nullptr);
        BitVector start(solver.numVars());
        if (solver.numVars() > 1) start.set(1, true);
        ASSERT_TRUE(solver.beginSearch(start));
        const std::vector<uint32_t> queued = solver.unsatQueue.contents();
        solver.stopRequested = c.stop;
        solver.improveStep(0);
        EXPECT_EQ(solver.objective, c.objectiveAfter);
        EXPECT_EQ(solver.currentAssignment[0], c.flipped);
        EXPECT_EQ(solver.improvedSteps, c.improved);
        EXPECT_EQ(solver.notImprovedSteps, c.notImproved);
        EXPECT_EQ(solver.numBreaks, 0);
        EXPECT_EQ(solver.unsatQueue.contents(), queued);  // nothing new queued
        expectCountsExact(solver);
        expectRecordsExact(solver);
    }
}
