// The automatic parameter rules and the feature snapshots.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "Fixtures.hpp"

using namespace lstest;

namespace {

// The option values 77, 0.4, 33 and 5 differ from what the rules are expected to assign, so a
// parameter that a rule leaves alone can be told from one it sets.
std::unique_ptr<SrSolver> makeSolver(bool weighted, uint32_t numSoftClauses, bool autoParamOff = false) {
    SearchParameters parameters = quietParameters();
    parameters.autoParamOff = autoParamOff;
    parameters.innerMaxIterations = 77;
    parameters.geomParameter = 0.4;
    parameters.perturbToWeights = 33;
    parameters.maxStepsWorse = 5;
    MaxSatInstance instance = makeInstance(1, 10, {{{1}, 1}});
    // Overwriting the two features after building lets one tiny clause stand in for thousands of
    // soft clauses. The instance no longer agrees with its own counts, so it suits calls to
    // applyAutoParameters but not a search.
    instance.isWeighted = weighted;
    instance.numSoftClauses = numSoftClauses;
    return std::make_unique<SrSolver>(std::move(instance), parameters, nullptr, nullptr);
}

}  // namespace

TEST(AutoParameters, FirstIterationFromInstanceFeatures) {
    struct Case {
        bool weighted;
        uint32_t numSoftClauses;
        // The weighted rows fit a tenth of the soft clauses, rounded down and kept within 1 to 10:
        // 9 gives 1, 25 gives 2, 4999 gives 10.
        int32_t perturbToWeights;
        int32_t innerMaxIterations;
        double geom;
        int32_t maxStepsPerturbToSat;
        int32_t approxTimeFactor;
    };
    // The rows with 4999 and 5000 pin the threshold at which innerMaxIterations drops from the
    // option's 77 to 10. The unweighted row shows that 5000 soft clauses alone do not trigger it.
    const Case cases[] = {
        {true, 0, 1, 77, 0.75, 500, 10},
        {true, 9, 1, 77, 0.75, 500, 10},
        {true, 25, 2, 77, 0.75, 500, 10},
        {true, 100, 10, 77, 0.75, 500, 10},
        {true, 4999, 10, 77, 0.75, 500, 10},
        {true, 5000, 10, 10, 0.75, 500, 10},
        {false, 5000, 1, 77, 1.0, 100, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weighted << " " << c.numSoftClauses);
        const std::unique_ptr<SrSolver> owner = makeSolver(c.weighted, c.numSoftClauses);
        SrSolver& solver = *owner;
        solver.applyAutoParameters();
        EXPECT_EQ(solver.perturbToWeights, c.perturbToWeights);
        EXPECT_EQ(solver.innerMaxIterations, c.innerMaxIterations);
        EXPECT_EQ(solver.geomParameter, c.geom);
        EXPECT_EQ(solver.maxStepsPerturbToSat, c.maxStepsPerturbToSat);
        EXPECT_EQ(solver.iterLimitGlucose, 20);
        EXPECT_EQ(solver.approxTimeFactor, c.approxTimeFactor);
        EXPECT_EQ(solver.maxStepsWorse, 5);
    }
}

