// Where SPB gives way to NuWLS's scheme: instances with hard clauses whose
// soft clauses are all units with weights of at most eight values spanning
// a factor of 100 or more.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Fixtures.hpp"
#include "localsearch/SchemeChoice.hpp"
#include "localsearch/WeightingSolver.hpp"

namespace {

using lstest::kWideTop;
using lstest::makeInstance;
using lstest::TestClause;

constexpr uint64_t kTop = 1000000;

struct ChoiceCase {
    const char* name;
    uint64_t top;
    std::vector<TestClause> clauses;
    bool spread;
};

TEST(SchemeChoice, SoftUnitsWhoseWeightsSpanAHundredfoldWithHardClauses) {
    const std::vector<ChoiceCase> cases{
        {"weights 3 and 300", kTop, {{{1, 2}, kTop}, {{-1}, 3}, {{-2}, 300}}, true},
        {"weights 3 and 299", kTop, {{{1, 2}, kTop}, {{-1}, 3}, {{-2}, 299}}, false},
        {"three classes, the outer two far apart", kTop,
         {{{1, 2, 3}, kTop}, {{-1}, 240}, {{-2}, 800}, {{-3}, 40000}}, true},
        {"eight classes", kTop,
         {{{1, 2}, kTop}, {{-1}, 3}, {{-2}, 300}, {{1}, 4}, {{2}, 5}, {{3}, 6}, {{-3}, 7}, {{1}, 8}, {{2}, 9}, {{3}, 3}},
         true},
        {"nine classes", kTop,
         {{{1, 2}, kTop}, {{-1}, 3}, {{-2}, 300}, {{1}, 4}, {{2}, 5}, {{3}, 6}, {{-3}, 7}, {{1}, 8}, {{2}, 9}, {{3}, 10}},
         false},
        {"one soft clause is binary", kTop, {{{1, 2}, kTop}, {{-1}, 3}, {{-2}, 300}, {{1, 2}, 5}}, false},
        {"no hard clause", kTop, {{{-1}, 3}, {{-2}, 300}}, false},
        {"no soft clause", kTop, {{{1, 2}, kTop}}, false},
        {"weights near 2^63", kWideTop, {{{1, 2}, kWideTop}, {{-1}, 1}, {{-2}, uint64_t{1} << 62}}, true},
        {"equal weights near 2^63", kWideTop,
         {{{1, 2}, kWideTop}, {{-1}, uint64_t{1} << 62}, {{-2}, uint64_t{1} << 62}}, false},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MaxSatInstance instance = makeInstance(3, c.top, c.clauses);
        EXPECT_EQ(spreadWeightSoftUnits(instance), c.spread);
    }
}

WeightingSettings spbSettings(uint64_t maxFlips) {
    WeightingSettings settings;
    settings.scheme = WeightingScheme::Spb;
    settings.maxFlips = maxFlips;
    settings.seed = 1;
    settings.repairFlips = 0;
    return settings;
}

// A covering instance of the weight-class shape: x1..x4 are items, the soft
// unit (-xi) charges the item's weight; the hard clauses ask for x1 or x2,
// x2 or x3, x3 or x4, and forbid x2 with x3. The cheapest cover takes x1
// and x3 at 240 + 240, x2 and x4 would cost 40000 + 800.
TEST(SchemeChoice, TheSearchRunsNuWlsOnSpreadWeightsAndFindsTheCheapestCover) {
    const MaxSatInstance instance = makeInstance(4, kTop,
                                                 {{{1, 2}, kTop},
                                                  {{2, 3}, kTop},
                                                  {{3, 4}, kTop},
                                                  {{-2, -3}, kTop},
                                                  {{-1}, 240},
                                                  {{-2}, 40000},
                                                  {{-3}, 240},
                                                  {{-4}, 800}});
    WeightingSolver search(instance, spbSettings(20000), nullptr, nullptr);
    EXPECT_EQ(search.settings.scheme, WeightingScheme::NuWls);
    EXPECT_EQ(search.constants.softCap, weightingConstantsFor(WeightingScheme::NuWls, true, true, 1.0).softCap);
    search.runRound(BitVector(4, false));
    ASSERT_TRUE(search.bestIsFeasible());
    EXPECT_EQ(static_cast<int64_t>(search.bestCost()), 480);
    // The only cover of that cost, variables numbered in order of first occurrence.
    const BitVector best = search.bestAssignment();
    EXPECT_TRUE(best[0] && !best[1] && best[2] && !best[3]);

    // Weights within a factor of 100 keep SPB.
    const MaxSatInstance close = makeInstance(2, kTop, {{{1, 2}, kTop}, {{-1}, 240}, {{-2}, 800}});
    const WeightingSolver spb(close, spbSettings(100), nullptr, nullptr);
    EXPECT_EQ(spb.settings.scheme, WeightingScheme::Spb);
}

}  // namespace
