// The weighted choice of an unsatisfied clause, the random walk and the
// plateau moves.

#include <gtest/gtest.h>

#include "Fixtures.hpp"
#include "localsearch/Random.hpp"

using namespace lstest;

namespace {

// Units (x1)..(x5) with weights 1..5, then a clause without literals (w 9).
MaxSatInstance unitsAndEmpty() {
    // Clause k is the unit of internal variable k, so making that variable false leaves clause k,
    // of weight k + 1, unsatisfied. Clause 5 has no literal that could ever satisfy it.
    return makeInstance(5, 100, {{{1}, 1}, {{2}, 2}, {{3}, 3}, {{4}, 4}, {{5}, 5}, {{}, 9}});
}
MaxSatInstance unitsOnly() {
    return makeInstance(5, 100, {{{1}, 1}, {{2}, 2}, {{3}, 3}, {{4}, 4}, {{5}, 5}});
}

// Takes internal indices from 0, which here are clause indices too: {0, 2, 4} leaves the clauses
// of weight 1, 3 and 5 unsatisfied.
BitVector trueExcept(std::initializer_list<uint32_t> falseVariables) {
    BitVector assignment(5, true);
    for (const uint32_t v : falseVariables) assignment.set(v, false);
    return assignment;
}

}  // namespace

