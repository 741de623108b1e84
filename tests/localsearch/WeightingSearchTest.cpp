// The weighting search (-search 1): its flat arrays, the flip and score
// bookkeeping against a recomputation from scratch, the weight update rules
// of both schemes, the tie rule, exact costs with weights near 2^64, seeds,
// the flip limit, the rounds and the repair.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "Fixtures.hpp"
#include "instance/WcnfReader.hpp"
#include "localsearch/WeightingSolver.hpp"
#include "run/RunState.hpp"

namespace {

using lstest::makeInstance;
using lstest::randomAssignment;
using lstest::randomInstance;

WeightingSettings settingsFor(WeightingScheme scheme, uint64_t maxFlips = UINT64_MAX, int32_t seed = 1) {
    WeightingSettings settings;
    settings.scheme = scheme;
    settings.maxFlips = maxFlips;
    settings.seed = seed;
    settings.repairFlips = 0;
    return settings;
}

// The gap of `assignment` on `instance` as the other search counts it.
WideWeight gapOf(const MaxSatInstance& instance, const BitVector& assignment) {
    WideWeight total = 0;
    uint64_t wrapped = 0;
    for (const auto clause : instance.clauses) {
        total += clause.weight;
        wrapped += clause.weight;
    }
    total += instance.totalWeight - wrapped;
    return total - lstest::satisfiedWeight(instance, assignment);
}

BitVector currentOf(const WeightingSolver& search) {
    BitVector bits(search.numVars());
    for (uint32_t v = 0; v < search.numVars(); ++v) bits.set(v, search.value[v] != 0);
    return bits;
}

// The flat arrays: hard clauses first, then the soft ones, each in the
// instance's order; duplicate literals merged, a clause with a complementary
// pair left out; per variable its clauses in clause order with the sign.
TEST(WeightingSearch, TheFlatArraysPutHardClausesFirstAndMergeDuplicates) {
    const MaxSatInstance instance =
        makeInstance(3, 100, {{{1, -2}, 5}, {{2, 2, 3}, 100}, {{1, -1}, 7}, {{-1}, 100}, {{3, 1, 3}, 3}});
    const WeightingSolver search(instance, settingsFor(WeightingScheme::NuWls), nullptr, nullptr);
    const auto literal = [](int l) { return makeModelLiteral(static_cast<uint32_t>(std::abs(l) - 1), l > 0); };
    const std::vector<std::vector<ModelLiteral>> expectedClauses{
        {literal(2), literal(3)}, {literal(-1)}, {literal(1), literal(-2)}, {literal(3), literal(1)}};
    ASSERT_EQ(search.numClauses(), expectedClauses.size());
    EXPECT_EQ(search.numHardClauses, 2u);
    std::vector<uint64_t> weights;
    for (uint32_t c = 0; c < search.numClauses(); ++c) weights.push_back(search.originalWeight[c]);
    EXPECT_EQ(weights, (std::vector<uint64_t>{100, 100, 5, 3}));
    for (uint32_t c = 0; c < search.numClauses(); ++c)
        EXPECT_EQ(std::vector<ModelLiteral>(search.literalsBegin(c), search.literalsEnd(c)), expectedClauses[c]) << c;
    const std::vector<std::vector<OccurrenceEntry>> expectedOccurrences{
        {1, 2 | kSignBit, 3 | kSignBit}, {0 | kSignBit, 2}, {0 | kSignBit, 3 | kSignBit}};
    for (uint32_t v = 0; v < search.numVars(); ++v)
        EXPECT_EQ(std::vector<OccurrenceEntry>(search.occurrencesBegin(v), search.occurrencesEnd(v)),
                  expectedOccurrences[v])
            << v;
}

// Random flips, random weight changes, scheme updates and whole steps on
// small random instances (duplicate literals and complementary pairs
// included): after every operation each cached score, count, single true
// variable, falsified array, the falsified weight and the decreasing set
// equal their recomputation from scratch, and the cost equals the instance's
// own count.
TEST(WeightingSearch, IncrementalStateEqualsARecomputationAfterRandomOperations) {
    for (const WeightingScheme scheme : {WeightingScheme::NuWls, WeightingScheme::Spb}) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << "scheme " << static_cast<int>(scheme) << " seed " << seed);
            const MaxSatInstance instance = randomInstance(seed, 9, 30, 4);
            WeightingSolver search(instance, settingsFor(scheme, UINT64_MAX, static_cast<int32_t>(seed)), nullptr,
                                   nullptr);
            search.initialiseWeights();
            search.loadAssignment(randomAssignment(seed, 9));
            ASSERT_TRUE(search.checkInvariants());
            std::mt19937 random(seed);
            for (int operation = 0; operation < 400; ++operation) {
                switch (random() % 4) {
                    case 0: search.flip(static_cast<uint32_t>(random() % search.numVars())); break;
                    case 1: {
                        const auto c = static_cast<uint32_t>(random() % search.numClauses());
                        search.changeWeight(c, static_cast<int64_t>(random() % 7) - 3);
                        break;
                    }
                    case 2:
                        // Pretend a best exists so that the soft rules act too.
                        search.bestFeasible = random() % 2 == 0;
                        search.bestCostValue = random() % 60;
                        search.roundFeasible = random() % 2 == 0;
                        search.hardSmoothThreshold = random() % 3 == 0 ? UINT64_MAX : 0;
                        search.softSmoothThreshold = random() % 3 == 0 ? UINT64_MAX : 0;
                        search.updateWeights();
                        break;
                    default: search.step(); break;
                }
                ASSERT_TRUE(search.checkInvariants()) << "after operation " << operation;
                if (search.currentFeasible()) {
                    ASSERT_EQ(search.currentCost(), gapOf(instance, currentOf(search)));
                }
            }
            // The check itself sees a single wrong score.
            search.score[0] += 1;
            EXPECT_FALSE(search.checkInvariants());
        }
    }
}

