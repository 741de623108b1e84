// The data structures whose exact behaviour matters: vector growth, the
// arena's capacity rule and overflow, the moving window, the decision
// heap's order, the Luby sequence and the generator.

#include "sat/ActivityHeap.hpp"
#include "sat/ClauseArena.hpp"
#include "sat/MovingWindow.hpp"
#include "sat/Random.hpp"
#include "sat/Solver.hpp"
#include "sat/SolverVector.hpp"

#include <cstdio>

#include <gtest/gtest.h>

using namespace Glucose;

// Pins exact numbers for each structure, mostly worked out by hand from its rule, so a change to a
// growth rule, a word layout or a tie order shows up here first. Each test builds its own objects,
// shares nothing with the others and can run alone or in any order. Where a step may fail, the
// test also checks that the structure is left unchanged. One resident-memory check reads procfs
// and is built on Linux only.
TEST(SolverVector, GrowthRuleTable) {
    struct Case {
        int32_t startCapacity;
        int32_t request;
        int32_t expectedCapacity;
    };
    const Case cases[] = {
        {0, 1, 2},       // (1 - 0 + 1) & ~1 = 2 and 0 * 2 + 2 = 2
        {10, 11, 16},    // the ratio term (10 / 4) * 2 + 2 = 6 wins
        {2, 3, 4},       // both terms 2
        {16, 100, 100},  // the need term (100 - 16 + 1) & ~1 = 84 wins
        {8, 8, 8},       // enough room: nothing happens
    };
    for (const Case& c : cases) {
        SolverVector<int32_t> v;
        // From an empty vector the need term rounds up to even, (10 - 0 + 1) & ~1 = 10, so even
        // start capacities are reached exactly. An odd one would land one higher and fail the
        // assertion below.
        if (c.startCapacity > 0) v.reserve(c.startCapacity);
        ASSERT_EQ(v.capacity(), c.startCapacity);
        v.reserve(c.request);
        EXPECT_EQ(v.capacity(), c.expectedCapacity) << "from " << c.startCapacity << " to " << c.request;
    }
}

TEST(SolverVector, AppendRemoveAndZeroFill) {
    SolverVector<int32_t> v;
    v.push(7);
    EXPECT_EQ(v.capacity(), 2);
    for (int32_t i = 0; i < 10; ++i) v.push(i);
    EXPECT_EQ(v.size(), 11);
    const int32_t capacity = v.capacity();
    // 11 - 5 = 6 elements, and pop leaves the five values 7, 0, 1, 2, 3.
    v.shrinkBy(5);
    v.pop();
    EXPECT_EQ(v.size(), 5);
    EXPECT_EQ(v.capacity(), capacity) << "removing keeps the capacity";
    // Slots 5 and 7 held 4 and 6 before the removal, so the zeros checked below must be written by
    // growTo and not merely found there.
    v.growTo(8);
    EXPECT_EQ(v[5], 0);
    EXPECT_EQ(v[7], 0);
    EXPECT_EQ(v[0], 7);
    // Appending an element of the vector itself while it must grow.
    SolverVector<int32_t> w;
    w.push(42);
    w.push(w[0]);
    // The capacity is 2 and both slots are taken, so this push grows while its argument refers to
    // an element in the old storage. The value must survive the move.
    w.push(w[1]);
    EXPECT_EQ(w[2], 42);
}

// pushZero must give zero elements whatever the room held before (a value
// removed by shrinkBy, heap memory, fresh mapped memory, memory moved by
// growing), and on mapped room it must leave the pages unwritten.
TEST(SolverVector, PushZeroAfterEarlierValues) {
    for (const int32_t count : {10, 1 << 20}) {  // heap storage, mapped storage
        SolverVector<int64_t> v;
        v.reserve(count);
        for (int32_t i = 0; i < count; ++i) v.push(i + 1);
        // For count 10 this keeps 1 to 5 and leaves the old values 6 to 10 in slots 5 to 9, which
        // the first five pushZero calls must turn into zeros.
        v.shrinkBy(count / 2);
        for (int32_t i = 0; i < count; ++i) v.pushZero();  // the second half grows the vector
        ASSERT_EQ(v.size(), count + count / 2);
        EXPECT_EQ(v[count / 2 - 1], count / 2);
        for (int32_t i = count / 2; i < v.size(); ++i) ASSERT_EQ(v[i], 0) << "count " << count << " index " << i;
    }
}

#if defined(__linux__)
// Returns the second field of statm, the resident set in pages, or -1 when the file cannot be
// opened or parsed.
static long residentPages() {
    long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident : -1;
}

TEST(SolverVector, PushZeroLeavesMappedRoomUnwritten) {
    constexpr int32_t count = 1 << 24;  // 128 MiB of int64
    SolverVector<int64_t> v;
    // Reserving first keeps growth out of the measurement: the loop below then never has to move
    // the elements.
    v.reserve(count);
    const long before = residentPages();
    ASSERT_GE(before, 0);
    for (int32_t i = 0; i < count; ++i) v.pushZero();
    const long grown = residentPages() - before;
    // The limit of 16 MiB is 4096 pages of 4 KiB. Writing every element would touch 128 MiB, or
    // 32768 such pages, so the margin absorbs unrelated memory use by the process.
    EXPECT_LT(grown * 4096L, 16L << 20) << "pushZero wrote the mapped pages";
    v[count - 1] = 5;
    EXPECT_EQ(v[count - 1], 5);
    EXPECT_EQ(v[count / 2], 0);
}
#endif

