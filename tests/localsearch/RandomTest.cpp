// The generators and random helpers: exact sequences, seeding rules, the
// geometric draw and the shuffled scan.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "localsearch/ClauseQueue.hpp"
#include "localsearch/IndexSet.hpp"
#include "localsearch/Random.hpp"

// Each output is the new state, 16807 times the old one modulo 2^31 - 1. From 1 come 16807 and
// 16807^2 = 282475249; the third product is the first to exceed the modulus and be reduced.
TEST(LehmerGenerator, MinimalStandardSequenceFromSeedOne) {
    uint64_t state = lehmerStateFromSeed(1);
    const std::vector<uint64_t> expected = {16807,      282475249,  1622650073, 984943658, 1144108930,
                                            470211272,  101027544,  1457850878, 1458777923, 2007237709};
    for (const uint64_t value : expected) EXPECT_EQ(nextLehmer(state), value);
    // The classic check value of the minimal standard generator.
    state = 1;
    for (int i = 0; i < 10000; ++i) nextLehmer(state);
    EXPECT_EQ(state, 1043618065u);
}

// Seeds between 1 and 2^31 - 2 are taken as they are. The others are reduced first, and a result
// of 0 is replaced by 1, because a state of 0 would yield 0 for ever.
TEST(LehmerGenerator, SeedReduction) {
    // A negative seed is reduced as its 64-bit two's-complement value;
    // 2^64 = 4 and 2^31 = 1 modulo 2^31 - 1.
    struct Case { int32_t seed; uint64_t state; };
    const Case cases[] = {
        {0, 1},                // 0 is the generator's fixed point
        {2147483647, 1},       // a multiple of the modulus reduces to 0
        {5, 5},
        {2147483646, 2147483646},
        {-1, 3},               // 2^64 - 1
        {-2147483647 - 1, 3},  // 2^64 - 2^31
    };
    for (const Case& c : cases) EXPECT_EQ(lehmerStateFromSeed(c.seed), c.state) << c.seed;
}

TEST(LehmerGenerator, IndexAndFractionStayInRange) {
    uint64_t state = lehmerStateFromSeed(42);
    for (int i = 0; i < 10000; ++i) {
        EXPECT_LT(lehmerIndex(state, 7), 7u);
        const double fraction = lehmerFraction(state);
        // Both bounds are strict: the state stays between 1 and 2^31 - 2, so neither end of the
        // interval may appear.
        EXPECT_GT(fraction, 0.0);
        EXPECT_LT(fraction, 1.0);
    }
    // An index is the next output modulo n.
    uint64_t a = 9;
    uint64_t b = 9;
    // Two copies of the same state are needed because each call advances the one it is given.
    EXPECT_EQ(lehmerIndex(a, 1000), nextLehmer(b) % 1000);
}

TEST(WalkGenerator, LinearCongruentialSequence) {
    // This state is a global shared by all users of the generator, so a test sets it before
    // relying on a sequence. From 1 the next state is 214013 + 2531011 = 2745024, and its bits
    // from 16 up give 41.
    walkRandomState = 1;
    for (const uint32_t value : {41u, 18467u, 6334u, 26500u, 19169u, 15724u, 11478u, 29358u, 26962u, 24464u})
        EXPECT_EQ(nextWalkRandom(), value);
    walkRandomState = 0xFFFFFFFFu;  // wraps modulo 2^32
    // The factor 0xFFFFFFFF acts as -1 modulo 2^32: the new state is 2531011 - 214013 = 2316998,
    // and the output is 35.
    const uint32_t next = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(nextWalkRandom(), (next >> 16) & 0x7FFFu);
    EXPECT_EQ(walkRandomState, next);
}

TEST(GeometricDraw, ProbabilityOneGivesZero) {
    uint64_t state = lehmerStateFromSeed(7);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(geometricDraw(state, 1.0), 0);
}