// A clause of up to 255 literals keeps its true-literal count in one byte,
// a longer one in 32 bits: on either side of the edge a clause whose every
// literal turns true and false again, beside short clauses, keeps every
// count, place in a falsified array and score equal to its recomputation.
TEST(WeightingSearch, CountsOfLongClausesStayExactOnEitherSideOfTheByteWidth) {
    struct Case {
        int length;
        bool narrow;
    };
    for (const Case& test : {Case{255, true}, Case{256, false}}) {
        SCOPED_TRACE(testing::Message() << "length " << test.length);
        std::vector<lstest::TestClause> clauses;
        std::vector<int> all;
        std::vector<int> none;
        for (int v = 1; v <= test.length; ++v) {
            all.push_back(v);
            none.push_back(-v);
        }
        clauses.push_back({all, 1000});
        clauses.push_back({none, 7});
        for (int v = 1; v + 1 <= test.length; v += 17) clauses.push_back({{v, -(v + 1)}, 3});
        const MaxSatInstance instance = makeInstance(test.length, 1000, clauses);
        WeightingSolver search(instance, settingsFor(WeightingScheme::Spb), nullptr, nullptr);
        EXPECT_EQ(search.trueCount.narrow(), test.narrow);
        search.initialiseWeights();
        search.loadAssignment(BitVector(static_cast<size_t>(test.length)));
        ASSERT_TRUE(search.checkInvariants());
        // Every literal of the long positive clause true, then false again.
        for (const bool toTrue : {true, false}) {
            for (uint32_t v = 0; v < search.numVars(); ++v) {
                if ((search.value[v] != 0) != toTrue) search.flip(v);
                ASSERT_TRUE(search.checkInvariants()) << "variable " << v;
            }
            EXPECT_EQ(search.trueCount[0], toTrue ? static_cast<uint32_t>(test.length) : 0u);
            EXPECT_EQ(search.falsifiedHard.size(), toTrue ? 0u : 1u);
        }
    }
}

