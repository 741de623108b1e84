// The core-guided phase against brute force on small random instances, with
// each technique on its own and all together: every lower bound it reports
// is at most the optimum and never falls, each core raises it, every
// assignment it hands back satisfies the hard clauses and is cheaper than
// its start, the phase ends
// with a proof at the optimum on a satisfiable instance and with a
// refutation on an unsatisfiable one; with the core-boosted linear search
// taking every other turn, its models are cheaper and its proofs hold too.
// Two fixtures show stratification by
// weight classes and the disjoint cores of weight-aware core extraction; a
// tiny clause limit makes the phase give up with a bound that still holds.
// In the alternation, the first turn's model waits for the first hand-over.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "instance/SatInstanceLoader.hpp"
#include "run/RunState.hpp"
#include "satsearch/CoreGuidedPhase.hpp"
#include "satsearch/RandomInstances.hpp"
#include "satsearch/SearchRounds.hpp"
#include "satsearch/StandingSearch.hpp"

namespace {

struct Technique {
    const char* name;
    CoreGuidedSettings settings;
};

CoreGuidedSettings only(bool stratify, bool wce, bool minimize, bool exhaust, bool harden) {
    CoreGuidedSettings s;
    s.stratify = stratify;
    s.weightAwareExtraction = wce;
    s.minimizeCores = minimize;
    s.exhaustCores = exhaust;
    s.harden = harden;
    s.detectAtMostOnes = false;
    return s;
}

struct PhaseCase {
    Technique technique;
    uint64_t maxWeight;
};

// Runs turns from `best` until a proof, a refutation or 30 turns; checks
// every turn. Returns the cost reached (kNone when none is feasible).
uint64_t runTurns(const MaxSatInstance& instance, CoreGuidedPhase& phase, BitVector best, uint64_t optimum) {
    uint64_t cost = recount(instance, best);
    uint64_t lastBound = 0;
    for (int turn = 0; turn < 30 && !phase.provedOptimal() && !phase.refutedHardClauses(); ++turn) {
        BitVector improved;
        if (phase.takeTurn(best, improved)) {
            const uint64_t improvedCost = recount(instance, improved);
            EXPECT_NE(improvedCost, kNone) << "a handed-back model breaks a hard clause";
            EXPECT_LT(improvedCost, cost);
            best = improved;
            cost = improvedCost;
        }
        const uint64_t bound = phase.reportedLowerBound();
        EXPECT_GE(bound, lastBound) << "the lower bound fell";
        if (optimum != kNone) {
            EXPECT_LE(bound, optimum) << "a lower bound above the optimum";
        }
        lastBound = bound;
    }
    return cost;
}

class CoreGuidedPhaseTest : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(CoreGuidedPhaseTest, BoundsHoldAndTheProofIsTheOptimum) {
    const PhaseCase c = GetParam();
    std::mt19937 random(4711 + static_cast<unsigned>(c.maxWeight));
    int feasible = 0;
    int refuted = 0;
    uint64_t linearTurns = 0;
    uint64_t linearModels = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(std::string(c.technique.name) + " instance " + std::to_string(round));
        const int variables = 4 + round % 9;
        const MaxSatInstance instance =
            randomInstance(random, variables, variables + round % 7, 2 * variables, c.maxWeight);
        const uint64_t optimum = bruteForceOptimum(instance);
        SatInstanceLoader loader("", instance);
        std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
        if (!solver->consistent) continue;  // refuted while loading: no phase runs
        const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
        CoreGuidedPhase phase(instance, soft, *solver, c.technique.settings);
        hardClausesRefuted = false;
        // From all false, which may break hard clauses, then from what the
        // phase hands back.
        testing::internal::CaptureStdout();
        const uint64_t cost = runTurns(instance, phase, BitVector(static_cast<size_t>(instance.nVars)), optimum);
        const std::string log = testing::internal::GetCapturedStdout();
        // Every model of the linear search's bound is cheaper than the best
        // (its objective counts every output of the totalizers).
        EXPECT_EQ(log.find("is not cheaper"), std::string::npos) << log;
        linearTurns += phase.linearTurns;
        linearModels += phase.linearModels;
        if (optimum == kNone) {
            EXPECT_TRUE(phase.refutedHardClauses()) << "unsatisfiable hard clauses not refuted";
            EXPECT_TRUE(hardClausesRefuted);
            EXPECT_FALSE(phase.provedOptimal());
            ++refuted;
            continue;
        }
        ++feasible;
        // Every core and every exhaustion step raises the bound by at least
        // 1, and without hardening the bound never passes the optimum.
        if (!c.technique.settings.harden) {
            EXPECT_LE(phase.coreCount + phase.exhaustedSteps, optimum) << "a core that raised nothing";
        }
        EXPECT_FALSE(phase.refutedHardClauses()) << "satisfiable hard clauses refuted";
        ASSERT_TRUE(phase.provedOptimal()) << "no proof; cost " << cost << ", optimum " << optimum;
        EXPECT_EQ(phase.reportedLowerBound(), optimum);
        EXPECT_EQ(provedOptimalCost, optimum);
        EXPECT_EQ(cost, optimum) << "the proof is about the assignment handed back";
    }
    EXPECT_GT(feasible, 10);
    if (c.technique.settings.alternateEveryTurn) {
        EXPECT_GT(linearTurns, 0u);
        EXPECT_GT(linearModels, 0u) << "the linear search never improved a best";
    }
    hardClausesRefuted = false;
    bestProvedOptimal.store(false);
}

