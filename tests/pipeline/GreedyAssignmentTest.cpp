// The greedy start assignment: hard clauses first, then soft ones, each
// satisfied by its first undecided literal unless a decided one satisfies it.

#include <gtest/gtest.h>

#include "pipeline/GreedyAssignment.hpp"
#include "tests/pipeline/InstanceBuilder.hpp"

namespace {

std::vector<bool> bitsOf(const BitVector& bits) {
    std::vector<bool> values;
    for (size_t i = 0; i < bits.size(); ++i) values.push_back(bits[i]);
    return values;
}

TEST(GreedyAssignment, DecidesHardClausesFirstThenSoftOnes) {
    const struct {
        const char* name;
        std::vector<ClauseSpec> clauses;
        std::vector<bool> values;  // by internal variable (first occurrence)
    } cases[] = {
        // (1 2), (-1 3) hard, (-2) soft: 1 true, then 3 true since -1 is
        // false, then 2 false.
        {"example", {{10, {1, 2}}, {10, {-1, 3}}, {1, {-2}}}, {true, false, true}},
        // The soft clause comes first in the file but is decided last.
        {"soft first", {{1, {-1}}, {10, {1, 2}}}, {true, false}},
        // A clause already satisfied by a decided variable changes nothing.
        {"satisfied", {{10, {-1}}, {10, {-1, 2}}, {1, {2}}}, {false, true}},
        // Every variable decided and none satisfying: nothing changes.
        {"falsified", {{10, {1}}, {10, {-1}}}, {true}},
        // A clause heavier than topWeight takes part in neither pass.
        {"heavier", {{11, {1}}, {10, {2}}}, {false, true}},
        // Only the first undecided literal is set; the other variable is
        // never decided and stays false. An empty clause changes nothing.
        {"untouched", {{10, {}}, {1, {1, 2}}}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MaxSatInstance instance = buildInstance(3, 10, c.clauses);
        EXPECT_EQ(bitsOf(computeGreedyAssignment(instance)), c.values);
    }
}

}  // namespace
