// The SAT-based improvement phase against brute force on small random
// instances: every assignment it hands back satisfies the hard clauses and
// costs what the phase says (recounted here), each phase is cheaper than its
// start, a proof of optimality comes with the brute-force optimum, and on
// instances this small the linear search always ends with that proof. A
// tiny encoding limit forces coarsened weights and their refinement. The
// alternation drives any search that implements SearchRounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "instance/PackedVariableMaps.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "localsearch/WeightingSolver.hpp"
#include "pipeline/InstanceBuilder.hpp"
#include "pipeline/SatImprovementRun.hpp"
#include "run/RunState.hpp"
#include "satsearch/RandomInstances.hpp"
#include "satsearch/SatImprovement.hpp"
#include "satsearch/StandingSearch.hpp"

namespace {

struct PhaseCase {
    const char* name;
    uint64_t maxWeight;
    uint64_t encodingClauseLimit;  // 0: the default
    bool proofExpected;
};

class SatImprovementTest : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(SatImprovementTest, AcceptedModelsAreFeasibleCheaperAndProofsAreOptimal) {
    const PhaseCase c = GetParam();
    std::mt19937 random(20240 + static_cast<unsigned>(c.maxWeight + c.encodingClauseLimit));
    int feasible = 0;
    int proofs = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(std::string(c.name) + " instance " + std::to_string(round));
        const int variables = 4 + round % 9;
        const MaxSatInstance instance =
            randomInstance(random, variables, variables + round % 7, 2 * variables, c.maxWeight);
        const uint64_t optimum = bruteForceOptimum(instance);
        SatInstanceLoader loader("", instance);
        std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
        SatImprovementSettings settings;
        settings.seed = round;
        settings.encodingClauseLimit = c.encodingClauseLimit;
        SatImprovement phase(instance, instance, *solver, settings);

        // From all false, which may break hard clauses, phase after phase
        // as the alternation calls them.
        BitVector best(static_cast<size_t>(instance.nVars));
        uint64_t cost = recount(instance, best);
        EXPECT_EQ(phase.softCostOf(best) == SatImprovement::kInfeasible, cost == kNone);
        for (int call = 0; call < 20 && !phase.provedOptimal(); ++call) {
            BitVector improved;
            if (!phase.improve(best, improved)) continue;
            const uint64_t improvedCost = recount(instance, improved);
            ASSERT_NE(improvedCost, kNone) << "an accepted model breaks a hard clause";
            EXPECT_EQ(phase.softCostOf(improved), improvedCost);
            EXPECT_EQ(phase.reportedCost(improvedCost), improvedCost) << "no weight was dropped";
            EXPECT_LT(improvedCost, cost);
            best = improved;
            cost = improvedCost;
        }
        if (optimum == kNone) {
            EXPECT_EQ(cost, kNone) << "unsatisfiable hard clauses, yet a model was accepted";
            EXPECT_FALSE(phase.provedOptimal());
            continue;
        }
        ++feasible;
        if (phase.provedOptimal()) {
            ++proofs;
            EXPECT_EQ(cost, optimum) << "proved optimal at a cost above the optimum";
        } else {
            EXPECT_FALSE(c.proofExpected) << "no proof, cost " << cost << ", optimum " << optimum;
        }
    }
    EXPECT_GT(feasible, 10);
    if (c.proofExpected) {
        EXPECT_EQ(proofs, feasible);
    }
}

INSTANTIATE_TEST_SUITE_P(WeightsAndLimits, SatImprovementTest,
                         ::testing::Values(PhaseCase{"unweighted", 1, 0, true},
                                           PhaseCase{"weighted", 60, 0, true},
                                           PhaseCase{"wide weights", 1000000, 0, true},
                                           PhaseCase{"coarsened", 500, 40, false}));

TEST(SatImprovementRun, AlternationHandsOverUntilTheProof) {
    std::mt19937 random(7);
    const MaxSatInstance instance = randomInstance(random, 10, 8, 20, 30);
    const uint64_t optimum = bruteForceOptimum(instance);
    ASSERT_NE(optimum, kNone);
    SatInstanceLoader loader("", instance);
    std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
    SatImprovement phase(instance, instance, *solver, SatImprovementSettings{});
    StandingSearch search(BitVector(static_cast<size_t>(instance.nVars)));
    testing::internal::CaptureStdout();
    alternateWithSatImprovement(search, phase);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(phase.provedOptimal());
    EXPECT_GE(search.resumes, 1);
    EXPECT_LT(search.rounds, 50) << "the proof ends the alternation";
    EXPECT_EQ(recount(instance, search.bestAssignment()), optimum);
}

