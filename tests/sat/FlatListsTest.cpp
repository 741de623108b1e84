// The flat list storage of the watch tables and occurrence lists: random
// operations against a vector-of-vectors model (growth, moves to the end,
// compaction, tightening, filtering and removal in order, copies), and the promise that
// a push which reports no move leaves the other lists where they were; the
// storage of large arrays.

#include "sat/BlockStorage.hpp"
#include "sat/FlatLists.hpp"
#include "sat/Random.hpp"
#include "sat/Solver.hpp"
#include "TestFormulas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Glucose;

namespace {

using Model = std::vector<std::vector<uint32_t>>;

void expectSame(const FlatLists<uint32_t>& lists, const Model& model, int step) {
    ASSERT_EQ(lists.listCount(), static_cast<int32_t>(model.size()));
    uint64_t capacities = 0;
    for (int32_t i = 0; i < lists.listCount(); ++i) {
        const FlatLists<uint32_t>::ConstSpan list = lists[i];
        ASSERT_EQ(std::vector<uint32_t>(list.begin(), list.end()), model[i]) << "list " << i << " step " << step;
        ASSERT_LE(lists.size(i), lists.capacity(i));
        capacities += lists.capacity(i);
    }
    // Every block lies below `used`, and the waste is what is not a block.
    ASSERT_EQ(capacities + lists.wastedEntries(), lists.usedEntries()) << "step " << step;
    ASSERT_LE(lists.usedEntries(), lists.allocatedEntries());
}

}  // namespace