TEST(AutoParameters, LaterIterationsFromSearchStatistics) {
    struct Case {
        bool weighted;
        int32_t iteration;
        int32_t improvedSteps;
        int32_t bestUpdates;
        int32_t innerMaxIterations;
        int32_t maxStepsWorse;
        // A snapshot fills five consecutive slots, starting at 1, 6 or 11 for iterations 200, 1000
        // and 10000. Slot 0 never starts one, which frees 0 to mean none.
        size_t firstSlot;  // 0: no snapshot
    };
    // Neighbouring rows sit on either side of a limit: 1000 against 999 improved steps at
    // iteration 200, and 60 against 59 best updates at iteration 1000. Iteration 201 shows that
    // the rules act at exact iterations, not from them onwards.
    const Case cases[] = {
        {true, 200, 1000, 0, 10, 5, 1},
        {true, 200, 999, 0, 77, 5, 1},
        {false, 200, 5000, 0, 77, 5, 1},
        {true, 1000, 0, 59, 77, 1000, 6},
        {true, 1000, 0, 60, 77, 10000, 6},
        {false, 1000, 0, 60, 77, 5, 6},
        {true, 10000, 5000, 500, 77, 5, 11},
        {true, 201, 5000, 500, 77, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weighted << " it=" << c.iteration);
        const std::unique_ptr<SrSolver> owner = makeSolver(c.weighted, 50);
        SrSolver& solver = *owner;
        solver.iteration = c.iteration;
        solver.improvedSteps = c.improvedSteps;
        solver.bestUpdates = c.bestUpdates;
        // Three different values, so that counters written to swapped slots would show.
        solver.notImprovedSteps = 3;
        solver.alsoWorseFlips = 4;
        solver.onlyImproveFlips = 5;
        solver.applyAutoParameters();
        EXPECT_EQ(solver.innerMaxIterations, c.innerMaxIterations);
        EXPECT_EQ(solver.maxStepsWorse, c.maxStepsWorse);
        // The rules of the first iteration must not run again later: with 50 soft clauses they
        // would have replaced 33 by 5.
        EXPECT_EQ(solver.perturbToWeights, 33);
        std::array<uint32_t, 16> expected{};
        if (c.firstSlot != 0) {
            expected[c.firstSlot + 0] = static_cast<uint32_t>(c.improvedSteps);
            expected[c.firstSlot + 1] = static_cast<uint32_t>(c.bestUpdates);
            expected[c.firstSlot + 2] = 3;
            expected[c.firstSlot + 3] = 4;
            expected[c.firstSlot + 4] = 5;
        }
        // Comparing the whole array also proves that slots outside the snapshot stay zero.
        EXPECT_EQ(solver.searchFeatures, expected);
    }
}

TEST(AutoParameters, OffKeepsOptionValuesAndSnapshotsEmpty) {
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off);
        // Weighted, 2 + 200 soft clauses, never fully satisfiable.
        std::vector<TestClause> clauses = {{{1}, 7}, {{-1}, 9}};
        // The second variable is v + 2 up to v = 199, then wraps: 200 pairs with 2 and 201 with 3.
        // It never equals v, so no clause is a tautology, and each variable occurs, as
        // makeInstance requires.
        for (int v = 2; v <= 201; ++v) clauses.push_back({{v, -(v % 200 + 2)}, static_cast<uint64_t>(1 + v % 13)});
        SearchParameters parameters = quietParameters(3);
        parameters.autoParamOff = off;
        // Far enough to pass the snapshot at iteration 200, but short of the one at 1000.
        parameters.maxIterations = 250;
        parameters.perturbToWeights = 4;
        SrSolver solver(makeInstance(201, 1000, clauses), parameters, nullptr, nullptr);
        ASSERT_TRUE(solver.instance.isWeighted);
        testing::internal::CaptureStdout();
        solver.solve(BitVector(201));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(solver.perturbToWeights, off ? 4 : 10);
        EXPECT_EQ(solver.approxTimeFactor, off ? 6 : 10);
        // Slot 0 is filled whether or not the automatic rules are on, so the loop below starts at
        // 1.
        EXPECT_GT(solver.searchFeatures[0], 0u);
        if (off) {
            for (size_t slot = 1; slot < 16; ++slot) EXPECT_EQ(solver.searchFeatures[slot], 0u) << slot;
        } else {
            // Slots 1 and 3 hold the improved and not improved steps as of iteration 200. Either
            // may be zero in a given run, hence the sum.
            EXPECT_GT(solver.searchFeatures[1] + solver.searchFeatures[3], 0u);
            EXPECT_LE(solver.searchFeatures[1], static_cast<uint32_t>(solver.improvedSteps));
        }
    }
}