// Hard x1 ∨ x2 and hard ¬x1 ∨ ¬x2, soft x1 (weight 4), soft x2 (weight 2),
// soft x3 (weight 6); all false falsifies the first hard clause and every
// soft clause.
MaxSatInstance updateFixture() {
    return makeInstance(3, 100, {{{1, 2}, 100}, {{-1, -2}, 100}, {{1}, 4}, {{2}, 2}, {{3}, 6}});
}

// Clause numbers of the search: hard ones first, in order, then the soft ones.
constexpr uint32_t kHardEither = 0, kHardNotBoth = 1, kSoftX1 = 2, kSoftX2 = 3, kSoftX3 = 4;

TEST(WeightingSearch, NuWlsUpdatesHardAndSoftWeightsUnderTheirOwnConditions) {
    WeightingSolver search(updateFixture(), settingsFor(WeightingScheme::NuWls), nullptr, nullptr);
    const WeightingConstants& k = search.constants;
    ASSERT_EQ(k.hardIncrement, 30);  // weighted with hard clauses
    ASSERT_EQ(k.softIncrement, 10);
    // The normalised initial weights: weight * 3000 / average 4.
    EXPECT_EQ(search.initialWeight[kSoftX1], 3000);
    EXPECT_EQ(search.initialWeight[kSoftX2], 1500);
    EXPECT_EQ(search.initialWeight[kSoftX3], 4500);
    search.hardSmoothThreshold = 0;
    search.softSmoothThreshold = 0;

    // No feasible assignment known: soft weights start at 1, only the
    // falsified hard clause gains.
    search.initialiseWeights();
    search.loadAssignment(BitVector(3, false));
    search.updateWeights();
    EXPECT_EQ(search.weight, (std::vector<int64_t>{31, 1, 1, 1, 1}));
    ASSERT_TRUE(search.checkInvariants());

    // A best known but the current cost (12) is below it: soft weights are
    // left alone even with no hard clause falsified.
    search.flip(0);  // x1: cost 8, every hard clause holds
    search.noteCurrent();  // the first feasible assignment raises the soft weights to w_init
    EXPECT_EQ(search.weight[kSoftX2], 1500);
    search.bestCostValue = 20;
    search.updateWeights();
    EXPECT_EQ(search.weight, (std::vector<int64_t>{31, 1, 3000, 1500, 4500}));

    // Cost no better than the best and no hard clause falsified: the
    // falsified soft clauses gain s_inc until they reach w_init + delta.
    search.bestCostValue = 8;
    for (int i = 0; i < 25; ++i) search.updateWeights();
    EXPECT_EQ(search.weight[kSoftX1], 3000);
    EXPECT_EQ(search.weight[kSoftX2], 1500 + k.softCap);
    EXPECT_EQ(search.weight[kSoftX3], 4500 + k.softCap);

    // A falsified hard clause keeps the soft weights where they are.
    search.flip(1);  // x1 and x2: ¬x1 ∨ ¬x2 falsified
    const int64_t x3Before = search.weight[kSoftX3];
    search.updateWeights();
    EXPECT_EQ(search.weight[kHardNotBoth], 31);
    EXPECT_EQ(search.weight[kSoftX3], x3Before);
    ASSERT_TRUE(search.checkInvariants());

    // Smoothing: satisfied hard clauses above h_inc lose h_inc, the
    // falsified one still gains nothing that round; satisfied soft clauses
    // above s_inc lose s_inc, falsified ones keep theirs.
    search.flip(1);
    search.hardSmoothThreshold = UINT64_MAX;
    search.softSmoothThreshold = UINT64_MAX;
    search.updateWeights();
    EXPECT_EQ(search.weight[kHardEither], 1);      // satisfied, 31 > h_inc
    EXPECT_EQ(search.weight[kHardNotBoth], 1);     // satisfied again, 31 > h_inc
    EXPECT_EQ(search.weight[kSoftX1], 2990);       // satisfied
    EXPECT_EQ(search.weight[kSoftX3], x3Before);   // falsified
    ASSERT_TRUE(search.checkInvariants());
}

