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
        list.extendClauses(c.extended, added);
        expectClauses(list, expected);
        // Appending after an extension goes on behind the last clause.
        list.push_back(std::vector<uint32_t>{8, 9}, 10 + expected.size());
        expected.push_back({8, 9});
        expectClauses(list, expected);
    }
}

TEST(OccurrenceTable, FilledListsReadBackInTheOrderOfTheirEntries) {
    OccurrenceTable table;
    EXPECT_TRUE(table.empty());
    const std::vector<uint32_t> counts = {2, 0, 3, 1};
    table.startFill(counts);
    // Entries arrive interleaved, as they do clause by clause.
    const std::vector<std::pair<uint32_t, uint32_t>> adds = {{2, 20}, {0, 1}, {3, 30}, {2, 21}, {0, 2}, {2, 22}};
    for (const auto& [v, entry] : adds) table.add(v, entry);
    table.finishFill();
    const Lists expected = {{1, 2}, {}, {20, 21, 22}, {30}};
    ASSERT_EQ(table.size(), expected.size());
    for (size_t v = 0; v < expected.size(); ++v) EXPECT_EQ(copyOf(table[v]), expected[v]) << v;
    EXPECT_EQ(table.entryTotal(), 6u);
    EXPECT_EQ(copyOf(table.entries()), (std::vector<uint32_t>{1, 2, 20, 21, 22, 30}));
    EXPECT_EQ(copyOf(table.starts()), (std::vector<uint32_t>{0, 2, 2, 5, 6}));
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