const Technique kTechniques[] = {
    {"plain OLL", only(false, false, false, false, false)},
    {"stratification", only(true, false, false, false, false)},
    {"weight-aware extraction", only(false, true, false, false, false)},
    {"core minimization", only(false, false, true, false, false)},
    {"core exhaustion", only(false, false, false, true, false)},
    {"hardening", only(true, false, false, false, true)},
    {"hardening by assumptions only", [] {
         CoreGuidedSettings s = only(true, false, false, false, true);
         s.hardenIntoClauses = false;
         return s;
     }()},
    {"at-most-one groups", [] {
         CoreGuidedSettings s = only(false, false, false, false, false);
         s.detectAtMostOnes = true;
         return s;
     }()},
    {"all", CoreGuidedSettings{}},
    {"core-boosted linear search every other turn", [] {
         CoreGuidedSettings s;
         s.alternateEveryTurn = true;
         s.coresPerTurn = 1;
         return s;
     }()},
    {"core-boosted linear search after plain OLL", [] {
         CoreGuidedSettings s = only(false, false, false, false, false);
         s.alternateEveryTurn = true;
         s.coresPerTurn = 1;
         return s;
     }()},
};

std::vector<PhaseCase> phaseCases() {
    std::vector<PhaseCase> cases;
    for (const Technique& t : kTechniques)
        for (const uint64_t maxWeight : {uint64_t{1}, uint64_t{60}, uint64_t{1000000}}) cases.push_back({t, maxWeight});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Techniques, CoreGuidedPhaseTest, ::testing::ValuesIn(phaseCases()));

// Builds the phase over `instance` and runs one turn from all false.
struct OneTurn {
    explicit OneTurn(const MaxSatInstance& instance, const CoreGuidedSettings& settings)
        : loader("", instance),
          solver(createPlainSolver(loader, true)),
          soft(buildSoftLiterals(instance, instance, *solver)),
          phase(instance, soft, *solver, settings) {
        testing::internal::CaptureStdout();
        phase.takeTurn(BitVector(static_cast<size_t>(instance.nVars)), improved);
        output = testing::internal::GetCapturedStdout();
    }
    SatInstanceLoader loader;
    std::unique_ptr<Glucose::Solver> solver;
    SoftLiterals soft;
    CoreGuidedPhase phase;
    BitVector improved;
    std::string output;
};

// Soft units x_i and -x_i of weight 1 for i = 1..k: k disjoint cores.
MaxSatInstance disjointPairs(int k) {
    std::vector<ClauseSpec> clauses;
    for (int v = 1; v <= k; ++v) {
        clauses.push_back({1, {v}});
        clauses.push_back({1, {-v}});
    }
    // One core across pairs: x_1 | x_2 hard makes no new core, only a tie.
    clauses.push_back({kTop, {1, 2}});
    return buildInstance(k, kTop, clauses);
}