TEST(WeightingSearch, SpbGrowsEverySoftWeightTogetherOnlyWhenTheCostIsNoBetter) {
    WeightingSolver search(updateFixture(), settingsFor(WeightingScheme::Spb), nullptr, nullptr);
    const WeightingConstants& k = search.constants;
    // Bases in units of 1000 per average soft weight.
    EXPECT_EQ(search.initialWeight[kSoftX1], 1000);
    EXPECT_EQ(search.initialWeight[kSoftX2], 500);
    search.initialiseWeights();
    search.loadAssignment(BitVector(3, false));
    EXPECT_EQ(search.weight, (std::vector<int64_t>{1000, 1000, 0, 0, 0}));
    search.updateWeights();  // no best: only the falsified hard clause gains
    EXPECT_EQ(search.weight, (std::vector<int64_t>{1000 + 28000, 1000, 0, 0, 0}));
    search.flip(0);
    search.bestFeasible = true;
    search.bestCostValue = 8;  // = current cost
    search.updateWeights();
    EXPECT_EQ(search.weight[kSoftX1], 1001);  // r (0 + 1000) rounded, satisfied clauses too
    EXPECT_EQ(search.weight[kSoftX2], 500);
    EXPECT_EQ(search.weight[kSoftX3], 1501);
    search.updateWeights();
    EXPECT_EQ(search.weight[kSoftX1], 2003);  // 1.001 * (1001 + 1000) rounded
    search.bestCostValue = 9;  // now the current cost is better: no growth
    search.updateWeights();
    EXPECT_EQ(search.weight[kSoftX1], 2003);
    EXPECT_EQ(search.weight[kHardEither], 29000);
    ASSERT_TRUE(search.checkInvariants());
    // Halving keeps the scores exact.
    search.rescaleWeights();
    EXPECT_EQ(search.weight[kSoftX1], 1002);
    EXPECT_EQ(k.spbGrowth, 1.001);
    ASSERT_TRUE(search.checkInvariants());
}

TEST(WeightingSearch, TiesGoToTheVariableFlippedLongestAgo) {
    // Soft units x1..x4 of equal weight and the hard clause of all four:
    // from all false every variable has the same positive score.
    const MaxSatInstance instance =
        makeInstance(4, 100, {{{1}, 5}, {{2}, 5}, {{3}, 5}, {{4}, 5}, {{1, 2, 3, 4}, 100}});
    WeightingSolver search(instance, settingsFor(WeightingScheme::NuWls), nullptr, nullptr);
    search.initialiseWeights();
    search.loadAssignment(BitVector(4, false));
    ASSERT_EQ(search.decreasing.size(), 4u);
    ASSERT_LE(4, search.constants.sampleCount);  // BMS takes all four
    search.lastFlipSinceBase = {7, 3, 9, 5};
    EXPECT_EQ(search.pickDecreasing(), 1u);
    search.lastFlipSinceBase = {7, 8, 9, 2};
    EXPECT_EQ(search.pickDecreasing(), 3u);
    // A higher score wins over age (clause 1 is the soft unit x1).
    search.changeWeight(1, 10);
    EXPECT_EQ(search.pickDecreasing(), 0u);
    search.changeWeight(1, -10);
    // In a clause at a local optimum the same rule applies; of two equally
    // old candidates the first in the clause.
    search.randomWalkThreshold = 0;
    search.lastFlipSinceBase = {7, 2, 9, 2};
    EXPECT_EQ(search.pickInClause(0), 1u);
}

