// The Solver's clause stream: every clause comes back as given (extreme
// literals and weights, the empty clause, clauses across block borders),
// a rollback to a mark restores the stream exactly, and evaluation counts
// the falsified soft weight.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"
#include "api/InstanceModel.hpp"

namespace {

struct Stored {
    std::vector<int32_t> literals;
    uint64_t weight;
    bool hard;
    bool operator==(const Stored&) const = default;
};

std::vector<Stored> clausesOf(const InstanceModel& model) {
    std::vector<Stored> out;
    model.forEachClause([&](uint64_t weight, bool hard, std::span<const int32_t> literals) {
        out.push_back({{literals.begin(), literals.end()}, weight, hard});
    });
    return out;
}

void add(InstanceModel& model, std::vector<Stored>& expected, const Stored& clause) {
    model.addClause(clause.literals, clause.weight, clause.hard);
    expected.push_back({clause.literals, clause.hard ? 0 : clause.weight, clause.hard});
}

TEST(InstanceModel, ClausesComeBackAsGiven) {
    const Stored cases[] = {
        {{1}, 1, false},
        {{-1}, 0, true},
        {{2147483647, -2147483647}, 5, false},
        {{}, 0, true},
        {{63, -64, 8191, -8192, 1048575, -1048576}, 127, false},
        {{3, -3, 3}, 128, false},
        {{7}, uint64_t{1} << 62, false},
        {{-7, 9}, (uint64_t{1} << 62) + 3, false},
    };
    InstanceModel model;
    std::vector<Stored> expected;
    for (const Stored& clause : cases) add(model, expected, clause);
    EXPECT_EQ(clausesOf(model), expected);
    EXPECT_EQ(model.clauseCount, expected.size());
    EXPECT_EQ(model.hardCount(), 2u);
    EXPECT_EQ(model.highestVariable, 2147483647);
}

// Long random clauses fill several blocks, so that clauses and numbers
// cross block borders; a rollback to a mark in the middle of a block, and
// to one on another block, gives back the stream up to the mark.
TEST(InstanceModel, RollBackAcrossBlocks) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> variable(1, 2000000);
    InstanceModel model;
    std::vector<Stored> expected;
    std::vector<std::pair<InstanceModel::Mark, size_t>> marks;
    while (model.clauses.size() < 3 * ByteBlocks::kBlockBytes + 100) {
        Stored clause{{}, 1 + random() % 100000, random() % 3 == 0};
        for (int i = 0; i < 1 + static_cast<int>(random() % 300); ++i)
            clause.literals.push_back(random() % 2 ? variable(random) : -variable(random));
        if (random() % 40 == 0) marks.emplace_back(model.mark(), expected.size());
        add(model, expected, clause);
    }
    EXPECT_EQ(clausesOf(model), expected);
    ASSERT_GE(marks.size(), 2u);
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
        model.rollBack(mark->first);
        expected.resize(mark->second);
        ASSERT_EQ(clausesOf(model), expected);
        EXPECT_EQ(model.clauses.size(), mark->first.bytes);
    }
    // The stream goes on after a rollback.
    add(model, expected, {{4, -5}, 9, false});
    EXPECT_EQ(clausesOf(model), expected);
}

TEST(InstanceModel, BadClausesLeaveItUnchanged) {
    InstanceModel model;
    std::vector<Stored> expected;
    add(model, expected, {{1, 2}, 3, false});
    const std::vector<int32_t> zero{1, 0}, lowest{INT32_MIN};
    EXPECT_THROW(model.addClause(zero, 1, false), anymaxsat::Error);
    EXPECT_THROW(model.addClause(lowest, 0, true), anymaxsat::Error);
    EXPECT_THROW(model.addClause(std::vector<int32_t>{1}, UINT64_MAX - 2, false), anymaxsat::Error);
    model.addClause(std::vector<int32_t>{9}, 0, false);  // weight 0: dropped
    EXPECT_EQ(clausesOf(model), expected);
    EXPECT_EQ(model.highestVariable, 2);
    EXPECT_EQ(model.softWeightSum, 3u);
}

TEST(InstanceModel, EvaluateCountsFalsifiedSoftWeight) {
    InstanceModel model;
    model.addClause(std::vector<int32_t>{1, 2}, 0, true);
    model.addClause(std::vector<int32_t>{-1}, 4, false);
    model.addClause(std::vector<int32_t>{-2, 3}, 6, false);
    struct Case {
        std::vector<bool> model;
        bool hardSatisfied;
        uint64_t cost;
    };
    const Case cases[] = {
        {{true, false, false}, true, 4},
        {{false, true, false}, true, 6},
        {{true, true, true}, true, 4},
        {{false, false, true}, false, 0},
        {{}, false, 0},
        {{false, true}, true, 6},  // variable 3 beyond the model: false
    };
    for (const Case& c : cases) {
        uint64_t cost = 99;
        EXPECT_EQ(model.evaluate(c.model, cost), c.hardSatisfied);
        if (c.hardSatisfied) {
            EXPECT_EQ(cost, c.cost);
        }
    }
}

}  // namespace