TEST(PickUnsatClause, Cases) {
    struct Case {
        const char* name;
        bool withEmptyClause;
        std::initializer_list<uint32_t> falseVariables;
        // 1000 draws from at most six clauses miss a given one with a chance of no more than
        // (5/6)^1000, so the heaviest hit is in effect the heaviest unsatisfied clause. With 0 the
        // choice comes from the sample rebuilt out of the candidates.
        int32_t maxRandomClauses;
        // With 1 the first hit is returned; 0 or less keeps drawing and takes the heaviest hit.
        int32_t perturbToWeights;
        uint32_t expected;
    };
    const Case cases[] = {
        {"no unsatisfied clause", false, {}, 1000, 1, kNoClause},
        // Sampling meets the clause without literals: it may be returned.
        {"only the empty clause, sampled", true, {}, 1000, 1, 5},
        // The rebuilt sample excludes it.
        {"only the empty clause, rebuilt", true, {}, 0, 1, kNoClause},
        {"one clause, sampled", false, {2}, 1000, 1, 2},
        {"one clause, rebuilt", false, {2}, 0, 1, 2},
        // No early stop: the heaviest of all hits.
        {"no early stop takes the heaviest hit", false, {0, 2, 4}, 1000, 0, 4},
        {"the empty clause is the heaviest hit", true, {0, 2, 4}, 1000, 0, 5},
        {"negative perturbToWeights is no early stop", false, {0, 2, 4}, 1000, -3, 4},
        // Sampling draws nothing and the rebuilt sample is not used.
        {"negative maxRandomClauses finds nothing", false, {0, 2, 4}, -1, 1, kNoClause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchParameters parameters = quietParameters(11);
        parameters.maxRandomClauses = c.maxRandomClauses;
        parameters.perturbToWeights = c.perturbToWeights;
        SrSolver solver(c.withEmptyClause ? unitsAndEmpty() : unitsOnly(), parameters, nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(trueExcept(c.falseVariables)));
        EXPECT_EQ(solver.pickUnsatClause(), c.expected);
    }
}

// The choice is replayed on a copy of the generator state, so both the clause and the number of
// draws are pinned down.
TEST(PickUnsatClause, FirstHitWithPerturbToWeightsOne) {
    SrSolver solver(unitsAndEmpty(), quietParameters(5), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(trueExcept({1, 3})));
    uint64_t replay = solver.searchRng;
    uint32_t expected = kNoClause;
    while (expected == kNoClause) {
        // The index is drawn from all 6 clauses, the one without literals included. Draws that
        // land on the satisfied clauses 0, 2 and 4 are used up without a result.
        const uint32_t k = lehmerIndex(replay, 6);
        if (k == 1 || k == 3 || k == 5) expected = k;
    }
    EXPECT_EQ(solver.pickUnsatClause(), expected);
    // Equal states mean that the solver stopped drawing at the hit; one more draw would shift
    // every later random decision.
    EXPECT_EQ(solver.searchRng, replay);
}

// Candidates may be stale, since satisfying a clause does not take it off the list. The rebuild
// drops such entries, keeps the order of the others and stores the result as the new candidate
// list.
TEST(PickUnsatClause, RebuildFiltersCandidatesAndDrawsOnce) {
    SearchParameters parameters = quietParameters(8);
    parameters.maxRandomClauses = 0;
    SrSolver solver(unitsAndEmpty(), parameters, nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(trueExcept({0, 2, 4})));
    EXPECT_EQ(solver.unsatCandidates.items(), (std::vector<uint32_t>{0, 2, 4}));
    solver.flipVariable(2, true);  // satisfies clause 2: a stale candidate
    solver.flipVariable(1, true);  // breaks clause 1 and records it
    EXPECT_EQ(solver.unsatCandidates.items(), (std::vector<uint32_t>{0, 2, 4, 1}));

    uint64_t replay = solver.searchRng;
    const uint32_t picked = solver.pickUnsatClause();
    // Of {0, 2, 4, 1}, clause 2 is satisfied again and falls out; clause 1 keeps its place at the
    // end.
    EXPECT_EQ(solver.unsatSample, (std::vector<uint32_t>{0, 4, 1}));
    EXPECT_EQ(solver.unsatCandidates.items(), solver.unsatSample);
    // maxRandomClauses + 1 = 1 draw from the sample.
    EXPECT_EQ(picked, solver.unsatSample[lehmerIndex(replay, 3)]);
    EXPECT_EQ(solver.searchRng, replay);

    // A single-clause sample is taken without a draw.
    solver.flipVariable(0, true);
    // Variables 0 and 1 are true again, so only clause 4 is left in the sample.
    solver.flipVariable(1, true);
    replay = solver.searchRng;
    EXPECT_EQ(solver.pickUnsatClause(), 4u);
    EXPECT_EQ(solver.searchRng, replay);
}

// The candidate list can miss an unsatisfied clause, so an empty list is no proof that every
// clause is satisfied. The choice has to look beyond it before it answers kNoClause.
TEST(PickUnsatClause, AnUnsatisfiedClauseMissingFromTheCandidatesIsFoundAgain) {
    SearchParameters parameters = quietParameters(4);
    parameters.maxRandomClauses = 0;
    SrSolver solver(unitsAndEmpty(), parameters, nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(trueExcept({})));
    // A flip that does not record what it breaks, as a random walk's flips:
    // clause 3 is unsatisfied but no candidate.
    solver.flipAndCollect(3, nullptr, nullptr, false);
    // Clause 5 is unsatisfied all along, yet it is no candidate: clauses without literals are not
    // listed.
    EXPECT_TRUE(solver.unsatCandidates.empty());
    EXPECT_EQ(solver.pickUnsatClause(), 3u);
    EXPECT_EQ(solver.unsatCandidates.items(), (std::vector<uint32_t>{3}));
    // Only the clause without literals is left unsatisfied: none.
    solver.flipVariable(3, true);
    // The list still holds clause 3 from the previous call, now satisfied, and must not yield it.
    EXPECT_EQ(solver.pickUnsatClause(), kNoClause);
}

// The weight 0 clause does enter the sample, so the answer kNoClause comes from its weight and not
// from the filter.
TEST(PickUnsatClause, SingleWeightlessClauseIsNone) {
    SearchParameters parameters = quietParameters();
    parameters.maxRandomClauses = 0;
    SrSolver solver(makeInstance(1, 100, {{{1}, 0}}), parameters, nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(1)));
    EXPECT_EQ(solver.pickUnsatClause(), kNoClause);
    EXPECT_EQ(solver.unsatSample, (std::vector<uint32_t>{0}));
}

TEST(RandomWalk, OneFlipWithGeomOne) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const MaxSatInstance instance = randomInstance(seed, 20, 60, 3);
        SearchParameters parameters = quietParameters(static_cast<int32_t>(seed));
        // A geometric draw with probability 1 is 0, which leaves the walk its first flip and no
        // further one.
        parameters.geomParameter = 1.0;
        SrSolver solver(instance, parameters, nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(randomAssignment(seed, 20)));
        const BitVector before = solver.currentAssignment;
        ASSERT_TRUE(solver.randomWalk());
        ASSERT_EQ(solver.walkFlipped.size(), 1u);
        const uint32_t flipped = solver.walkFlipped.items()[0];
        // Exactly the variable listed in walkFlipped differs; every other one keeps its value.
        for (uint32_t v = 0; v < 20; ++v) EXPECT_EQ(solver.currentAssignment[v] != before[v], v == flipped);
        expectCountsExact(solver);
        expectRecordsExact(solver);
    }
}