// The flip times are held in 32 bits past a base: when a flip would leave
// that range the base moves up by 2^31, the times of the last 2^31 flips keep
// their order (and so every tie decision), older ones become the oldest.
TEST(WeightingSearch, FlipTimesKeepTheirOrderWhenTheBaseMoves) {
    const MaxSatInstance instance =
        makeInstance(4, 100, {{{1}, 5}, {{2}, 5}, {{3}, 5}, {{4}, 5}, {{1, 2, 3, 4}, 100}});
    WeightingSolver search(instance, settingsFor(WeightingScheme::NuWls), nullptr, nullptr);
    search.initialiseWeights();
    search.loadAssignment(BitVector(4, false));
    const uint64_t now = (uint64_t{1} << 32) + 5;  // the next flip's count
    search.flips = now;
    // Variable 0 flipped 2^31 + 10 flips ago, 1 and 2 within the last 2^31.
    search.lastFlipSinceBase = {static_cast<uint32_t>(now - (uint64_t{1} << 31) - 10),
                                static_cast<uint32_t>(now - 1000), static_cast<uint32_t>(now - 10), 0};
    search.flip(3);
    EXPECT_EQ(search.lastFlipBase, uint64_t{1} << 31);
    EXPECT_EQ(search.lastFlipOf(3), now);
    EXPECT_EQ(search.lastFlipOf(1), now - 1000);
    EXPECT_EQ(search.lastFlipOf(2), now - 10);
    EXPECT_EQ(search.lastFlipSinceBase[0], 0u);
    EXPECT_TRUE(search.checkInvariants());
    search.flip(3);  // back to all false: all four decreasing again
    ASSERT_EQ(search.decreasing.size(), 4u);
    search.lastFlipSinceBase[3] = search.lastFlipSinceBase[2] + 1;
    EXPECT_EQ(search.pickDecreasing(), 0u) << "the oldest";
    search.lastFlipSinceBase[0] = search.lastFlipSinceBase[1] + 1;
    EXPECT_EQ(search.pickDecreasing(), 1u) << "then the one flipped 1000 flips before";
}

// Weights near 2^63 and soft sums near 2^64 (top 2^64 - 1, the instance's
// total wrapping several times): every cost is exact, also with NuWLS
// searching the unit x2 as the soft clause ¬x1 it stands for (x2 occurs only
// there and in the hard clause ¬x1 ∨ ¬x2), whose cost counts x2 at its best
// value.
TEST(WeightingSearch, CostsNearTwoToThe64AreExact) {
    constexpr uint64_t kTop = UINT64_MAX;
    constexpr uint64_t kBig = 9223372036854775807u;  // 2^63 - 1
    for (const bool fold : {false, true}) {
    for (const WeightingScheme scheme : {WeightingScheme::NuWls, WeightingScheme::Spb}) {
        MaxSatInstance instance = makeInstance(
            3, kTop, {{{1}, kBig}, {{2}, kBig + 1}, {{-1, -2}, kTop}, {{-1, 3}, kTop}, {{3}, kBig - 6}});
        instance.totalWeight += 5;  // a clause the instance dropped as falsified
        WeightingSettings settings = settingsFor(scheme, 10000);
        settings.foldLabels = fold;
        WeightingSolver search(instance, settings, nullptr, nullptr);
        const bool folds = fold && scheme == WeightingScheme::NuWls;
        EXPECT_EQ(search.foldedLabels.size(), folds ? 1u : 0u);
        search.initialiseWeights();
        search.loadAssignment(BitVector(3, false));
        // All false, and with the fold x2 true (¬x1 holds).
        BitVector start(3, false);
        start.set(1, folds);
        const WideWeight startCost = (folds ? WideWeight{kBig} : (WideWeight{1} << 64) - 1) + (kBig - 6) + 5;
        EXPECT_EQ(search.currentCost(), startCost);
        EXPECT_EQ(search.currentCost(), gapOf(instance, start));
        search.runRound(BitVector(3, false));
        ASSERT_TRUE(search.bestIsFeasible());
        // The optimum satisfies x2 (weight 2^63) and x3 and falsifies x1.
        EXPECT_EQ(search.bestCost(), WideWeight{kBig} + 5);
        EXPECT_EQ(search.bestCost(), gapOf(instance, search.bestAssignment()));
        ASSERT_TRUE(search.checkInvariants());
    }
    }
}