// A turn's length: the time so far and a quarter of the time left bound it;
// a stalled search gives half the time left, but only when there is a time
// limit: without one a stalled turn must not take decades and keep the
// search from its next round.
TEST(CoreGuidedPhaseFixtures, TheTurnSharesTheTimeItMaySpend) {
    const int64_t unlimited = static_cast<int64_t>(kNoTimeLimit) * 1000 - 100;
    struct Case {
        int64_t now, limit;
        bool timeLimited, stalled;
        int64_t expected;
    };
    const Case cases[] = {
        {4000, 59900, true, false, 4000},      // the time so far
        {40000, 59900, true, false, 4975},     // a quarter of the time left
        {4000, 59900, true, true, 27950},      // half the time left
        {100, 9900, true, false, 200},         // at least 200 ms
        {59850, 59900, true, true, 200},
        {4000, unlimited, false, false, 4000},
        {4000, unlimited, false, true, 4000},  // no time limit: the time so far
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coreTurnMilliseconds(c.now, c.limit, c.timeLimited, c.stalled), c.expected)
            << c.now << " " << c.limit << " " << c.timeLimited << " " << c.stalled;
    }
}

TEST(CoreGuidedPhaseFixtures, WeightAwareExtractionFindsTheDisjointCoresFirst) {
    const MaxSatInstance instance = disjointPairs(6);
    ASSERT_EQ(bruteForceOptimum(instance), 6u);
    struct Case {
        bool wce;
        uint64_t firstRound;
    };
    for (const Case c : {Case{true, 6}, Case{false, 1}}) {
        SCOPED_TRACE(c.wce ? "with extraction" : "without");
        CoreGuidedSettings settings = only(false, c.wce, false, false, false);
        OneTurn run(instance, settings);
        EXPECT_EQ(run.phase.coresBeforeFirstRelaxation, c.firstRound);
        EXPECT_TRUE(run.phase.provedOptimal());
        EXPECT_EQ(run.phase.reportedLowerBound(), 6u);
        EXPECT_NE(run.output.find("cores: lower bound 6\n"), std::string::npos) << run.output;
    }
    bestProvedOptimal.store(false);
}

// Soft units x_i and x_{i+k} of weight 1 that exclude each other through a
// soft clause (-x_i | -x_{i+k}) heavier than all units together: an instance
// without hard clauses whose heavy clauses act as hard ones, optimum k.
MaxSatInstance exclusivePairs(int k) {
    std::vector<ClauseSpec> clauses;
    for (int v = 1; v <= 2 * k; ++v) clauses.push_back({1, {v}});
    const auto heavy = static_cast<uint64_t>(2 * k + 1);
    for (int v = 1; v <= k; ++v) clauses.push_back({heavy, {-v, -(v + k)}});
    return buildInstance(2 * k, kTop, clauses);
}

// From all false (cost 2k) the heavy clauses are heavier than the gap, so
// hardening makes them unit clauses; the pairs are then k at-most-one groups
// that give the bound k before any core, and the first model proves it.
// Without the groups the cores find the same bound one pair at a time, and
// without hardening into clauses the heavy clauses stay assumptions.
TEST(CoreGuidedPhaseFixtures, ExcludingPairsAreGroupsOnceTheHeavyClausesAreHardened) {
    const int k = 5;
    const MaxSatInstance instance = exclusivePairs(k);
    ASSERT_EQ(bruteForceOptimum(instance), static_cast<uint64_t>(k));
    struct Case {
        bool groups, intoClauses;
        uint64_t expectedGroups, expectedHardened;
        bool coresNeeded;
    };
    const Case cases[] = {
        {true, true, k, k, false},
        {false, true, 0, k, true},
        {true, false, 0, 0, true},  // the pairs exclude each other under assumptions only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.groups) + " " + std::to_string(c.intoClauses));
        CoreGuidedSettings settings;
        settings.detectAtMostOnes = c.groups;
        settings.hardenIntoClauses = c.intoClauses;
        OneTurn run(instance, settings);
        EXPECT_EQ(run.phase.atMostOneGroups, c.expectedGroups);
        EXPECT_EQ(run.phase.hardenedEntries, c.expectedHardened);
        EXPECT_EQ(run.phase.coreCount > 0, c.coresNeeded);
        ASSERT_TRUE(run.phase.provedOptimal()) << run.output;
        EXPECT_EQ(run.phase.reportedLowerBound(), static_cast<uint64_t>(k));
        EXPECT_EQ(recount(instance, run.improved), static_cast<uint64_t>(k));
    }
    bestProvedOptimal.store(false);
}

