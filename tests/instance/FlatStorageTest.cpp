// The flat clause list and occurrence table: what is appended, rewritten,
// extended or filled reads back exactly, compared with a vector per clause
// or per variable as the model.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "instance/ClauseList.hpp"
#include "instance/OccurrenceTable.hpp"

namespace {

using Lists = std::vector<std::vector<uint32_t>>;

std::vector<uint32_t> copyOf(std::span<const uint32_t> values) { return {values.begin(), values.end()}; }

ClauseList listOf(const Lists& clauses) {
    ClauseList list;
    for (size_t k = 0; k < clauses.size(); ++k) list.push_back(clauses[k], 10 + k);
    return list;
}

void expectClauses(const ClauseList& list, const Lists& expected) {
    ASSERT_EQ(list.size(), expected.size());
    size_t total = 0;
    size_t k = 0;
    for (const ClauseView clause : list) {
        EXPECT_EQ(copyOf(clause.literals), expected[k]) << "clause " << k;
        EXPECT_EQ(clause.weight, 10 + k) << "clause " << k;
        EXPECT_EQ(list.weights()[k], 10 + k);
        total += expected[k].size();
        ++k;
    }
    EXPECT_EQ(list.literalTotal(), total);
}

}  // namespace

TEST(ClauseList, AppendedClausesReadBackWithTheirWeights) {
    const Lists clauses = {{1, 2, 3}, {}, {7}, {4, 4}, {}};
    ClauseList list = listOf(clauses);
    expectClauses(list, clauses);
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(copyOf(list.back().literals), std::vector<uint32_t>{});
    // Rewritten in place, a clause keeps its length and its neighbours.
    list.mutableLiterals(0)[1] = 9;
    list.setWeight(2, 99);
    EXPECT_EQ(copyOf(list[0].literals), (std::vector<uint32_t>{1, 9, 3}));
    EXPECT_EQ(list[2].weight, 99u);
    EXPECT_EQ(copyOf(list[3].literals), (std::vector<uint32_t>{4, 4}));
    // A WeightedClause reads as a clause of its own.
    const WeightedClause owned{{5, 6}, 3};
    const ClauseView view = owned;
    EXPECT_EQ(copyOf(view.literals), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(view.weight, 3u);
    list.release();
    EXPECT_TRUE(list.empty());
    list.push_back(owned);
    EXPECT_EQ(copyOf(list[0].literals), (std::vector<uint32_t>{5, 6}));
}

TEST(ClauseList, ExtendingClausesAppendsOneLiteralToEachInPlace) {
    const Lists clauses = {{1, 2}, {3}, {}, {4, 5, 6}, {7}, {}};
    const struct {
        const char* name;
        std::vector<uint32_t> extended;
    } cases[] = {
        {"none", {}},
        {"the first", {0}},
        {"the last", {5}},
        {"empty clauses", {2, 5}},
        {"every other", {1, 3, 5}},
        {"all", {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClauseList list = listOf(clauses);
        Lists expected = clauses;
        std::vector<uint32_t> added;
        for (const uint32_t k : c.extended) {
            added.push_back(100 + k);
            expected[k].push_back(100 + k);
        }
        list.extendClausesWith(c.extended, [&](size_t i) { return added[i]; });
        expectClauses(list, expected);
        // Appending after an extension goes on behind the last clause.
        list.push_back(std::vector<uint32_t>{8, 9}, 10 + expected.size());
        expected.push_back({8, 9});
        expectClauses(list, expected);
    }
}

// The weights are kept by dictionary: the index of each clause widens from
// 1 to 2 to 4 bytes as the distinct weights outgrow it, and every weight
// must read back the same at every width, through the list and through the
// view the search reads.
TEST(ClauseList, WeightsReadBackAtEveryIndexWidth) {
    // Weight k: the first 900 clauses cycle over 300 values (and the largest
    // one, at clause 5), every later clause brings a new one: width 2 from
    // the 257th distinct weight on, width 4 from the 65537th.
    const auto weightOf = [](size_t k) -> uint64_t {
        if (k == 5) return UINT64_MAX;
        if (k < 900) return (k % 300) * 1000003;
        return k;
    };
    const struct {
        size_t clauses;
        size_t distinct;
        size_t indexBytes;
    } cases[] = {{1, 1, 1},          {256, 256, 1},          {257, 257, 2},   {900, 301, 2},
                 {66135, 65536, 2}, {66136, 65537, 4}, {70000, 69401, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clauses);
        ClauseList list;
        list.reserve(64);
        for (size_t k = 0; k < c.clauses; ++k) list.push_back(std::vector<uint32_t>{static_cast<uint32_t>(k)}, weightOf(k));
        EXPECT_EQ(list.distinctWeights(), c.distinct);
        EXPECT_EQ(list.weightIndexBytes(), c.indexBytes);
        const WeightView view = list.weights();
        ASSERT_EQ(view.size(), c.clauses);
        for (size_t k = 0; k < c.clauses; ++k) {
            ASSERT_EQ(list[k].weight, weightOf(k)) << k;
            ASSERT_EQ(view[k], weightOf(k)) << k;
            ASSERT_EQ(list[k].literals.size(), 1u);
        }
        // A weight set to one already held takes no new table entry.
        list.setWeight(c.clauses - 1, weightOf(0));
        EXPECT_EQ(list.distinctWeights(), c.distinct);
        EXPECT_EQ(list[c.clauses - 1].weight, weightOf(0));
    }
}

TEST(ClauseList, ReplacingAWeightChangesEveryClauseOfThatWeightAndNoOther) {
    ClauseList list;
    for (const uint64_t weight : {7u, 3u, 7u, 9u, 7u}) list.push_back(std::vector<uint32_t>{1}, weight);
    list.replaceWeight(7, 50);
    std::vector<uint64_t> weights;
    for (const ClauseView clause : list) weights.push_back(clause.weight);
    EXPECT_EQ(weights, (std::vector<uint64_t>{50, 3, 50, 9, 50}));
    // Onto a weight the table holds already: both entries read the same,
    // and later appends of either value keep reading right.
    list.replaceWeight(50, 3);
    list.push_back(std::vector<uint32_t>{2}, 3);
    list.push_back(std::vector<uint32_t>{2}, 50);
    list.setWeight(1, 9);
    weights.clear();
    for (const ClauseView clause : list) weights.push_back(clause.weight);
    EXPECT_EQ(weights, (std::vector<uint64_t>{3, 9, 3, 9, 3, 3, 50}));
    // Released, the list starts over at the narrowest width.
    for (uint64_t w = 0; w < 300; ++w) list.push_back(std::vector<uint32_t>{}, w);
    EXPECT_EQ(list.weightIndexBytes(), 2u);
    list.release();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.distinctWeights(), 0u);
    EXPECT_EQ(list.weightIndexBytes(), 1u);
    list.push_back(std::vector<uint32_t>{4}, 11);
    EXPECT_EQ(list[0].weight, 11u);
}

// Filled from given counts or counted entry by entry, the lists read back
// in the order their entries came, empty lists anywhere included.
TEST(OccurrenceTable, FilledListsReadBackInTheOrderOfTheirEntries) {
    using Adds = std::vector<std::pair<uint32_t, uint32_t>>;
    const struct {
        size_t lists;
        Adds adds;  // interleaved, as entries arrive clause by clause
        Lists expected;
    } cases[] = {
        {4, {{2, 20}, {0, 1}, {3, 30}, {2, 21}, {0, 2}, {2, 22}}, {{1, 2}, {}, {20, 21, 22}, {30}}},
        {3, {{1, 7}, {1, 8}}, {{}, {7, 8}, {}}},
        {2, {}, {{}, {}}},
        {0, {}, {}},
    };
    for (const auto& c : cases) {
        for (const bool counted : {false, true}) {
            SCOPED_TRACE(std::to_string(c.lists) + (counted ? " counted" : " from counts"));
            OccurrenceTable table;
            EXPECT_TRUE(table.empty());
            if (counted) {
                table.startCounting(c.lists);
                for (const auto& add : c.adds) table.count(add.first);
                table.startFilling();
            } else {
                std::vector<uint32_t> counts(c.lists, 0);
                for (const auto& add : c.adds) ++counts[add.first];
                table.startFill(counts);
            }
            for (const auto& [v, entry] : c.adds) table.add(v, entry);
            table.finishFill();
            ASSERT_EQ(table.size(), c.expected.size());
            std::vector<uint32_t> entries;
            std::vector<uint32_t> starts = {0};
            for (size_t v = 0; v < c.expected.size(); ++v) {
                EXPECT_EQ(copyOf(table[v]), c.expected[v]) << v;
                entries.insert(entries.end(), c.expected[v].begin(), c.expected[v].end());
                starts.push_back(static_cast<uint32_t>(entries.size()));
            }
            EXPECT_EQ(table.entryTotal(), c.adds.size());
            EXPECT_EQ(copyOf(table.entries()), entries);
            EXPECT_EQ(copyOf(table.starts()), starts);
            // Lists appended after the fill go on behind the last one.
            table.appendList(std::vector<uint32_t>{99});
            EXPECT_EQ(copyOf(table[c.lists]), std::vector<uint32_t>{99});
        }
    }
}

TEST(OccurrenceTable, AppendedListsAndInsertedEntriesKeepEveryOtherList) {
    OccurrenceTable table;
    Lists model;
    const auto expectModel = [&] {
        ASSERT_EQ(table.size(), model.size());
        for (size_t v = 0; v < model.size(); ++v) EXPECT_EQ(copyOf(table[v]), model[v]) << v;
    };
    const std::vector<uint32_t> first = {5, 6};
    table.appendList(first);
    model.push_back(first);
    table.appendList({});
    model.push_back({});
    table.appendList(std::vector<uint32_t>{7});
    model.push_back({7});
    expectModel();
    // Into the first, the empty middle and the last list.
    for (const uint32_t v : {0u, 1u, 2u, 1u}) {
        table.insert(v, 40 + v);
        model[v].push_back(40 + v);
        expectModel();
    }
    table.release();
    EXPECT_TRUE(table.empty());
}