TEST(WeightingSearch, ASeedFixesTheRunAndTheFlipLimitCountsFlips) {
    // x1 and ¬x1 as soft units: no assignment satisfies everything, so only
    // the limit ends the round.
    const MaxSatInstance base = randomInstance(5, 30, 120, 3);
    for (const WeightingScheme scheme : {WeightingScheme::NuWls, WeightingScheme::Spb}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        const auto run = [&](int32_t seed) {
            WeightingSolver search(base, settingsFor(scheme, 20000, seed), nullptr, nullptr);
            EXPECT_EQ(search.runRound(BitVector(30, false)), RoundEnd::Limit);
            EXPECT_EQ(search.flips, 20000u);
            return std::vector<uint64_t>{search.weightUpdates, search.bestUpdates, search.flipsAtBest,
                                         static_cast<uint64_t>(search.bestCost())};
        };
        EXPECT_EQ(run(3), run(3));
    }
}

TEST(WeightingSearch, RoundsContinueFromAGivenAssignmentKeepingTheBestAndTheCounts) {
    const MaxSatInstance instance = randomInstance(11, 40, 160, 3);
    WeightingSolver search(instance, settingsFor(WeightingScheme::NuWls, 1000000), nullptr, nullptr);
    EXPECT_EQ(search.runRound(BitVector(40, false), 2000), RoundEnd::Stall);
    EXPECT_GE(search.flips - search.flipsAtBest, 2000u);
    const uint64_t flipsAfterFirst = search.flips;
    ASSERT_TRUE(search.bestIsFeasible());
    const WideWeight firstBest = search.bestCost();
    const BitVector best = search.bestAssignment();
    EXPECT_EQ(firstBest, gapOf(instance, best));

    EXPECT_EQ(search.runRound(best, 3000), RoundEnd::Stall);
    EXPECT_GT(search.flips, flipsAfterFirst + 3000 - 1);
    EXPECT_LE(search.bestCost(), firstBest);
    EXPECT_EQ(search.bestCost(), gapOf(instance, search.bestAssignment()));
    EXPECT_EQ(search.rounds, 2u);

    // A stop request ends a round at its first check.
    runStopRequested.store(true);
    const uint64_t before = search.flips;
    EXPECT_EQ(search.runRound(best), RoundEnd::Stop);
    runStopRequested.store(false);
    EXPECT_EQ(search.flips, before);
    EXPECT_LE(search.bestCost(), firstBest);
}

// SPB restarts from the best with fresh weights once a round has gone
// restartFlips flips without a new best; NuWLS, whose weights stay bounded,
// never restarts and keeps the weights it learnt.
TEST(WeightingSearch, RestartsGoBackToTheBestWithFreshWeights) {
    const MaxSatInstance instance = randomInstance(11, 40, 160, 3);
    for (const WeightingScheme scheme : {WeightingScheme::NuWls, WeightingScheme::Spb}) {
        WeightingSettings settings = settingsFor(scheme, 60000);
        settings.restartFlips = 700;
        WeightingSolver search(instance, settings, nullptr, nullptr);
        search.runRound(BitVector(40, false));
        EXPECT_EQ(search.restarts > 0, scheme == WeightingScheme::Spb);
        EXPECT_EQ(search.flips, 60000u);
        ASSERT_TRUE(search.bestIsFeasible());
        EXPECT_EQ(search.bestCost(), gapOf(instance, search.bestAssignment()));
        ASSERT_TRUE(search.checkInvariants());
    }
}

// A later round (after a SAT-based phase) starts SPB's weights afresh, as a
// restart does, but goes on with the weights NuWLS has learnt so far.
TEST(WeightingSearch, ALaterRoundKeepsNuWlsWeightsAndStartsSpbWeightsAfresh) {
    const MaxSatInstance instance = randomInstance(13, 40, 160, 3);
    for (const WeightingScheme scheme : {WeightingScheme::NuWls, WeightingScheme::Spb}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        WeightingSolver search(instance, settingsFor(scheme, 20000), nullptr, nullptr);
        search.runRound(BitVector(40, false));
        ASSERT_GT(search.weightUpdates, 0u);
        const std::vector<int64_t> learnt = search.weight;
        search.initialiseWeights();
        const std::vector<int64_t> fresh = search.weight;
        ASSERT_NE(learnt, fresh);
        search.weight = learnt;
        search.settings.maxFlips = search.flips;  // the next round only starts
        search.runRound(search.bestAssignment());
        EXPECT_EQ(search.weight, scheme == WeightingScheme::NuWls ? learnt : fresh);
        ASSERT_TRUE(search.checkInvariants());
    }
}

