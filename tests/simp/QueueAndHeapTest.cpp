// The two small containers of the preprocessing solver: the ring buffer of
// pending subsumers and the elimination heap.

#include "sat/ClauseQueue.hpp"
#include "sat/EliminationHeap.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace Glucose;

namespace {

// Each round adds two elements and removes one, so the ring fills, wraps and grows while its
// oldest element sits at a moving slot. Pushing consecutive numbers makes a lost, repeated or
// reordered element show up as popped[i] != i.
TEST(ClauseQueue, KeepsOrderAcrossWrapAndGrowth) {
    ClauseQueue queue;
    EXPECT_EQ(queue.storage.size(), 1);
    std::vector<int32_t> slots;
    std::vector<ClauseRef> popped;
    ClauseRef next = 0;
    // Interleave pushes and pops so that growth happens with first != 0.
    for (int step = 0; step < 40; ++step) {
        queue.push(next++);
        queue.push(next++);
        popped.push_back(queue.pop());
        slots.push_back(queue.storage.size());
    }
    while (!queue.empty()) popped.push_back(queue.pop());
    for (ClauseRef i = 0; i < next; ++i) EXPECT_EQ(popped[i], i);
    // Growth follows (3 * slots + 1) / 2 from one slot: 2, 3, 5, 8, 12, 18, ...
    std::vector<int32_t> growth;
    // Collapses repeated sizes. The sequence starts at 3 because a size is sampled only after both
    // pushes of a round: the first grows 1 slot to 2, the second 2 to 3.
    for (int32_t s : slots)
        if (growth.empty() || growth.back() != s) growth.push_back(s);
    EXPECT_EQ(std::vector<int32_t>(growth.begin(), growth.begin() + 5), (std::vector<int32_t>{3, 5, 8, 12, 18}));
}

TEST(ClauseQueue, ReserveKeepsOrderAndPreventsGrowth) {
    ClauseQueue queue;
    for (ClauseRef c = 0; c < 7; ++c) queue.push(c);
    for (int i = 0; i < 4; ++i) queue.pop();
    // Seven elements fill 8 slots with one left free. After four pops first is 4 and end is 7;
    // these three pushes take end through 0 and 1 to 2.
    for (ClauseRef c = 7; c < 10; ++c) queue.push(c);  // wraps: first != 0
    ASSERT_GT(queue.first, queue.end);
    queue.reserve(queue.size() + 20);
    const int32_t slots = queue.storage.size();
    EXPECT_EQ(slots, 27) << "the held 6, 20 more and the slot that tells full from empty";
    for (ClauseRef c = 10; c < 30; ++c) queue.push(c);
    EXPECT_EQ(queue.storage.size(), slots) << "no growth within the reserved room";
    std::vector<ClauseRef> popped;
    while (!queue.empty()) popped.push_back(queue.pop());
    std::vector<ClauseRef> expected;
    for (ClauseRef c = 4; c < 30; ++c) expected.push_back(c);
    EXPECT_EQ(popped, expected);
    queue.reserve(3);
    EXPECT_EQ(queue.storage.size(), slots) << "a smaller reserve changes nothing";
}

TEST(ClauseQueue, FilterKeepsQueueOrder) {
    ClauseQueue queue;
    for (ClauseRef c = 0; c < 10; ++c) queue.push(c);
    queue.pop();
    // Drops 3, 6 and 9. The earlier pop makes the filtering start away from the first slot.
    queue.filter([](ClauseRef c) { return c % 3 != 0; });
    std::vector<ClauseRef> rest;
    for (int32_t i = 0; i < queue.size(); ++i) rest.push_back(queue[i]);
    EXPECT_EQ(rest, (std::vector<ClauseRef>{1, 2, 4, 5, 7, 8}));
}

TEST(EliminationHeap, PopsByProductOfOccurrenceCountsAndFollowsUpdates) {
    // Counts per literal (positive, negative) for variables 0..4.
    SolverVector<int32_t> counts;
    for (int32_t c : {3, 3, 1, 5, 0, 9, 2, 2, 4, 1}) counts.push(c);
    EliminationHeap heap(&counts);
    for (Variable v = 0; v < 5; ++v) heap.insert(v);
    // Keys: 9, 5, 0, 4, 4.
    EXPECT_EQ(heap.removeMin(), 2);
    // Variable 0 loses occurrences: key 3 * 1 = 3.
    counts[1] = 1;
    // The heap reads the counts through its pointer and is not told of a write, so a changed count
    // needs this call before the next removal.
    heap.update(0);
    EXPECT_EQ(heap.removeMin(), 0);
    // Variable 1 gains: key 1 * 7 = 7.
    counts[3] = 7;
    heap.increased(1);
    std::vector<Variable> order;
    while (!heap.empty()) order.push_back(heap.removeMin());
    ASSERT_EQ(order.size(), 3u);
    // Variables 3 and 4 tie at key 4, so only the last place is fixed; the first two are checked
    // by key.
    EXPECT_EQ(order[2], 1);
    EXPECT_EQ(heap.key(order[0]), 4);
    EXPECT_EQ(heap.key(order[1]), 4);
    EXPECT_FALSE(heap.contains(3));
}

TEST(EliminationHeap, KeysAreSixtyFourBitProducts) {
    SolverVector<int32_t> counts;
    for (int32_t c : {100000, 100000, 1, 2}) counts.push(c);
    EliminationHeap heap(&counts);
    heap.insert(0);
    heap.insert(1);
    // Cut to 32 bits this product would be 1410065408, still above variable 1's key of 2, so the
    // removal order alone would not reveal the loss.
    EXPECT_EQ(heap.key(0), 10000000000LL);
    EXPECT_EQ(heap.removeMin(), 1);
}

}  // namespace