// The number of outputs used is part of the contract: a draw that took one or three would shift
// everything drawn after it from the same state.
TEST(GeometricDraw, UsesTwoOutputsAndFollowsTheDistribution) {
    uint64_t state = lehmerStateFromSeed(3);
    uint64_t shadow = state;
    geometricDraw(state, 0.5);
    nextLehmer(shadow);
    nextLehmer(shadow);
    EXPECT_EQ(state, shadow);

    // Mean of the number of failures before the first success: (1 - p) / p.
    for (const double p : {0.75, 0.25, 0.01}) {
        double sum = 0.0;
        const int draws = 200000;
        for (int i = 0; i < draws; ++i) {
            const int32_t k = geometricDraw(state, p);
            ASSERT_GE(k, 0);
            sum += k;
        }
        const double mean = (1.0 - p) / p;
        // For p = 0.01 the mean is 99 and the tolerance 2.98, about 13 standard errors of the
        // average over 200000 draws. The added 0.01 keeps the bound from getting too tight for
        // small means.
        EXPECT_NEAR(sum / draws, mean, 0.03 * mean + 0.01) << p;
    }
}

TEST(ShuffledScan, SwapsBeforeExaminingAndStopsAtFirstQualifying) {
    // Outputs from state 1: 41, 18467, 6334.
    // i=3: swap a3,a[41%4=1]; i=2: 18467%3=2, no swap; i=1: swap a1,a[6334%2=0].
    walkRandomState = 1;
    std::vector<uint32_t> a = {10, 20, 30, 40};
    std::vector<uint32_t> examined;
    const int64_t none = shuffledScan(walkRandomState, a.data(), a.size(), [&](uint32_t x) {
        examined.push_back(x);
        return false;
    });
    EXPECT_EQ(none, -1);
    // The scan runs from the last position to the first, and each element is examined after the
    // swap for its position, so this is the final array read backwards.
    EXPECT_EQ(examined, (std::vector<uint32_t>{20, 30, 10, 40}));
    EXPECT_EQ(a, (std::vector<uint32_t>{40, 10, 30, 20}));

    walkRandomState = 1;
    a = {10, 20, 30, 40};
    const int64_t found = shuffledScan(walkRandomState, a.data(), a.size(), [](uint32_t x) { return x == 30; });
    // The result is a position in the reordered array. After the first swap it reads 10, 40, 30,
    // 20; the second draw leaves 30 at position 2, where it qualifies.
    EXPECT_EQ(found, 2);
    uint32_t twoDraws = 1;
    for (int i = 0; i < 2; ++i) twoDraws = twoDraws * 214013u + 2531011u;
    // Stopping early also stops the drawing: two elements examined, two draws used.
    EXPECT_EQ(walkRandomState, twoDraws);

    std::vector<uint32_t> empty;
    // The predicate would accept anything, so -1 shows that nothing was examined.
    EXPECT_EQ(shuffledScan(walkRandomState, empty.data(), 0, [](uint32_t) { return true; }), -1);
}

TEST(ShuffledScan, LeavesAPermutation) {
    walkRandomState = 99;
    std::vector<uint32_t> a(100);
    std::iota(a.begin(), a.end(), 0u);
    // A predicate that never accepts forces the scan through the whole array.
    shuffledScan(walkRandomState, a.data(), a.size(), [](uint32_t) { return false; });
    std::vector<uint32_t> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(sorted[i], i);
    // Guards against a scan that passes the permutation check by swapping nothing; the fixed start
    // state makes the outcome repeatable.
    EXPECT_FALSE(std::is_sorted(a.begin(), a.end()));
}

TEST(WalkRemainder, EqualsTheRemainderForEveryDrawAndDivisor) {
    // The computed quotient floor(r * m / 2^31) never decreases as r grows,
    // and neither does the true one; so when both agree at the first and the
    // last draw of every block [q * d, q * d + d - 1] they agree on the whole
    // block. That covers every draw 0..32767 for every divisor up to 32767.
    for (uint32_t d = 1; d < kWalkDrawLimit; ++d) {
        for (uint32_t low = 0; low < kWalkDrawLimit; low += d) {
            // The last block is cut off at the largest draw: for d = 5 it starts at 32765 and ends
            // at 32767 instead of 32769.
            const uint32_t high = std::min(low + d - 1, kWalkDrawLimit - 1);
            ASSERT_EQ(walkRemainder(low, d), low % d) << low << " mod " << d;
            ASSERT_EQ(walkRemainder(high, d), high % d) << high << " mod " << d;
        }
    }
    // Larger divisors leave every draw as it is.
    for (const uint32_t d : {32768u, 32769u, 100000u, 0xFFFFFFFFu})
        for (const uint32_t r : {0u, 1u, 12345u, 32767u}) EXPECT_EQ(walkRemainder(r, d), r % d);
}

