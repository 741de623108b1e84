// Sums of weights beyond 64 bits: with the hard weight 2^63 - 1 of many
// old-format files, two hard clauses already exceed 64 bits. Flip changes,
// the objective, the total, the loop test and the final recount must be
// exact there, and the search must not trade a hard clause for soft weight
// because a wrapped sum looked larger.

#include <gtest/gtest.h>

#include <sstream>

#include "Fixtures.hpp"

using namespace lstest;

namespace {

std::vector<std::string> solveCaptured(SrSolver& solver, BitVector start) {
    testing::internal::CaptureStdout();
    solver.solve(std::move(start));
    std::vector<std::string> messages;
    std::istringstream lines(testing::internal::GetCapturedStdout());
    std::string line;
    while (std::getline(lines, line)) messages.push_back(line.size() > 11 ? line.substr(11) : line);
    return messages;
}

bool contains(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

size_t unsatisfiedHardClauses(const SrSolver& solver) {
    size_t count = 0;
    for (const ClauseView clause : solver.instance.clauses)
        if (clause.weight == solver.instance.topWeight && !clauseSatisfied(clause, solver.currentAssignment)) ++count;
    return count;
}

constexpr WideWeight kTwoTo64 = WideWeight{1} << 64;

}  // namespace

TEST(WideSums, DecimalTextIsExact) {
    const struct {
        WideWeight value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {kTwoTo64 - 1, "18446744073709551615"},
        {kTwoTo64, "18446744073709551616"},
        {WideWeight{3} * kWideTop, "27670116110564327421"},
        {~WideWeight{0}, "340282366920938463463374607431768211455"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wideDecimal(c.value), c.text);
        EXPECT_EQ(lowWord(c.value), static_cast<uint64_t>(c.value));
    }
    EXPECT_EQ(lowWord(kTwoTo64 + 5), 5u);
}

// x1 occurs in three hard clauses, so one flip changes the objective by
// about 3 * 2^63, more than a 64-bit value holds.
TEST(WideSums, FlipChangesBeyond64BitsAreExact) {
    const WeightDelta top = kWideTop;
    {
        // Hard (x1), (x1 v x2), (x1 v x3); soft (-x1) w7. All false.
        SrSolver solver(makeInstance(3, kWideTop, {{{1}, kWideTop}, {{1, 2}, kWideTop}, {{1, 3}, kWideTop}, {{-1}, 7}}),
                        quietParameters(), nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(BitVector(3)));
        EXPECT_EQ(solver.objective, 7u);
        EXPECT_EQ(solver.tryFreeFlip(0), -1) << "it would break (-x1)";
        std::vector<uint32_t> broken;
        EXPECT_EQ(solver.flipAndCollect(0, &broken, nullptr, true), 3 * top - 7);
        EXPECT_EQ(broken, (std::vector<uint32_t>{3}));
        EXPECT_EQ(solver.objective, static_cast<WideWeight>(3 * top));
        expectCountsExact(solver);
        EXPECT_EQ(solver.flipAndCollect(0, &broken, nullptr, true), -(3 * top - 7));
        EXPECT_EQ(solver.objective, 7u);
        expectCountsExact(solver);
    }
    {
        // Without the soft clause, and with (-x2 v -x3) satisfied: x1 is free.
        SrSolver solver(makeInstance(3, kWideTop, {{{1}, kWideTop}, {{1, 2}, kWideTop}, {{1, 3}, kWideTop}, {{-2, -3}, kWideTop}}),
                        quietParameters(), nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(BitVector(3)));
        EXPECT_EQ(solver.tryFreeFlip(0), 3 * top);
        EXPECT_EQ(solver.objective, static_cast<WideWeight>(4 * top));
        EXPECT_EQ(solver.objective, solver.searchTotalWeight);
        expectCountsExact(solver);
    }
}

// A weighted independent set on the path x1 - x2 - x3 - x4 with hard edges
// (-xi v -xj) and the hard (x1 v x4); soft units (xi) weigh 4, 6, 5, 2. The
// optimum {x1, x3} leaves cost 8. With four satisfied hard clauses the
// 64-bit objective wrapped to the soft weight minus 4, while three satisfied
// hard clauses wrapped to about 2^63: breaking a hard clause looked like a
// huge gain, and the search left the start for a non-solution.
TEST(WideSums, SearchFromAHardModelEndsAtTheOptimum) {
    const MaxSatInstance instance = makeInstance(4, kWideTop, {
        {{-1, -2}, kWideTop},
        {{-2, -3}, kWideTop},
        {{-3, -4}, kWideTop},
        {{1, 4}, kWideTop},
        {{1}, 4},
        {{2}, 6},
        {{3}, 5},
        {{4}, 2},
    });
    const WideWeight optimum = WideWeight{4} * kWideTop + 9;
    for (int32_t seed = 0; seed < 8; ++seed) {
        for (const bool autoParamOff : {false, true}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (autoParamOff ? " fixed parameters" : ""));
            SearchParameters parameters = quietParameters(seed);
            parameters.maxIterations = 300;
            parameters.autoParamOff = autoParamOff;
            SrSolver solver(instance, parameters, nullptr, nullptr);
            BitVector start(4);
            start.set(0, true);  // {x1}: every hard clause satisfied, cost 13
            const std::vector<std::string> lines = solveCaptured(solver, start);
            EXPECT_EQ(unsatisfiedHardClauses(solver), 0u);
            EXPECT_EQ(solver.bestObjective, optimum);
            EXPECT_EQ(satisfiedWeight(solver.instance, solver.currentAssignment), optimum);
            EXPECT_TRUE(solver.currentAssignment[0] && solver.currentAssignment[2]);
            EXPECT_TRUE(contains(lines, "final objective value: " + std::to_string(lowWord(optimum))));
            EXPECT_TRUE(contains(lines, "sr_clique_gap = 8"));
            EXPECT_TRUE(contains(lines, "number_unsatisfied_hard_clauses = 0"));
        }
    }
}