// Three weight classes: heavy units that the hard clauses let hold
// together, medium ones in conflict with a heavy one each, light ones in
// conflict with the medium ones. Each level is satisfiable, and the model
// of the first level already satisfies every heavy clause.
MaxSatInstance weightClasses() {
    std::vector<ClauseSpec> clauses;
    for (int v = 1; v <= 3; ++v) clauses.push_back({1000, {v}});
    for (int v = 1; v <= 3; ++v) clauses.push_back({30, {v + 3}});
    for (int v = 1; v <= 3; ++v) clauses.push_back({1, {v + 6}});
    for (int v = 1; v <= 3; ++v) {
        clauses.push_back({kTop, {-v, -(v + 3), v % 3 + 4}});
        clauses.push_back({kTop, {-(v + 3), -(v + 6)}});
    }
    clauses.push_back({kTop, {-4, -5}});
    return buildInstance(9, kTop, clauses);
}

TEST(CoreGuidedPhaseFixtures, StratificationPassesThroughTheWeightClasses) {
    const MaxSatInstance instance = weightClasses();
    const uint64_t optimum = bruteForceOptimum(instance);
    ASSERT_NE(optimum, kNone);
    struct Case {
        bool stratify;
        uint64_t levels;
    };
    for (const Case c : {Case{true, 2}, Case{false, 0}}) {
        SCOPED_TRACE(c.stratify ? "stratified" : "flat");
        OneTurn run(instance, only(c.stratify, true, true, true, false));
        EXPECT_EQ(run.phase.levelCount, c.levels);
        ASSERT_TRUE(run.phase.provedOptimal());
        EXPECT_EQ(run.phase.reportedLowerBound(), optimum);
        const uint64_t handedBack = recount(instance, run.improved);
        EXPECT_EQ(handedBack, optimum);
    }
    bestProvedOptimal.store(false);
}

TEST(CoreGuidedPhaseFixtures, ATinyClauseLimitEndsThePhaseWithAValidBound) {
    std::mt19937 random(99);
    int gaveUp = 0;
    for (int round = 0; round < 20; ++round) {
        const MaxSatInstance instance = randomInstance(random, 10, 6, 24, 5);
        const uint64_t optimum = bruteForceOptimum(instance);
        if (optimum == kNone) continue;
        CoreGuidedSettings settings;
        settings.encodingClauseLimit = 3;
        OneTurn run(instance, settings);
        EXPECT_LE(run.phase.reportedLowerBound(), optimum);
        EXPECT_LE(run.phase.encodingClauses, 3u);
        if (run.output.find("the phase ends") != std::string::npos) ++gaveUp;
    }
    EXPECT_GT(gaveUp, 0);
    bestProvedOptimal.store(false);
}

// Soft units x_1 .. x_n of weight 1 and the hard clause that not all hold:
// one core over all of them, whose totalizer's outputs "at least 3, 4, ...
// falsified" no core reaches while the start falsifies every unit.
MaxSatInstance oneWideCore(int n) {
    std::vector<ClauseSpec> clauses;
    std::vector<int> notAll;
    for (int v = 1; v <= n; ++v) {
        clauses.push_back({1, {v}});
        notAll.push_back(-v);
    }
    clauses.push_back({kTop, notAll});
    return buildInstance(n, kTop, clauses);
}

TEST(CoreGuidedPhaseFixtures, TheLinearSearchCountsTheOutputsNoCoreReached) {
    // After the one core (bound 1) the linear search from the start (cost n)
    // finds cheaper models down to the optimum and proves it in one turn;
    // every model of its bound is cheaper, which a bound over the core's
    // first output alone would not ensure.
    for (const int n : {3, 6}) {
        SCOPED_TRACE(n);
        const MaxSatInstance instance = oneWideCore(n);
        ASSERT_EQ(bruteForceOptimum(instance), 1u);
        CoreGuidedSettings settings;
        settings.alternateEveryTurn = true;
        settings.coresPerTurn = 1;
        settings.exhaustCores = false;
        settings.minimizeCores = false;
        SatInstanceLoader loader("", instance);
        std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
        const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
        CoreGuidedPhase phase(instance, soft, *solver, settings);
        const BitVector start(static_cast<size_t>(instance.nVars));
        ASSERT_EQ(recount(instance, start), static_cast<uint64_t>(n));
        BitVector improved;
        testing::internal::CaptureStdout();
        phase.takeTurn(start, improved);
        EXPECT_EQ(phase.reportedLowerBound(), 1u);
        EXPECT_FALSE(phase.provedOptimal());
        const bool found = phase.takeTurn(start, improved);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(phase.linearTurns, 1u);
        ASSERT_TRUE(found) << log;
        EXPECT_EQ(recount(instance, improved), 1u) << "the linear search goes on to the optimum";
        EXPECT_TRUE(phase.provedOptimal());
        EXPECT_EQ(log.find("is not cheaper"), std::string::npos) << log;
    }
    bestProvedOptimal.store(false);
}