TEST(ShuffledScan, VirtualCopyExaminesWhatAScanOfARealCopyExamines) {
    // Lengths below, at and above the overlay limit, stops early, late and
    // never, and a source with repeated entries; the source stays untouched.
    struct Case {
        size_t length;
        uint32_t seed;
        int64_t stopAfter;  // examinations until the one that qualifies; -1: none qualifies
    };
    const Case cases[] = {{0, 1, -1},  {1, 1, 0},   {1, 2, -1},  {2, 3, 1},   {3, 4, -1},  {5, 5, 2},
                          {8, 6, -1},  {8, 7, 7},   {9, 8, 8},   {9, 9, -1},  {12, 10, 3}, {40, 11, 20},
                          {40, 12, -1}, {300, 13, 150}, {300, 14, -1}};
    for (const Case& c : cases) {
        std::vector<uint32_t> source(c.length);
        // The low part repeats every 11 entries and odd positions carry the top bit, so entries i
        // and i + 22 are equal in the longer cases. The top bit also shows that values pass
        // through whole, with no bit taken for bookkeeping.
        for (size_t i = 0; i < c.length; ++i) source[i] = static_cast<uint32_t>((i * 7) % 11) | (i % 2 ? 0x80000000u : 0);
        const std::vector<uint32_t> original = source;

        std::vector<uint32_t> expectedSeen;
        std::vector<uint32_t> copy = source;
        uint32_t expectedState = c.seed;
        const int64_t position = shuffledScan(expectedState, copy.data(), copy.size(), [&](uint32_t x) {
            expectedSeen.push_back(x);
            // The predicate counts its own calls instead of looking at the value. With stopAfter =
            // -1 it compares with 0, which the count never is, so nothing qualifies.
            return static_cast<int64_t>(expectedSeen.size()) == c.stopAfter + 1;
        });

        std::vector<uint32_t> seen;
        std::vector<uint32_t> scratch;
        uint32_t state = c.seed;
        // Differs from every source entry, so a hit that fails to store its element is noticed
        // below.
        uint32_t found = 0xDEADBEEFu;
        const bool any = shuffledScanOfCopy(state, source.data(), source.size(), scratch, found, [&](uint32_t x) {
            seen.push_back(x);
            return static_cast<int64_t>(seen.size()) == c.stopAfter + 1;
        });

        EXPECT_EQ(seen, expectedSeen) << c.length << " " << c.seed;
        // The scan of the virtual copy must use up as many draws as the real one, or the two would
        // part ways from the next draw on.
        EXPECT_EQ(state, expectedState) << c.length << " " << c.seed;
        EXPECT_EQ(any, position >= 0) << c.length << " " << c.seed;
        if (position >= 0) {
            // The position refers to the copy as the scan left it, not to the source order.
            EXPECT_EQ(found, copy[static_cast<size_t>(position)]) << c.length << " " << c.seed;
        }
        EXPECT_EQ(source, original);
    }
}

TEST(IndexSet, InsertionOrderMembershipAndClearing) {
    IndexSet set;
    set.resetUniverse(10);
    for (const uint32_t i : {7u, 2u, 7u, 9u, 0u}) set.insert(i);
    EXPECT_EQ(set.items(), (std::vector<uint32_t>{7, 2, 9, 0}));
    EXPECT_TRUE(set.contains(9));
    EXPECT_FALSE(set.contains(3));
    // Dropping elements keeps the order of the rest and must clear their membership too; otherwise
    // the insert of 2 below would be ignored as a duplicate.
    set.retainIf([](uint32_t i) { return i != 2 && i != 0; });
    EXPECT_EQ(set.items(), (std::vector<uint32_t>{7, 9}));
    EXPECT_FALSE(set.contains(2));
    set.insert(2);
    EXPECT_EQ(set.items(), (std::vector<uint32_t>{7, 9, 2}));
    set.clear();
    EXPECT_TRUE(set.empty());
    for (uint32_t i = 0; i < 10; ++i) EXPECT_FALSE(set.contains(i));
}

