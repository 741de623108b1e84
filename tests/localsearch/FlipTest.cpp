// Flips keep the incremental state equal to a full recomputation: counts,
// objective, the parity of the best and accepted assignments, the records
// of unsatisfied clauses, and the exact work counter.

#include <gtest/gtest.h>

#include <random>

#include "Fixtures.hpp"
#include "localsearch/Random.hpp"

using namespace lstest;

namespace {

// x1 -> internal 0, x2 -> 1, x3 -> 2 (order of first occurrence).
MaxSatInstance fourClauses() {
    return makeInstance(3, 100, {
        {{1, 2}, 3},    // 0
        {{-1}, 5},      // 1
        {{1, 3}, 7},    // 2
        {{-1, 2}, 2},   // 3
    });
}

}  // namespace

TEST(Flip, ReportsDeltaBrokenAndDoublySatisfiedClauses) {
    SrSolver solver(fourClauses(), quietParameters(), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(3)));
    EXPECT_EQ(solver.objective, 7u);
    EXPECT_EQ(solver.unsatCandidates.items(), (std::vector<uint32_t>{0, 2}));
    const uint64_t visits = solver.clauseVisits;

    std::vector<uint32_t> broken;
    std::vector<uint32_t> doubled;
    EXPECT_EQ(solver.flipAndCollect(0, &broken, &doubled, true), 3);
    EXPECT_EQ(broken, (std::vector<uint32_t>{1, 3}));
    EXPECT_TRUE(doubled.empty());
    EXPECT_EQ(solver.unsatCandidates.items(), (std::vector<uint32_t>{0, 2, 1, 3}));
    EXPECT_EQ(solver.clauseVisits, visits + 4);
    expectCountsExact(solver);

    broken.clear();
    EXPECT_EQ(solver.flipAndCollect(1, &broken, &doubled, false), 2);
    EXPECT_TRUE(broken.empty());
    EXPECT_EQ(doubled, (std::vector<uint32_t>{0}));
    EXPECT_EQ(solver.clauseVisits, visits + 6);
    expectCountsExact(solver);

    // Without recordUnsat the broken clause is left to the caller.
    solver.flipVariable(1, false);
    EXPECT_EQ(solver.trueCounts[3], 0);
    EXPECT_EQ(solver.unsatCandidates.size(), 4u);
    expectCountsExact(solver);

    // The parity bits: x1 flipped once, x2 twice.
    EXPECT_TRUE(solver.changedSinceBest[0]);
    EXPECT_FALSE(solver.changedSinceBest[1]);
    EXPECT_EQ(solver.changedSinceBestSet.items(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(solver.changedSinceAcceptedSet.items(), (std::vector<uint32_t>{0, 1}));
}

TEST(Flip, TryFreeFlipRefusesToBreakAndCountsTheTrial) {
    SrSolver solver(fourClauses(), quietParameters(), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(3)));
    const uint64_t visits = solver.clauseVisits;
    const BitVector before = solver.currentAssignment;

    // x1 is the only true literal of clause 1 (second entry of its list).
    EXPECT_EQ(solver.tryFreeFlip(0), -1);
    EXPECT_EQ(solver.clauseVisits, visits + 2);
    EXPECT_EQ(solver.currentAssignment, before);
    EXPECT_TRUE(solver.changedSinceBestSet.empty());

    // x3 only satisfies clause 2: the trial and the flip count once each.
    EXPECT_EQ(solver.tryFreeFlip(2), 7);
    EXPECT_EQ(solver.clauseVisits, visits + 2 + 2);
    EXPECT_TRUE(solver.currentAssignment[2]);
    EXPECT_EQ(solver.objective, 14u);
    expectCountsExact(solver);
}

