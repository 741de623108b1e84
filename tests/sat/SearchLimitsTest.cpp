// The search loop's limits and its observable side effects: the restart
// limit, the wall-clock limit, the interrupt flag, inconsistent solvers, the comment line of a
// satisfiable answer, and clause-database reduction with arena compaction
// during a long search, and the stage deadline of the run.

#include "TestFormulas.hpp"
#include "run/RunClock.hpp"
#include "run/StageDeadline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace Glucose;

namespace {

// Restores the run's time limit after a test that changes it.
struct TimeLimitGuard {
    int32_t saved = globalTimeLimit;
    ~TimeLimitGuard() { globalTimeLimit = saved; }
};

void loadPigeonhole(Solver& solver, int32_t pigeons) {
    int32_t variables = 0;
    const satTest::Formula f = satTest::pigeonhole(pigeons, variables);
    satTest::load(solver, variables, f);
}

}  // namespace

TEST(SearchLimits, RestartLimitOneStopsAfterOneRound) {
    Solver solver;
    solver.silentRun = true;
    loadPigeonhole(solver, 8);
    solver.restartLimit = 1;
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.statisticsCounters[Statistic::restarts], 1u) << "exactly one round, ended by a restart";
    EXPECT_EQ(solver.decisionLevel(), 0);
    EXPECT_TRUE(solver.modelValues.empty());
    EXPECT_TRUE(solver.failedAssumptions.empty());
    EXPECT_TRUE(solver.consistent) << "a stop leaves the solver as it was";
    const uint64_t conflicts = solver.conflictCount;
    EXPECT_GT(conflicts, 0u);
    EXPECT_FALSE(solver.learntClauses.empty()) << "learnt clauses are kept";

    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.statisticsCounters[Statistic::restarts], 2u);
    EXPECT_GT(solver.conflictCount, conflicts) << "the next call continues the search";

    solver.restartLimit = 0;
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
}

TEST(SearchLimits, ExceededTimeLimitStopsBeforeTheFirstRound) {
    TimeLimitGuard guard;
    Solver solver;
    solver.silentRun = true;
    loadPigeonhole(solver, 5);
    globalTimeLimit = 0;
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.decisionCount, 0u);
    EXPECT_EQ(solver.conflictCount, 0u);
    EXPECT_TRUE(solver.consistent);

    solver.noTimeLimit = true;
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse) << "noTimeLimit skips the check";
}

TEST(SearchLimits, InterruptFlagStopsTheSearchWhateverTheOtherLimits) {
    Solver solver;
    solver.silentRun = true;
    solver.noTimeLimit = true;
    loadPigeonhole(solver, 12);  // far beyond what a test could wait for
    std::atomic<bool> stop{true};
    solver.interruptFlag = &stop;
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.conflictCount, 0u) << "a raised flag stops before the first round";

    // Raised while the search runs (by another thread here, by a signal
    // handler in a run): the solve call returns soon after, at level 0.
    stop.store(false);
    std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.store(true);
    });
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    raiser.join();
    EXPECT_GT(solver.conflictCount, 0u);
    EXPECT_EQ(solver.decisionLevel(), 0);
    EXPECT_TRUE(solver.consistent);
    EXPECT_TRUE(solver.modelValues.empty());

    // Without a flag nothing changes: the pigeonhole of 5 is refuted.
    Solver plain;
    plain.silentRun = true;
    loadPigeonhole(plain, 5);
    EXPECT_EQ(plain.solveWithAssumptions(true, false), truthFalse);
}