TEST(SolverVector, GrowthPastInt32Throws) {
    SolverVector<uint8_t> v;
    v.reserve(1000);
    // The need term is (2147483647 - 1000 + 1) & ~1 = 2147482648, and adding it to 1000 gives
    // 2147483648, one more than INT32_MAX.
    EXPECT_THROW(v.reserve(INT32_MAX), OutOfMemoryException)
        << "the ratio term pushes the capacity past INT32_MAX";
}

TEST(ClauseArena, ReserveRuleAndOverflow) {
    ClauseArena fresh;
    fresh.reserve(1u << 20);
    // Capacity grows in steps until it covers the request, so it ends above the 1048576 words
    // asked for. Reserving leaves size at 0.
    EXPECT_EQ(fresh.capacity, 1114192u);
    EXPECT_EQ(fresh.size, 0u);

    Solver solver;
    EXPECT_EQ(solver.clauseArena.capacity, 1114192u) << "a new solver reserves 2^20 words";

    ClauseArena arena;
    // A reference is the word index where the block starts, which is the size before the call: 0,
    // then 3, leaving 8 words in use.
    const ClauseRef first = arena.allocate(3);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(arena.allocate(5), 3u);
    EXPECT_EQ(arena.size, 8u);
    // In 32 bits 8 + 4294967295 wraps to 7, which would look like a small arena that still has
    // room.
    EXPECT_THROW(arena.allocate(0xFFFFFFFFu), OutOfMemoryException) << "size would wrap";
    EXPECT_EQ(arena.size, 8u) << "a refused allocation changes nothing";
    const uint32_t capacityBefore = arena.capacity;
    // The growth step from 4280241450 words wraps to 2660425062, still above
    // the capacity the call started from: every step must be checked.
    EXPECT_THROW(arena.reserve(0xFFFFFFFFu), OutOfMemoryException) << "capacity would wrap";
    EXPECT_EQ(arena.capacity, capacityBefore) << "a refused reserve keeps the old block";
}

TEST(ClauseArena, StoredLayout) {
    ClauseArena arena;
    arena.extraWordForProblemClauses = true;
    const Literal lits[] = {makeLiteral(0), makeLiteral(33, true), makeLiteral(5)};
    // With the flag set, three literals get the extra word and two do not. The problem clause
    // therefore fills words 0 to 5, the learnt one 6 to 10 and the binary one 11 to 14.
    const ClauseRef problem = arena.storeClause(lits, 3, false, arena.problemClauseExtraWord(3));
    const ClauseRef learnt = arena.storeClause(lits, 2, true, true);
    const ClauseRef binary = arena.storeClause(lits, 2, false, arena.problemClauseExtraWord(2));

    EXPECT_EQ(learnt - problem, 6u) << "2 header words + 3 literals + the abstraction";
    EXPECT_EQ(binary - learnt, 5u) << "2 header words + 2 literals + the activity";
    EXPECT_EQ(arena.size, binary + 4u) << "a binary problem clause stores no abstraction";
    const Clause& p = arena[problem];
    EXPECT_EQ(arena.memory[problem + 1], 3u);
    EXPECT_EQ(static_cast<Literal>(arena.memory[problem + 3]), makeLiteral(33, true));
    EXPECT_EQ(p.mark(), 0u);
    EXPECT_TRUE(p.deletable());
    EXPECT_FALSE(p.learnt());
    EXPECT_TRUE(p.hasExtraWord());
    EXPECT_EQ(p.abstraction(), (1u << 0) | (1u << 1) | (1u << 5)) << "variable 33 maps to bit 1";
    // With the extra-word bit masked out, only the deletable bit may remain, so the mark, learnt
    // and lbd fields of a new problem clause are all zero.
    EXPECT_EQ(arena.memory[problem] & ~ClauseHeader::extraWordMask, ClauseHeader::deletableBit);

    const Clause& b = arena[binary];
    EXPECT_FALSE(b.hasExtraWord());
    EXPECT_EQ(b.abstraction(), (1u << 0) | (1u << 1)) << "computed from the literals";
    EXPECT_EQ(b.wordCount(), 4u);

    Clause& l = arena[learnt];
    EXPECT_TRUE(l.learnt());
    EXPECT_EQ(l.activity(), 0.0f);
    // 0x100005 is 2^20 + 5, one bit too wide for the field. The excess bit must be dropped, not
    // spill into the header bits above.
    l.setLbd(0x100005u);
    EXPECT_EQ(l.lbd(), 5u) << "lbd is stored masked to 20 bits";
    EXPECT_EQ(arena.memory[learnt] >> 31, 0u) << "bit 31 stays clear";

    arena.free(problem);
    // Freeing adds the clause's full footprint to the waste: 2 header words, 3 literals and the
    // abstraction.
    EXPECT_EQ(arena.wasted, 6u);
}