TEST(FlatLists, RandomOperationsMatchModel) {
    double seed = 91648253;
    FlatLists<uint32_t> lists;
    Model model;
    uint32_t next = 0;
    int compactions = 0;
    for (int step = 0; step < 20000; ++step) {
        if (model.size() < 40 && drawRandomIndex(seed, 10) == 0) {
            lists.addList();
            model.emplace_back();
        }
        if (model.empty()) continue;
        const int32_t i = drawRandomIndex(seed, static_cast<int32_t>(model.size()));
        const int op = drawRandomIndex(seed, 100);
        if (op < 70) {
            // Pushing an entry of the array itself must survive a move.
            const bool fromSelf = !model[i].empty() && op < 10;
            const uint32_t value = fromSelf ? lists[i][0] : next++;
            const uint32_t wastedBefore = lists.wastedEntries();
            lists.push(i, value);
            model[i].push_back(value);
            if (lists.wastedEntries() < wastedBefore) ++compactions;
        } else if (op < 80) {
            const uint32_t count = drawRandomIndex(seed, static_cast<int32_t>(model[i].size()) + 1);
            lists.truncate(i, count);
            model[i].resize(std::min<size_t>(count, model[i].size()));
        } else if (op < 88) {
            lists.filter(i, [](uint32_t x) { return x % 3 != 0; });
            std::erase_if(model[i], [](uint32_t x) { return x % 3 == 0; });
        } else if (op < 94) {
            if (!model[i].empty()) {
                const uint32_t victim = model[i][drawRandomIndex(seed, static_cast<int32_t>(model[i].size()))];
                lists.removeFirst(i, [victim](uint32_t x) { return x == victim; });
                model[i].erase(std::find(model[i].begin(), model[i].end(), victim));
            }
        } else if (op < 97) {
            lists.release(i);
            model[i].clear();
            EXPECT_EQ(lists.capacity(i), 0u);
        } else if (op < 99 && step % 7 == 0) {
            lists.compact();
            EXPECT_EQ(lists.wastedEntries(), 0u);
        } else if (op >= 99) {
            FlatLists<uint32_t> copy(lists);
            lists = FlatLists<uint32_t>();
            expectSame(copy, model, step);
            lists = std::move(copy);
        }
        expectSame(lists, model, step);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(compactions, 0) << "the waste must be reclaimed on its own";

    // Tightening keeps every list and gives back free blocks and spare room;
    // the lists grow again from there.
    lists.tighten();
    expectSame(lists, model, -2);
    EXPECT_EQ(lists.wastedEntries(), 0u);
    EXPECT_EQ(lists.allocatedEntries(), lists.usedEntries());
    for (size_t i = 0; i < model.size(); ++i) {
        lists.push(static_cast<int32_t>(i), next);
        model[i].push_back(next++);
    }
    expectSame(lists, model, -3);

    // Emptying most lists leaves the array sparse: it shrinks to its live
    // blocks, which keep their entries.
    for (size_t i = 1; i < model.size(); ++i) {
        lists.truncate(static_cast<int32_t>(i), 0);
        model[i].clear();
    }
    for (uint32_t k = 0; k < 5; ++k) {
        lists.push(0, k);
        model[0].push_back(k);
    }
    lists.shrinkIfSparse();
    expectSame(lists, model, -1);
    EXPECT_EQ(lists.allocatedEntries(), lists.usedEntries());
    EXPECT_EQ(lists.usedEntries(), lists.capacity(0));
}

TEST(FlatLists, PushWithoutMoveKeepsOtherListsInPlace) {
    FlatLists<uint32_t> lists;
    for (int i = 0; i < 3; ++i) lists.addList();
    int reported = 0;
    for (uint32_t round = 0; round < 2000; ++round) {
        const int32_t target = static_cast<int32_t>(round % 3);
        const int32_t other = (target + 1) % 3;
        const uint32_t* otherBefore = lists.data(other);
        if (lists.push(target, round)) ++reported;
        else if (lists.size(other) > 0) {
            ASSERT_EQ(lists.data(other), otherBefore) << "round " << round;
        }
    }
    EXPECT_GT(reported, 0);
    EXPECT_EQ(lists.size(0), 667u);
    EXPECT_EQ(lists[2][0], 2u);
    EXPECT_EQ(lists[0][666], 1998u);
}

TEST(FlatLists, SolverCopyContinuesTheSameSearch) {
    int32_t variables = 0;
    const satTest::Formula f = satTest::pigeonhole(8, variables);
    Solver original;
    original.silentRun = true;
    satTest::load(original, variables, f);
    original.conflictLimit = 300;
    ASSERT_EQ(original.solveWithAssumptions(true, false), 2);
    // The copy's watch tables are flat arrays of their own: both solvers
    // must go on exactly alike, and neither may touch the other's lists.
    std::unique_ptr<Solver> copy(static_cast<Solver*>(original.makeCopy()));
    original.conflictLimit = 0;
    copy->conflictLimit = 0;
    EXPECT_EQ(original.solveWithAssumptions(true, false), truthFalse);
    EXPECT_EQ(copy->solveWithAssumptions(true, false), truthFalse);
    EXPECT_EQ(copy->conflictCount, original.conflictCount);
    EXPECT_EQ(copy->decisionCount, original.decisionCount);
    EXPECT_EQ(copy->statisticsCounters[Statistic::propagations],
              original.statisticsCounters[Statistic::propagations]);
}

TEST(BlockStorage, ResizeKeepsContentsAcrossTheMappingThreshold) {
    // Small to large, larger, smaller but still mapped, back to the heap.
    const size_t sizes[] = {4000, 3u << 20, 5u << 20, (1u << 20) + 8, 1000, 0};
    void* block = nullptr;
    size_t bytes = 0;
    for (size_t next : sizes) {
        if (next == 0) {
            BlockStorage::release(block, bytes);
            break;
        }
        block = BlockStorage::resize(block, bytes, next);
        auto* words = static_cast<uint32_t*>(block);
        const size_t kept = std::min(bytes, next) / 4;
        for (size_t i = 0; i < kept; ++i) ASSERT_EQ(words[i], static_cast<uint32_t>(i * 2654435761u)) << next;
        for (size_t i = kept; i < next / 4; ++i) words[i] = static_cast<uint32_t>(i * 2654435761u);
        bytes = next;
    }
}