TEST(WeightingSearch, TheRepairMovesAnInfeasibleSearchToAModelOfTheHardClauses) {
    // Hard x1 ∨ x2, ¬x1 ∨ x3, ¬x2 ∨ ¬x3 ∨ x4, soft units against every variable.
    MaxSatInstance instance = makeInstance(4, 100,
                                           {{{1, 2}, 100}, {{-1, 3}, 100}, {{-2, -3, 4}, 100},
                                            {{-1}, 3}, {{-2}, 3}, {{-3}, 3}, {{-4}, 3}});
    WeightingSolver search(instance, settingsFor(WeightingScheme::NuWls), nullptr, &instance);
    search.initialiseWeights();
    search.loadAssignment(BitVector(4, false));
    ASSERT_FALSE(search.currentFeasible());
    search.repairThroughSat();
    EXPECT_TRUE(search.currentFeasible());
    EXPECT_EQ(search.repairs, 1u);
    ASSERT_TRUE(search.checkInvariants());

    // In a round: a repair after every flip without a feasible assignment.
    WeightingSettings settings = settingsFor(WeightingScheme::NuWls, 500);
    settings.repairFlips = 1;
    WeightingSolver inRound(instance, settings, nullptr, &instance);
    inRound.runRound(BitVector(4, false));
    EXPECT_TRUE(inRound.bestIsFeasible());
    EXPECT_EQ(inRound.bestCost(), 3u);  // only x2 true
    ASSERT_TRUE(inRound.checkInvariants());
}

}  // namespace

namespace {

// Hard clauses first, and the soft clauses of two or more literals become
// label clauses C | b (hard, in place) with their units (-b) at the end: the
// reader's form, with each label's list holding its unit first.
constexpr const char* kLabelledText =
    "p wcnf 5 9 100\n100 1 2 0\n100 -1 3 0\n100 -2 -3 4 0\n100 -4 5 0\n"
    "3 -1 -5 0\n2 2 5 0\n4 -3 -4 0\n1 1 0\n5 -2 4 5 0\n";

MaxSatInstance readLabelled() {
    // The process id keeps tests that run side by side off each other's file.
    const std::string path = testing::TempDir() + "weighting-labelled-" + std::to_string(getpid()) + ".wcnf";
    std::ofstream(path) << kLabelledText;
    MaxSatInstance instance;
    testing::internal::CaptureStdout();
    const bool read = readWcnfFile(path, instance, 2147483647);
    testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    EXPECT_TRUE(read);
    return instance;
}

// A random instance of clauses without a repeated variable, hard first when
// `hardFirst`, else in drawn order.
MaxSatInstance randomDistinct(uint32_t seed, bool hardFirst) {
    std::mt19937 random(seed);
    std::vector<lstest::TestClause> hard;
    std::vector<lstest::TestClause> all;
    const int variables = 30;
    for (int k = 0; k < 120; ++k) {
        lstest::TestClause clause;
        const int length = 1 + static_cast<int>(random() % 4);
        const int first = 1 + static_cast<int>(random() % variables);
        for (int i = 0; i < length; ++i) {
            const int v = (first + 7 * i - 1) % variables + 1;
            clause.literals.push_back(random() % 2 ? v : -v);
        }
        clause.weight = random() % 3 == 0 ? 1000 : 1 + random() % 50;
        (hardFirst && clause.weight == 1000 ? hard : all).push_back(clause);
    }
    for (int v = 1; v <= variables; ++v) all.push_back({{v}, 1});  // every variable occurs
    hard.insert(hard.end(), all.begin(), all.end());
    return makeInstance(variables, 1000, hard);
}

}  // namespace