// A phase given no solver loads the hard clauses into one of its own when it
// first runs, not before, and then searches exactly as with a given one.
TEST(SatImprovementRun, APhaseWithoutASolverBuildsItsOwnWhenItFirstRuns) {
    std::mt19937 random(7);
    const MaxSatInstance instance = randomInstance(random, 10, 8, 20, 30);
    const uint64_t optimum = bruteForceOptimum(instance);
    ASSERT_NE(optimum, kNone);
    SatInstanceLoader loader("", instance);
    std::unique_ptr<Glucose::Solver> given = createPlainSolver(loader, true);
    SatImprovement withSolver(instance, instance, *given, SatImprovementSettings{});
    SatImprovement ownSolver(instance, instance, SatImprovementSettings{});
    EXPECT_TRUE(withSolver.isSetUp());
    EXPECT_FALSE(ownSolver.isSetUp()) << "nothing is loaded before the first phase";

    const BitVector start(static_cast<size_t>(instance.nVars));
    BitVector improvedWith;
    BitVector improvedOwn;
    testing::internal::CaptureStdout();
    const bool foundWith = withSolver.improve(start, improvedWith);
    const bool foundOwn = ownSolver.improve(start, improvedOwn);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ownSolver.isSetUp());
    EXPECT_EQ(foundOwn, foundWith);
    EXPECT_EQ(ownSolver.provedOptimal(), withSolver.provedOptimal());
    ASSERT_TRUE(foundOwn);
    EXPECT_EQ(recount(instance, improvedOwn), recount(instance, improvedWith));
    if (ownSolver.provedOptimal()) {
        EXPECT_EQ(recount(instance, improvedOwn), optimum);
    }
}

// While the search runs the pipeline may hold the instance's variable maps
// packed; a phase that builds its own solver unpacks them before it reads
// them, and then finds what it finds on the unpacked instance.
TEST(SatImprovementRun, APhaseThatBuildsItsOwnSolverUnpacksTheMapsFirst) {
    std::mt19937 random(7);
    MaxSatInstance instance = randomInstance(random, 10, 8, 20, 30);
    const std::vector<int32_t> internalToOriginal = instance.internalToOriginal;
    const BitVector start(static_cast<size_t>(instance.nVars));
    BitVector improvedUnpacked;
    BitVector improvedPacked;
    testing::internal::CaptureStdout();
    SatImprovement unpacked(instance, instance, SatImprovementSettings{});
    const bool foundUnpacked = unpacked.improve(start, improvedUnpacked);
    PackedVariableMaps maps(instance, true);
    ASSERT_TRUE(maps.holdsMaps());
    ASSERT_TRUE(instance.internalToOriginal.empty());
    SatImprovement packed(instance, instance, SatImprovementSettings{});
    packed.unpackMapsBeforeSetUp(&maps);
    const bool foundPacked = packed.improve(start, improvedPacked);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(maps.holdsMaps());
    EXPECT_EQ(instance.internalToOriginal, internalToOriginal);
    ASSERT_TRUE(foundUnpacked);
    EXPECT_EQ(foundPacked, foundUnpacked);
    EXPECT_EQ(recount(instance, improvedPacked), recount(instance, improvedUnpacked));
}

// On an instance of 500,000 literals or more the bound's encoding takes at
// most one clause per 64 literals by default, where a larger limit given
// explicitly lets it take more. The fixture: 300 soft units (-x) whose x a
// hard unit forces, so that every solve of the phase is decided at level 0
// and nothing cheaper exists, and 250,000 binary hard clauses on the same
// variables for the size.
TEST(SatImprovementRun, OnALargeInstanceTheBoundsEncodingStaysSmallBesideTheInput) {
    constexpr int kVariables = 300;
    std::vector<ClauseSpec> clauses;
    for (int v = 1; v <= kVariables; ++v) clauses.push_back({1 + static_cast<uint64_t>(v) * 7919 % 1000, {-v}});
    for (int v = 1; v <= kVariables; ++v) clauses.push_back({kTop, {v}});
    MaxSatInstance instance = buildInstance(kVariables, kTop, clauses);
    // Appended without occurrence updates per clause, the lists rebuilt once.
    std::mt19937 random(5);
    for (int i = 0; i < 250000; ++i) {
        const auto u = static_cast<uint32_t>(random() % kVariables);
        const auto w = static_cast<uint32_t>((u + 1 + random() % (kVariables - 1)) % kVariables);
        const ModelLiteral literals[] = {makeModelLiteral(u, true), makeModelLiteral(w, true)};
        instance.clauses.push_back(literals, kTop);
        instance.totalWeight += kTop;
        ++instance.nClauses;
    }
    instance.rebuildOccurrences();
    const uint64_t literals = instance.clauses.literalTotal();
    ASSERT_GE(literals, 500000u);

    const BitVector allTrue(static_cast<size_t>(kVariables), true);
    // The clauses of the encoding the phase logs (kNone when none fits).
    auto encoded = [&](uint64_t limit) {
        SatImprovementSettings settings;
        settings.encodingClauseLimit = limit;
        SatImprovement phase(instance, instance, settings);
        BitVector improved;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(phase.improve(allTrue, improved));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string key = "clauses\n";
        const size_t end = out.find(" " + key);
        if (end == std::string::npos) return kNone;
        const size_t start = out.rfind(", ", end) + 2;
        return static_cast<uint64_t>(std::stoull(out.substr(start, end - start)));
    };
    const uint64_t bySize = encoded(0);
    const uint64_t generous = encoded(50000);
    ASSERT_NE(generous, kNone);
    EXPECT_GT(generous, literals / 64) << "the fixture must want a larger encoding";
    EXPECT_TRUE(bySize == kNone || bySize <= literals / 64) << bySize;
}