TEST(CoreGuidedPhaseFixtures, TheAlternationEndsAtTheProof) {
    std::mt19937 random(5);
    const MaxSatInstance instance = randomInstance(random, 10, 8, 20, 30);
    const uint64_t optimum = bruteForceOptimum(instance);
    ASSERT_NE(optimum, kNone);
    SatInstanceLoader loader("", instance);
    std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
    const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
    CoreGuidedPhase phase(instance, soft, *solver, CoreGuidedSettings{});
    StandingSearch search(BitVector(static_cast<size_t>(instance.nVars)));
    testing::internal::CaptureStdout();
    alternateWithPhases(search, SearchTurns{nullptr, &phase});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(phase.provedOptimal());
    EXPECT_LT(search.rounds, 50) << "the proof ends the alternation";
    EXPECT_EQ(recount(instance, search.bestAssignment()), optimum);
    bestProvedOptimal.store(false);
}

// A search that may find a given assignment in its first round and may end
// by itself after a given round; it checks that every hand-over is cheaper
// than its best and counts the hand-overs before its first round.
class FirstRoundSearch : public SearchRounds {
public:
    FirstRoundSearch(const MaxSatInstance& instance, BitVector start, BitVector firstRound, int lastRound)
        : instance_(instance), best_(std::move(start)), firstRound_(std::move(firstRound)), lastRound_(lastRound) {}
    bool runRound(int64_t) override {
        if (++rounds == 1) {
            resumesBeforeFirstRound = resumes;
            if (!firstRound_.empty()) best_ = firstRound_;
        }
        return rounds < lastRound_;
    }
    BitVector bestAssignment() const override { return best_; }
    void continueFrom(const BitVector& improved) override {
        ++resumes;
        EXPECT_LT(recount(instance_, improved), recount(instance_, best_)) << "a hand-over must be cheaper";
        best_ = improved;
    }
    int rounds = 0;
    int resumes = 0;
    int resumesBeforeFirstRound = -1;

private:
    const MaxSatInstance& instance_;
    BitVector best_;
    BitVector firstRound_;
    int lastRound_;
};

// The first turn's model (the first stratification level's, not optimal)
// waits for the first hand-over: a search whose first round found a
// cheaper one goes on from its own, one that found nothing gets it there,
// and one that ends by itself before any hand-over gets it at its end.
TEST(CoreGuidedPhaseFixtures, TheFirstTurnsModelWaitsForTheFirstHandOver) {
    const MaxSatInstance instance = weightClasses();
    const uint64_t optimum = bruteForceOptimum(instance);
    const BitVector start(static_cast<size_t>(instance.nVars));
    // Every heavy and every light unit holds, no medium one: cost 90.
    BitVector cheap(static_cast<size_t>(instance.nVars));
    for (const size_t v : {0u, 1u, 2u, 6u, 7u, 8u}) cheap.set(v, true);
    ASSERT_EQ(recount(instance, cheap), 90u);
    struct Case {
        const char* name;
        bool findsCheap;
        int lastRound;
    };
    const Case cases[] = {
        {"the first round finds a cheaper one", true, 50},
        {"the search finds nothing", false, 50},
        {"the search ends after its first round", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SatInstanceLoader loader("", instance);
        std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
        const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
        // One core per turn: the first turn ends after the first level's
        // model and one core, without the proof.
        CoreGuidedSettings settings;
        settings.coresPerTurn = 1;
        CoreGuidedPhase phase(instance, soft, *solver, settings);
        FirstRoundSearch search(instance, start, c.findsCheap ? cheap : BitVector(), c.lastRound);
        testing::internal::CaptureStdout();
        alternateWithPhases(search, SearchTurns{nullptr, &phase}, &start);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(search.resumesBeforeFirstRound, 0);
        const uint64_t cost = recount(instance, search.bestAssignment());
        EXPECT_LT(cost, recount(instance, start));
        EXPECT_LE(phase.reportedLowerBound(), optimum);
        if (c.lastRound == 1) {
            EXPECT_EQ(search.resumes, 1) << "the first turn's model reaches the search at its end";
        } else {
            EXPECT_TRUE(phase.provedOptimal());
            EXPECT_EQ(cost, optimum);
        }
        if (c.findsCheap) {
            EXPECT_EQ(search.resumes, cost < 90 ? 1 : 0);
        }
        bestProvedOptimal.store(false);
    }
}

}  // namespace