// The total is the exact clause sum plus the weight that the instance total
// carries for dropped clauses; it is congruent to the instance total.
TEST(WideSums, TotalWeightIsExact) {
    const uint64_t top = uint64_t{1} << 63;
    MaxSatInstance instance = makeInstance(3, top, {{{1}, top}, {{2}, top}, {{-3}, 5}});
    EXPECT_EQ(instance.totalWeight, 5u) << "the 64-bit total wraps";
    {
        SrSolver solver(instance, quietParameters(), nullptr, nullptr);
        EXPECT_EQ(solver.searchTotalWeight, kTwoTo64 + 5);
    }
    instance.totalWeight += 9;  // a dropped clause of weight 9
    SrSolver solver(instance, quietParameters(), nullptr, nullptr);
    EXPECT_EQ(solver.searchTotalWeight, kTwoTo64 + 14);
    EXPECT_EQ(lowWord(solver.searchTotalWeight), solver.instance.totalWeight);
}

// With hard weight 2^63 the two unsatisfied hard clauses weigh exactly 2^64,
// so the start's objective equals the wrapped 64-bit total: a loop test on
// that total ended the search before its first iteration.
TEST(WideSums, SearchEndsOnlyWhenEveryClauseIsSatisfied) {
    const uint64_t top = uint64_t{1} << 63;
    SearchParameters parameters = quietParameters();
    parameters.maxIterations = 100;
    SrSolver solver(makeInstance(3, top, {{{1}, top}, {{2}, top}, {{-3}, 5}}), parameters, nullptr, nullptr);
    const std::vector<std::string> lines = solveCaptured(solver, BitVector(3));
    EXPECT_GE(solver.iteration, 1);
    EXPECT_LT(solver.iteration, 100) << "the complete assignment ends the search";
    EXPECT_EQ(unsatisfiedHardClauses(solver), 0u);
    EXPECT_EQ(solver.bestObjective, kTwoTo64 + 5);
    EXPECT_EQ(solver.objective, solver.searchTotalWeight);
    EXPECT_TRUE(contains(lines, "sr_clique_gap = 0"));
}

// The final recount is as wide as the objective: a best objective that
// agrees with the recount only modulo 2^64 is a mismatch.
TEST(WideSums, FinalCheckComparesTheFullRecount) {
    SearchParameters parameters = quietParameters();
    parameters.maxIterations = 0;
    SrSolver solver(makeInstance(2, kWideTop, {{{1}, kWideTop}, {{2}, kWideTop}}), parameters, nullptr, nullptr);
    BitVector start(2);
    start.set(0, true);
    start.set(1, true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(solver.beginSearch(start));
    const std::string startLine = testing::internal::GetCapturedStdout();
    ASSERT_EQ(solver.bestObjective, WideWeight{2} * kWideTop);
    testing::internal::CaptureStdout();
    solver.finalCheck();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the recount agrees";

    solver.bestObjective += kTwoTo64;
    EXPECT_EXIT(solver.finalCheck(), testing::ExitedWithCode(1), "");
}