// A phase that would build its own solver builds none for a solver instance
// of ownSolverLiteralLimit literals or more, and says so; below it the phase
// runs as before.
TEST(SatImprovementRun, NoOwnSolverFromTheLiteralLimitOn) {
    std::mt19937 random(7);
    const MaxSatInstance instance = randomInstance(random, 10, 8, 20, 30);
    const uint64_t literals = instance.clauses.literalTotal();
    const BitVector start(static_cast<size_t>(instance.nVars));
    for (const uint64_t limit : {literals, literals + 1}) {
        SCOPED_TRACE(limit);
        SatImprovementSettings settings;
        settings.ownSolverLiteralLimit = limit;
        SatImprovement phase(instance, instance, settings);
        BitVector improved;
        testing::internal::CaptureStdout();
        const bool found = phase.improve(start, improved);
        const std::string out = testing::internal::GetCapturedStdout();
        const bool off = limit <= literals;
        EXPECT_EQ(found, !off) << out;
        EXPECT_EQ(out.find("no solver of its own for " + std::to_string(literals) + " literals; the phase is off") !=
                      std::string::npos,
                  off)
            << out;
    }
}

// A stop request during the loading of a phase's own solver ends the
// loading: the phase then finds nothing, and neither does any later phase
// after the request is withdrawn, since its solver lacks clauses. (Loaded in
// full, the next phase would find the improvement the test above finds.)
TEST(SatImprovementRun, AStopRequestEndsTheLoadingOfThePhasesOwnSolver) {
    std::mt19937 random(7);
    const MaxSatInstance instance = randomInstance(random, 10, 8, 20, 30);
    SatImprovement phase(instance, instance, SatImprovementSettings{});
    const BitVector start(static_cast<size_t>(instance.nVars));
    BitVector improved;
    struct StopRequest {
        StopRequest() { runStopRequested.store(true); }
        ~StopRequest() { runStopRequested.store(false); }
    };
    testing::internal::CaptureStdout();
    {
        const StopRequest stop;
        EXPECT_FALSE(phase.improve(start, improved));
    }
    EXPECT_FALSE(phase.improve(start, improved)) << "a partly loaded solver must give no model";
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(phase.isSetUp());

    SatImprovement unstopped(instance, instance, SatImprovementSettings{});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(unstopped.improve(start, improved)) << "the same phase without the request improves";
    testing::internal::GetCapturedStdout();
}

// The weighting search takes the phase's assignment as its best at once:
// after a proof no round follows, and the run's result is the search's best.
TEST(SatImprovementRun, TheWeightingSearchTakesTheImprovedAssignmentAsItsBest) {
    std::mt19937 random(11);
    const MaxSatInstance instance = randomInstance(random, 10, 8, 20, 30);
    const uint64_t optimum = bruteForceOptimum(instance);
    ASSERT_NE(optimum, kNone);
    BitVector optimal(static_cast<size_t>(instance.nVars));
    for (uint64_t bits = 0; bits < (uint64_t{1} << instance.nVars); ++bits) {
        for (size_t v = 0; v < optimal.size(); ++v) optimal.set(v, (bits >> v) & 1);
        if (recount(instance, optimal) == optimum) break;
    }
    testing::internal::CaptureStdout();
    WeightingSolver search(instance, WeightingSettings{}, nullptr, nullptr);
    WeightingRounds rounds(search, BitVector(optimal.size()));
    rounds.continueFrom(optimal);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(search.bestIsFeasible());
    EXPECT_EQ(recount(instance, rounds.bestAssignment()), optimum);
}

}  // namespace