// Reading the instance's own arrays in place of a copy is taken exactly when
// they have the form the search builds, and then the search takes the very
// same steps as with a copy of its own.
TEST(WeightingSearch, SharedInstanceArraysGiveTheSameSearchAsACopy) {
    struct Case {
        const char* name;
        MaxSatInstance instance;
        bool shareable;
    };
    MaxSatInstance softFirst = makeInstance(3, 100, {{{1, 2}, 4}, {{-1, 3}, 100}, {{2}, 1}, {{3}, 1}});
    MaxSatInstance repeated = makeInstance(3, 100, {{{1, 2}, 100}, {{-1, 3, -1}, 100}, {{2}, 1}, {{3}, 1}});
    MaxSatInstance withoutLists = randomDistinct(5, true);
    withoutLists.occurrences.release();
    Case cases[] = {
        {"labelled by the reader", readLabelled(), true},
        {"hard clauses first", randomDistinct(3, true), true},
        {"hard clauses first, other draw", randomDistinct(4, true), true},
        {"a soft clause before a hard one", std::move(softFirst), false},
        {"a repeated variable", std::move(repeated), false},
        {"no occurrence lists held", std::move(withoutLists), false},
    };
    ASSERT_GT(cases[0].instance.numAddedLabels, 0);
    ASSERT_TRUE(cases[0].instance.labelListsUnitFirst);
    for (const WeightingScheme scheme : {WeightingScheme::Spb, WeightingScheme::NuWls}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scheme == WeightingScheme::Spb ? " (SPB)" : " (NuWLS)"));
            WeightingSettings settings = settingsFor(scheme, 20000, 7);
            // Folded labels make clauses of the search's own (below).
            settings.foldLabels = false;
            WeightingSolver copy(c.instance, settings, nullptr, nullptr);
            settings.shareInstanceArrays = true;
            WeightingSolver shared(c.instance, settings, nullptr, nullptr);
            EXPECT_FALSE(copy.sharesInstanceArrays);
            EXPECT_EQ(shared.sharesInstanceArrays, c.shareable);
            if (c.shareable) {
                EXPECT_EQ(shared.clauseLiterals, c.instance.clauses.literals().data());
            }
            ASSERT_EQ(shared.numClauses(), copy.numClauses());
            ASSERT_EQ(shared.numHardClauses, copy.numHardClauses);

            const BitVector start = randomAssignment(11, copy.numVars());
            testing::internal::CaptureStdout();
            const RoundEnd copyEnd = copy.runRound(start);
            const RoundEnd sharedEnd = shared.runRound(start);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(sharedEnd, copyEnd);
            EXPECT_GT(copy.flips, 0u);
            EXPECT_EQ(shared.flips, copy.flips);
            EXPECT_EQ(shared.weightUpdates, copy.weightUpdates);
            EXPECT_EQ(shared.bestAssignment(), copy.bestAssignment());
            EXPECT_EQ(shared.bestIsFeasible(), copy.bestIsFeasible());
            if (copy.bestIsFeasible()) {
                EXPECT_EQ(shared.bestCost(), copy.bestCost());
            }
            EXPECT_EQ(shared.value, copy.value);
            EXPECT_EQ(shared.weight, copy.weight);
            EXPECT_EQ(shared.decreasing.items(), copy.decreasing.items()) << "the same order of operations";
            EXPECT_EQ(shared.falsifiedSoft.items(), copy.falsifiedSoft.items());
            EXPECT_TRUE(shared.checkInvariants());
        }
    }
}

// A folded label's clause is not the instance's: NuWLS, which folds, then
// builds arrays of its own, while SPB, which does not, still shares them.
TEST(WeightingSearch, FoldedLabelsKeepTheSearchFromSharingTheInstanceArrays) {
    const MaxSatInstance labelled = readLabelled();
    for (const WeightingScheme scheme : {WeightingScheme::Spb, WeightingScheme::NuWls}) {
        WeightingSettings settings = settingsFor(scheme, 20000, 7);
        settings.shareInstanceArrays = true;
        const WeightingSolver search(labelled, settings, nullptr, nullptr);
        const bool folds = scheme == WeightingScheme::NuWls;
        EXPECT_EQ(search.foldedLabels.empty(), !folds);
        EXPECT_EQ(search.sharesInstanceArrays, !folds);
    }
}
