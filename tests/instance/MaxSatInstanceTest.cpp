/*
 * Checks how a MaxSatInstance numbers its variables, using small hand-built clauses and maps. One
 * path goes from setNumVars through initLiterals to addClause, which fills the index maps, the
 * renumbered clauses and the occurrence lists together. The listing test skips that path and
 * writes the map and counts directly, so it depends on the position arithmetic alone.
 */
#include "instance/MaxSatInstance.hpp"

#include <gtest/gtest.h>

namespace {
// Takes signed 1-based numbers and stores 0-based variables with a polarity: 7 becomes variable 6
// true, -3 becomes variable 2 false. A 0 must not be passed, since 0 - 1 wraps to the largest
// uint32_t.
WeightedClause clauseOf(std::initializer_list<int> literals, uint64_t weight) {
    WeightedClause clause;
    clause.weight = weight;
    for (int x : literals)
        clause.literals.push_back(makeModelLiteral(static_cast<uint32_t>(std::abs(x) - 1), x > 0));
    return clause;
}
}  // namespace

TEST(MaxSatInstance, FreshInstanceHasSpecifiedInitialValues) {
    MaxSatInstance instance;
    EXPECT_TRUE(instance.isWeighted);
    EXPECT_EQ(instance.avgSoftWeight, 0.0);
    EXPECT_EQ(instance.nVars, 0);
    EXPECT_EQ(instance.nClauses, 0);
    EXPECT_EQ(instance.totalWeight, 0u);
    EXPECT_EQ(instance.numAddedLabels, 0);
}

TEST(MaxSatInstance, RenumbersByFirstOccurrenceAndKeepsDuplicates) {
    MaxSatInstance instance;
    instance.setNumVars(8);
    instance.initLiterals();
    instance.addClause(clauseOf({7, -3}, 5));
    instance.addClause(clauseOf({3, 3}, 2));
    ASSERT_EQ(instance.numInternalVars, 2);
    // Variable 6 is met first and gets index 0, although variable 2 is smaller.
    EXPECT_EQ(instance.originalToInternal[6], 0);
    EXPECT_EQ(instance.originalToInternal[2], 1);
    EXPECT_EQ(instance.originalToInternal[0], -1) << "unused declared variable keeps -1";
    EXPECT_EQ(instance.internalToOriginal, (std::vector<int32_t>{6, 2}));
    EXPECT_EQ(instance.clauses[0].literals[0], makeModelLiteral(0, true));
    EXPECT_EQ(instance.clauses[0].literals[1], makeModelLiteral(1, false));
    // Lists are indexed by internal variable and hold clause numbers, with kSignBit set for a
    // positive literal. Clause 1 repeats its literal, so it is entered twice.
    ASSERT_EQ(instance.occurrences[1].size(), 3u);
    EXPECT_EQ(instance.occurrences[1][0], 0u) << "negative occurrence in clause 0";
    EXPECT_EQ(instance.occurrences[1][1], 1u | kSignBit);
    EXPECT_EQ(instance.occurrences[1][2], 1u | kSignBit);
    EXPECT_EQ(instance.nClauses, 2);
}

TEST(MaxSatInstance, MoveEmptiesTheSource) {
    MaxSatInstance source;
    source.setNumVars(3);
    source.initLiterals();
    source.addClause(clauseOf({1, 2}, 1));
    source.topWeight = 9;
    MaxSatInstance target;
    target = std::move(source);
    EXPECT_EQ(target.clauses.size(), 1u);
    EXPECT_EQ(target.topWeight, 9u);
    EXPECT_TRUE(source.clauses.empty());
    EXPECT_TRUE(source.occurrences.empty());
    EXPECT_TRUE(source.originalToInternal.empty());
    EXPECT_TRUE(source.internalToOriginal.empty());
}

TEST(MaxSatInstance, ListedPositionsSkipTheDeclaredVariablesBeyondTheCoveredOnes) {
    // Three covered original variables and two labels after them; the file
    // declares six, so listed positions 3..5 name variables of no clause and
    // the labels are listed at 6 and 7.
    MaxSatInstance instance;
    // Position in this map is the original index, and the last numAddedLabels entries are labels:
    // 5 - 2 leaves three covered variables.
    instance.originalToInternal = {0, -1, 1, 2, 3};
    instance.numAddedLabels = 2;
    instance.numDeclaredVars = 6;
    EXPECT_EQ(instance.listedCount(), 8u);
    // Position 1 yields 1 even though that variable has no internal index, because the result is
    // an original index. Labels at 6 and 7 map back to 3 and 4, and 8 is past the end.
    const int64_t expected[] = {0, 1, 2, -1, -1, -1, 3, 4, -1};
    for (uint64_t position = 0; position < std::size(expected); ++position)
        EXPECT_EQ(instance.originalIndexOfListed(position), expected[position]) << position;
    // Declared counts that match the covered variables list them as they are.
    for (const int32_t declared : {0, 3}) {
        // A declared count of 0 is below the three covered variables, yet the list still has 3 + 2
        // positions.
        instance.numDeclaredVars = declared;
        EXPECT_EQ(instance.listedCount(), 5u);
        for (uint64_t position = 0; position < 6; ++position)
            EXPECT_EQ(instance.originalIndexOfListed(position), position < 5 ? static_cast<int64_t>(position) : -1);
    }
}