TEST(Flip, DuplicateAndComplementaryLiteralsAreCountedPerOccurrence) {
    // (x1 v x1) and the tautology (x1 v -x1).
    SrSolver solver(makeInstance(1, 10, {{{1, 1}, 4}, {{1, -1}, 6}}), quietParameters(), nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(BitVector(1)));
    EXPECT_EQ(solver.trueCounts, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(solver.objective, 6u);
    // The tautology's only true literal belongs to x1, so a trial refuses.
    EXPECT_EQ(solver.tryFreeFlip(0), -1);
    EXPECT_EQ(solver.clauseVisits, 4u);
    // Entries of x1 in list order: +clause 0, +clause 0, +clause 1, -clause 1.
    std::vector<uint32_t> broken;
    EXPECT_EQ(solver.flipAndCollect(0, &broken, nullptr, false), 4);
    EXPECT_TRUE(broken.empty());
    EXPECT_EQ(solver.trueCounts, (std::vector<int32_t>{2, 1}));
    // Back: the tautology falls to 0 on +x1 (broken, -6) before -x1 lifts it
    // again (+6), so it is reported although it ends satisfied.
    EXPECT_EQ(solver.flipAndCollect(0, &broken, nullptr, false), -4);
    EXPECT_EQ(broken, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(solver.trueCounts, (std::vector<int32_t>{0, 1}));
    expectCountsExact(solver);
}

TEST(Flip, TryFreeFlipJudgesDuplicateLiteralsAsOneClause) {
    const MaxSatInstance instance = makeInstance(2, 10, {{{1, 1, 2}, 4}, {{-1, -2}, 3}});
    {
        // x1 true owns both true literals of (x1 v x1 v x2): refused.
        SrSolver solver(instance, quietParameters(), nullptr, nullptr);
        BitVector start(2);
        start.set(0, true);
        ASSERT_TRUE(solver.beginSearch(start));
        ASSERT_EQ(solver.trueCounts, (std::vector<int32_t>{2, 1}));
        EXPECT_EQ(solver.tryFreeFlip(0), -1);
        EXPECT_EQ(solver.objective, 7u);
        EXPECT_TRUE(solver.currentAssignment[0]);
    }
    {
        // All false: the unsatisfied (x1 v x1 v x2) is gained once.
        SrSolver solver(instance, quietParameters(), nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(BitVector(2)));
        ASSERT_EQ(solver.trueCounts, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(solver.tryFreeFlip(0), 4);
        EXPECT_EQ(solver.objective, 7u);
        expectCountsExact(solver);
    }
}

// Random operation sequences on random instances: after every operation the
// incremental state equals a recomputation, and the best and accepted
// assignments reached by inverting the parity bits have the recorded
// objectives. With the hard weight 2^63 - 1 the sums exceed 64 bits, and the
// recomputation is exact (not reduced), so any wrap in the bookkeeping shows.
TEST(Flip, EveryKindOfMoveKeepsTheStateExact) {
    for (uint32_t run = 1; run <= 24; ++run) {
        const uint32_t seed = (run - 1) % 12 + 1;
        const uint64_t top = run <= 12 ? 1000 : kWideTop;
        SCOPED_TRACE("seed " + std::to_string(seed) + " top " + std::to_string(top));
        const MaxSatInstance instance = randomInstance(seed, 12 + static_cast<int32_t>(seed), 40, 4, top);
        SearchParameters parameters = quietParameters(static_cast<int32_t>(seed));
        parameters.innerMaxIterations = seed % 4 == 0 ? 0 : 100;
        SrSolver solver(instance, parameters, nullptr, nullptr);
        ASSERT_TRUE(solver.beginSearch(randomAssignment(seed, instance.nVars)));
        std::mt19937 random(seed);
        bool recordsExact = true;  // a random walk may drop a clause it continued from
        for (int op = 0; op < 400; ++op) {
            const uint32_t v = random() % solver.numVars();
            const uint64_t visits = solver.clauseVisits;
            const uint64_t listLength = solver.occurrenceStart[v + 1] - solver.occurrenceStart[v];
            switch (random() % 8) {
                case 0:
                    solver.flipVariable(v, true);
                    EXPECT_EQ(solver.clauseVisits, visits + listLength);
                    break;
                case 1: {
                    // A refused trial counts the entries up to the end of the
                    // first clause in which v owns every true literal.
                    uint64_t refusedAfter = 0;
                    for (uint64_t e = solver.occurrenceStart[v]; e < solver.occurrenceStart[v + 1] && refusedAfter == 0;) {
                        const uint32_t k = occurrenceClause(solver.occurrenceEntries[e]);
                        int32_t owned = 0;
                        for (; e < solver.occurrenceStart[v + 1] && occurrenceClause(solver.occurrenceEntries[e]) == k; ++e)
                            owned += occurrenceIsPositive(solver.occurrenceEntries[e]) == solver.currentAssignment[v] ? 1 : 0;
                        if (owned > 0 && owned == solver.trueCounts[k]) refusedAfter = e - solver.occurrenceStart[v];
                    }
                    const WideWeight before = solver.objective;
                    const WeightDelta gained = solver.tryFreeFlip(v);
                    EXPECT_GE(solver.objective, before);
                    if (gained >= 0) {
                        EXPECT_EQ(refusedAfter, 0u);
                        EXPECT_EQ(solver.objective - before, static_cast<WideWeight>(gained));
                        EXPECT_EQ(solver.clauseVisits, visits + 2 * listLength);
                    } else {
                        EXPECT_EQ(solver.clauseVisits, visits + refusedAfter);
                    }
                    break;
                }
                case 2:
                case 3: {
                    std::vector<uint32_t> unsatisfied;
                    for (uint32_t k = 0; k < solver.numClauses(); ++k)
                        if (solver.trueCounts[k] == 0 && !solver.instance.clauses[k].literals.empty()) unsatisfied.push_back(k);
                    if (unsatisfied.empty()) break;
                    const WideWeight before = solver.objective;
                    solver.improveStep(unsatisfied[random() % unsatisfied.size()]);
                    EXPECT_GE(solver.objective, before);  // a lower step is undone
                    break;
                }
                case 4:
                    solver.plateauMoves();
                    break;
                case 5:
                    recordsExact = false;
                    solver.randomWalk();
                    break;
                case 6:
                    solver.endIteration();
                    ++solver.iteration;
                    break;
                case 7:
                    solver.restoreBest();
                    EXPECT_EQ(solver.objective, solver.bestObjective);
                    break;
            }
            expectCountsExact(solver);
            if (recordsExact) expectRecordsExact(solver);
            EXPECT_EQ(satisfiedWeight(solver.instance, withParityInverted(solver.currentAssignment, solver.changedSinceBest)),
                      solver.bestObjective);
            // The accepted level starts with objective 0 until the first
            // iteration sets it; from then on it is exact.
            if (solver.acceptedObjective != 0) {
                EXPECT_EQ(satisfiedWeight(solver.instance, withParityInverted(solver.currentAssignment, solver.changedSinceAccepted)),
                          solver.acceptedObjective);
            }
            if (testing::Test::HasFailure()) return;
        }
    }
}