// The budget of one call: each limit ends the call with answer undefined at
// the solver's level 0, keeps what it learnt, and the next call with the
// limit off finishes the proof.
TEST(SearchLimits, CallBudgetsStopTheCallAndLeaveTheSolverUsable) {
    Solver solver;
    solver.silentRun = true;
    loadPigeonhole(solver, 8);

    solver.conflictLimit = 50;
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.conflictCount, 50u) << "the call stops at its 50th conflict";
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.conflictCount, 100u) << "the limit counts the conflicts of each call";
    solver.conflictLimit = 0;

    std::atomic<bool> interrupt{true};
    solver.interruptFlag = &interrupt;
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.conflictCount, 100u) << "a set flag stops the call before its first round";
    solver.interruptFlag = nullptr;

    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    solver.deadlineMilliseconds = 1;  // passed: the run clock started with the process
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.conflictCount, 100u);
    solver.deadlineMilliseconds = 0;

    EXPECT_EQ(solver.decisionLevel(), 0);
    EXPECT_TRUE(solver.consistent);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
}

TEST(SearchLimits, InconsistentSolverAnswersAtOnce) {
    Solver solver;
    solver.createVariable(true, true);
    auto empty = satTest::literals({});
    EXPECT_FALSE(solver.insertClause(empty));
    solver.assumptionLiterals.push(makeLiteral(0));
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
    EXPECT_EQ(solver.decisionCount, 0u);
    EXPECT_TRUE(solver.failedAssumptions.empty());
}

TEST(SearchLimits, SatisfiableAnswerPrintsLastRestartLine) {
    for (bool silent : {false, true}) {
        Solver solver;
        solver.silentRun = silent;
        for (int i = 0; i < 3; ++i) solver.createVariable(true, true);
        auto clause = satTest::literals({makeLiteral(0, true), makeLiteral(1)});
        ASSERT_TRUE(solver.insertClause(clause));
        testing::internal::CaptureStdout();
        const TruthValue result = solver.solveWithAssumptions(true, false);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, truthTrue);
        EXPECT_EQ(solver.modelValues.size(), 3);
        // No conflicts; every variable was decided, one level each.
        EXPECT_EQ(out, silent ? "" : "c last restart ## conflicts  :  0 3 \n");
    }
}

TEST(SearchLimits, ReductionAndCompactionDuringSearch) {
    Solver solver;
    solver.silentRun = true;
    loadPigeonhole(solver, 8);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
    EXPECT_GT(solver.statisticsCounters[Statistic::reductions], 0u);
    EXPECT_GT(solver.statisticsCounters[Statistic::discardedLearnts], 0u);
    EXPECT_GT(solver.statisticsCounters[Statistic::compactions], 0u);
    EXPECT_GT(solver.reduceInterval, 2000) << "every reduction raises the interval";

    // A satisfiable random formula with a long search, checked clause by
    // clause after compactions happened.
    std::mt19937 rng(4242u);
    const int32_t variables = 170;
    const satTest::Formula f = satTest::randomFormula(rng, variables, 700);
    Solver random;
    random.silentRun = true;
    satTest::load(random, variables, f);
    const TruthValue result = random.solveWithAssumptions(true, false);
    ASSERT_EQ(result, truthTrue);
    for (const auto& clause : f) {
        bool satisfied = false;
        for (Literal l : clause)
            satisfied = satisfied || random.modelValues[variableOf(l)] == (isNegated(l) ? truthFalse : truthTrue);
        ASSERT_TRUE(satisfied);
    }
}

// The stage deadline of the run stops a solve call whatever noTimeLimit
// says: inside a round (searchRound returns at its next conflict or
// decision) and before the next round; the solver is left as after any
// other stop and goes on once the deadline is gone.
TEST(SearchLimits, TheStageDeadlineStopsARoundAndTheCall) {
    Solver solver;
    solver.silentRun = true;
    solver.noTimeLimit = true;
    loadPigeonhole(solver, 7);
    armStageDeadline(0);  // long past
    EXPECT_EQ(solver.searchRound(0), truthUndefined);
    EXPECT_EQ(solver.decisionCount, 0u);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthUndefined);
    EXPECT_EQ(solver.decisionCount, 0u);
    EXPECT_EQ(solver.decisionLevel(), 0);
    EXPECT_TRUE(solver.consistent);
    EXPECT_TRUE(solver.modelValues.empty());
    disarmStageDeadline();
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
}