TEST(RandomWalk, LongWalksFlipEachVariableOnceAndQueueWhatTheyBreak) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const MaxSatInstance instance = randomInstance(seed, 30, 90, 4);
        SearchParameters parameters = quietParameters(static_cast<int32_t>(seed));
        // The draw has mean (1 - 0.1) / 0.1 = 9, so most of these walks go on for several flips.
        parameters.geomParameter = 0.1;
        SrSolver solver(instance, parameters, nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(randomAssignment(seed, 30)));
        const BitVector before = solver.currentAssignment;
        const std::vector<uint32_t> queuedBefore = solver.unsatQueue.contents();
        ASSERT_TRUE(solver.randomWalk());
        size_t changed = 0;
        for (uint32_t v = 0; v < 30; ++v) {
            const bool differs = solver.currentAssignment[v] != before[v];
            changed += differs;
            // A variable flipped twice would be listed in walkFlipped but have its old value back,
            // so this equality also shows that no variable is flipped a second time.
            EXPECT_EQ(differs, solver.walkFlipped.contains(v)) << v;
        }
        EXPECT_EQ(changed, solver.walkFlipped.size());
        std::vector<uint32_t> expectedQueue = queuedBefore;
        // Mirrors the queue's rule: broken clauses are appended in the order in which they broke,
        // and one that is already waiting is not queued again. brokenClauses must therefore still
        // cover the whole walk when randomWalk returns.
        for (const uint32_t k : solver.brokenClauses) {
            if (std::find(expectedQueue.begin(), expectedQueue.end(), k) == expectedQueue.end()) expectedQueue.push_back(k);
            EXPECT_TRUE(solver.unsatCandidates.contains(k));
        }
        EXPECT_EQ(solver.unsatQueue.contents(), expectedQueue);
        // The counts are checked but not the records of unsatisfied clauses: a longer walk may
        // drop a clause that it continued from.
        expectCountsExact(solver);
    }
}

TEST(RandomWalk, EndsWithoutStartClause) {
    struct Case {
        const char* name;
        int32_t maxRandomClauses;
        std::initializer_list<uint32_t> falseVariables;
        // False means that no start clause was found; a start clause that offers nothing to flip
        // still gives true.
        bool result;
    };
    const Case cases[] = {
        {"negative maxRandomClauses", -1, {0, 1}, false},
        {"every clause satisfied", 1000, {}, false},
        // Sampling hits the clause without literals: nothing to flip, the
        // walk ends at once but counts as done.
        {"clause without literals", 1000, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchParameters parameters = quietParameters(3);
        parameters.maxRandomClauses = c.maxRandomClauses;
        parameters.geomParameter = 0.5;
        // The case name selects the instance, so renaming that case means changing this string
        // too.
        const bool withEmpty = std::string(c.name) == "clause without literals";
        SrSolver solver(withEmpty ? unitsAndEmpty() : unitsOnly(), parameters, nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(trueExcept(c.falseVariables)));
        const BitVector before = solver.currentAssignment;
        EXPECT_EQ(solver.randomWalk(), c.result);
        EXPECT_EQ(solver.currentAssignment, before);
    }
}

TEST(PlateauMoves, NeverLowerAndNeverQueue) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        SrSolver solver(randomInstance(seed, 25, 50, 3), quietParameters(static_cast<int32_t>(seed)), nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(randomAssignment(seed, 25)));
        const std::vector<uint32_t> queued = solver.unsatQueue.contents();
        const WideWeight before = solver.objective;
        // No state of this generator maps to itself and its period is 2^31 - 2, so a changed state
        // proves that the plateau moves drew random numbers rather than returning at once.
        const uint64_t rngBefore = solver.searchRng;
        solver.plateauMoves();
        EXPECT_GE(solver.objective, before);
        EXPECT_NE(solver.searchRng, rngBefore);
        // Plateau moves may not add clauses to the queue or take any off; the assignment may
        // change, but only at an equal or higher objective.
        EXPECT_EQ(solver.unsatQueue.contents(), queued);
        expectCountsExact(solver);
        expectRecordsExact(solver);
    }
}
