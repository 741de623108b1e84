// The search in rounds: a stall limit ends runIterations, and resumeFrom
// moves the search to a better assignment with exact counts, keeping the
// iteration counter and the statistics.

#include <gtest/gtest.h>

#include "Fixtures.hpp"

using namespace lstest;

namespace {

// The assignment of highest satisfied weight, by enumeration.
BitVector bruteForceBest(const MaxSatInstance& instance) {
    const auto n = static_cast<size_t>(instance.nVars);
    BitVector best(n);
    WideWeight bestWeight = 0;
    for (uint64_t bits = 0; bits < (uint64_t{1} << n); ++bits) {
        BitVector candidate(n);
        for (size_t v = 0; v < n; ++v) candidate.set(v, (bits >> v) & 1);
        const WideWeight weight = satisfiedWeight(instance, candidate);
        if (weight > bestWeight) {
            bestWeight = weight;
            best = candidate;
        }
    }
    return best;
}

}  // namespace

TEST(Rounds, StallLimitEndsARoundAndResumeTakesABetterAssignment) {
    int resumedRuns = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const MaxSatInstance instance = randomInstance(seed, 12, 60, 3);
        SearchParameters parameters = quietParameters(static_cast<int32_t>(seed));
        parameters.maxIterations = 100000;
        // Weak steps, so that the search stalls below the optimum now and then.
        parameters.innerMaxIterations = 1;
        SrSolver solver(instance, parameters, nullptr, nullptr);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(solver.beginSearch(randomAssignment(seed, 12)));
        solver.stallLimit = 30;
        solver.runIterations();
        const std::string firstRound = testing::internal::GetCapturedStdout();
        if (solver.objective == solver.searchTotalWeight) continue;  // everything satisfied
        EXPECT_EQ(solver.iterationsSinceNewBest, 30);
        const int32_t iterations = solver.iteration;
        EXPECT_LT(iterations, 100000);
        const BitVector best = solver.bestAssignment();
        EXPECT_EQ(satisfiedWeight(solver.instance, best), solver.bestObjective);

        const BitVector optimum = bruteForceBest(solver.instance);
        const WideWeight optimumWeight = satisfiedWeight(solver.instance, optimum);
        if (optimumWeight == solver.bestObjective) continue;
        ++resumedRuns;
        const int32_t updates = solver.bestUpdates;
        testing::internal::CaptureStdout();
        solver.resumeFrom(optimum);
        const std::string resumed = testing::internal::GetCapturedStdout();
        EXPECT_NE(resumed.find("new best (it=" + std::to_string(iterations)), std::string::npos) << resumed;
        EXPECT_EQ(solver.bestObjective, optimumWeight);
        EXPECT_EQ(solver.bestUpdates, updates + 1);
        EXPECT_EQ(solver.iteration, iterations);
        EXPECT_EQ(solver.iterationsSinceNewBest, 0);
        EXPECT_EQ(solver.currentAssignment, optimum);
        EXPECT_EQ(solver.bestAssignment(), optimum);
        expectCountsExact(solver);
        expectRecordsExact(solver);

        // The next round goes on from there and cannot fall below it.
        testing::internal::CaptureStdout();
        solver.runIterations();
        solver.finishSearch();
        testing::internal::GetCapturedStdout();
        EXPECT_GT(solver.iteration, iterations);
        EXPECT_EQ(solver.bestObjective, optimumWeight);
        expectCountsExact(solver);
    }
    EXPECT_GT(resumedRuns, 0) << "no seed stalled below the optimum: the test checks nothing";
}