TEST(MovingWindow, FiftyOneValuesIntoFifty) {
    MovingWindow window;
    window.initialise(50);
    uint64_t sumWithoutFirst = 0;
    // The 51st push evicts the oldest value, 1. The sum is then 2 + ... + 51 = 1325, and 1325 / 50
    // = 26.5 truncates to 26.
    for (uint32_t i = 1; i <= 51; ++i) {
        window.push(i);
        if (i > 1) sumWithoutFirst += i;
        if (i < 50) {
            EXPECT_FALSE(window.full());
        }
    }
    EXPECT_TRUE(window.full());
    EXPECT_EQ(window.count, 50);
    EXPECT_EQ(window.sum, sumWithoutFirst);
    EXPECT_EQ(window.average(), static_cast<uint32_t>(sumWithoutFirst / 50)) << "truncated quotient";
    EXPECT_EQ(window.average(), 26u);
    window.clear();
    EXPECT_FALSE(window.full());
    window.push(3);
    window.push(4);
    // The average divides by the number of values held, not by the capacity: (3 + 4) / 2 = 3,
    // where dividing by 50 would give 0. It also shows that clear resets the sum.
    EXPECT_EQ(window.average(), 3u);
}

TEST(ActivityHeap, OrderTiesAndBuild) {
    SolverVector<double> activity;
    for (double a : {3.0, 1.0, 3.0, 5.0, 0.0, 2.0}) activity.push(a);
    // The heap reads activities through this pointer, so the vector must outlive it and later
    // changes to an activity are seen by its comparisons.
    ActivityHeap heap(&activity);
    for (Variable v = 0; v < 6; ++v) heap.insert(v);
    activity[1] = 10.0;
    // Writing the activity does not move the variable. After raising a value the caller must call
    // increase, or the heap order no longer holds.
    heap.increase(1);
    std::vector<Variable> order;
    while (!heap.empty()) order.push_back(heap.removeTop());
    // Variable 0 was inserted before variable 2 with the same activity and
    // only strict comparisons move elements.
    EXPECT_EQ(order, (std::vector<Variable>{1, 3, 0, 2, 5, 4}));
    EXPECT_FALSE(heap.contains(3));

    // Refills the drained heap with those of variables 0 to 5 that pass the filter. These are 3, 4
    // and 5 with activities 5, 0 and 2, so 3 is on top.
    heap.build(6, [](Variable v) { return v >= 3; });
    EXPECT_EQ(heap.size(), 3);
    EXPECT_EQ(heap[0], 3);
    EXPECT_TRUE(heap.contains(4));
    EXPECT_FALSE(heap.contains(0));
}

TEST(SearchHelpers, LubySequenceAndGenerator) {
    // Each block is the previous block twice followed by the next power of the base. Position 14
    // closes the 15-long block with 8, and position 15 starts again at 1.
    const double expected[] = {1, 1, 2, 1, 1, 2, 4, 1, 1, 2, 1, 1, 2, 4, 8, 1};
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(Solver::lubyValue(2, x), expected[x]) << "round " << x;

    double state = 91648253;
    const double first = drawRandom(state);
    // The call advances the state to state * 1389796 mod 2147483647, with 59312 as the quotient
    // here. The product is about 1.27e14, below 2^53, so double arithmetic is exact.
    EXPECT_DOUBLE_EQ(state, 91648253.0 * 1389796 - 2147483647.0 * 59312);
    EXPECT_DOUBLE_EQ(first, state / 2147483647.0);
    for (int i = 0; i < 1000; ++i) {
        const double d = drawRandom(state);
        ASSERT_GE(d, 0.0);
        // The state stays below the modulus, so the quotient cannot reach 1. Scaling it to an
        // index therefore relies on this strict bound.
        ASSERT_LT(d, 1.0);
    }
}

TEST(SolverParameters, DefaultsAndChanseokIncrements) {
    Solver defaults;
    EXPECT_EQ(defaults.reduceIncrement, 300);
    EXPECT_EQ(defaults.specialReduceIncrement, 1000);
    EXPECT_EQ(defaults.lubyBase, 2);
    EXPECT_EQ(defaults.reduceInterval, 2000);
    EXPECT_EQ(defaults.lbdWindow.capacity, 50);
    EXPECT_EQ(defaults.trailWindow.capacity, 5000);
    EXPECT_TRUE(defaults.adaptationPending);
    EXPECT_DOUBLE_EQ(defaults.seedState, 91648253.0);

    SolverParameters chanseok;
    chanseok.chanseokMode = true;
    // 3.7 tells truncation from rounding: the expected base is 3, while rounding would give 4.
    chanseok.lubyIncrease = 3.7;
    // The parameters are filled in before construction because the solver derives its settings
    // from them there. Chanseok mode turns the default increments 300 and 1000 into 0.
    Solver changed(chanseok);
    EXPECT_EQ(changed.reduceIncrement, 0);
    EXPECT_EQ(changed.specialReduceIncrement, 0);
    EXPECT_EQ(changed.lubyBase, 3) << "integer part of rinc";
}