TEST(ClauseQueue, FirstInFirstOutAcrossCompaction) {
    ClauseQueue queue;
    uint32_t nextIn = 0;
    uint32_t nextOut = 0;
    // Each round leaves 100 more elements waiting, so the queue is never empty when storage is
    // reclaimed and the waiting ones must survive it in order. After 50 rounds, 15000 are in,
    // 10000 out and 5000 waiting.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 300; ++i) queue.push(nextIn++);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(queue.pop(), nextOut++);
    }
    EXPECT_EQ(queue.size(), nextIn - nextOut);
    // Reading the contents takes nothing off: the drain below still starts at nextOut.
    const std::vector<uint32_t> waiting = queue.contents();
    ASSERT_EQ(waiting.size(), queue.size());
    EXPECT_EQ(waiting.front(), nextOut);
    while (!queue.empty()) ASSERT_EQ(queue.pop(), nextOut++);
    EXPECT_EQ(nextOut, nextIn);
}

TEST(FastModulo, EqualsTheRemainder) {
    uint64_t state = lehmerStateFromSeed(17);
    for (const uint32_t divisor : {1u, 2u, 3u, 7u, 1000u, 65536u, 1151850u, 2147483647u, 4294967295u}) {
        const FastModulo modulo(divisor);
        // divisor - 1 and divisor lie on either side of the first step of the quotient, where a
        // rounding error would show first.
        for (const uint32_t value : {0u, 1u, divisor - 1, divisor, 4294967295u}) EXPECT_EQ(modulo(value), value % divisor);
        for (int i = 0; i < 2000; ++i) {
            // Outputs stay below 2^31 - 1; multiplying by 3 modulo 2^32 spreads the values over
            // the upper half of the 32-bit range as well.
            const uint32_t value = static_cast<uint32_t>(nextLehmer(state)) * 3u;
            ASSERT_EQ(modulo(value), value % divisor) << value << " % " << divisor;
        }
    }
}

TEST(LehmerDraws, SameOutputsAndFinalStateAsSingleDraws) {
    // From state 1, eight steps amount to one multiplication by the eighth power of the
    // multiplier, which lets a batch jump 8 outputs ahead.
    EXPECT_EQ(lehmerMultiplierPower(8), 1457850878u);  // the eighth output from seed 1
    // The counts lie around multiples of 8 to cover partly filled, exactly full and just exceeded
    // batches. A stop index that is not below the count never takes effect, as with count 7 and
    // stop 8.
    for (const int64_t count : {0, 1, 2, 7, 8, 9, 16, 17, 1000, 1001}) {
        for (const int64_t stopAt : {int64_t{-1}, int64_t{0}, int64_t{5}, int64_t{8}, count - 1}) {
            SCOPED_TRACE(testing::Message() << count << " stop " << stopAt);
            uint64_t single = lehmerStateFromSeed(31);
            std::vector<uint64_t> expected;
            for (int64_t i = 0; i < count; ++i) {
                // The output that stops the loop is itself consumed, so the reference state is the
                // one right after it.
                expected.push_back(nextLehmer(single));
                if (i == stopAt) break;
            }
            uint64_t batched = lehmerStateFromSeed(31);
            std::vector<uint64_t> seen;
            size_t aheadCalls = 0;
            // Outputs may be announced ahead and then never used. The final state must still be
            // that of the last output examined, not that of the end of the batch.
            lehmerDraws(batched, count, [&](uint64_t) { ++aheadCalls; }, [&](uint64_t output) {
                seen.push_back(output);
                return static_cast<int64_t>(seen.size()) - 1 == stopAt;
            });
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(batched, count == 0 ? lehmerStateFromSeed(31) : single);
            // Only a lower bound, since how many outputs are announced beyond those examined is
            // left open.
            EXPECT_GE(aheadCalls, std::min<size_t>(seen.size(), 8));
        }
    }
}
