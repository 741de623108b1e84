// Result output: the v line with the labels cut off, the mapping of the
// search result into the original numbering, and the cost and verdict.

#include <gtest/gtest.h>

#include <cstdio>

#include "pipeline/ResultOutput.hpp"
#include "tests/pipeline/InstanceBuilder.hpp"

namespace {

// Checks the result output on small hand-built inputs, from the printed v line through the mapping
// into original numbering to the cost and verdict. The v line tests print into a temporary file
// and compare the text read back, so spacing and the closing newline count too. The mapping and
// verdict tests build an instance from weighted clauses and compare the returned bits or fields
// with values worked out by hand. Bit i of an original assignment stands for variable i + 1.
BitVector bits(std::initializer_list<bool> values) {
    BitVector result;
    for (const bool value : values) result.push_back(value);
    return result;
}

// Captures what printSolutionLine writes by sending it to a temporary file. The rewind is needed
// before reading, since the stream stands at its end after the write. At most 255 bytes come back,
// so a longer line would be cut and the comparison would fail.
std::string solutionLine(const BitVector& assignment, const MaxSatInstance& instance) {
    FILE* stream = std::tmpfile();
    printSolutionLine(assignment, instance, stream);
    std::rewind(stream);
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, stream);
    std::fclose(stream);
    return std::string(text, length);
}

// Varies the label count alone; all other fields of the instance keep their defaults.
std::string solutionLine(const BitVector& assignment, int32_t addedLabels) {
    MaxSatInstance instance;
    instance.numAddedLabels = addedLabels;
    return solutionLine(assignment, instance);
}

TEST(ResultOutput, SolutionLineLeavesOutTheAddedLabels) {
    // The labels are the last bits of the assignment: five bits with two labels leave 5 - 2 = 3
    // literals, and the label values true and false do not show.
    const struct {
        BitVector assignment;
        int32_t labels;
        const char* line;
    } cases[] = {
        {bits({true, false, true}), 0, "v 1 -2 3\n"},
        {bits({true, false, true, true, false}), 2, "v 1 -2 3\n"},
        {bits({true, true}), 2, "v\n"},
        {bits({true}), 3, "v\n"},  // more labels than bits: nothing printed
        {BitVector(), 0, "v\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(solutionLine(c.assignment, c.labels), c.line);
    }
    // Ten original variables, three of them labels: seven literals.
    EXPECT_EQ(solutionLine(BitVector(10, false), 3), "v -1 -2 -3 -4 -5 -6 -7\n");
}

TEST(ResultOutput, DeclaredVariablesBeyondTheAssignmentArePrintedFalse) {
    // Padding starts where the labels were cut off. In the first case four bits minus one label
    // leave three literals, and variables 4 and 5 are added as false, although the fourth bit, the
    // label's, is true.
    const struct {
        BitVector assignment;
        int32_t labels;
        int32_t declared;
        const char* line;
    } cases[] = {
        {bits({true, false, true, true}), 1, 5, "v 1 -2 3 -4 -5\n"},
        {bits({true, false, true}), 0, 2, "v 1 -2 3\n"},  // fewer declared than covered
        {BitVector(), 0, 3, "v -1 -2 -3\n"},
        {bits({true}), 1, 12, "v -1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MaxSatInstance instance;
        instance.numAddedLabels = c.labels;
        instance.numDeclaredVars = c.declared;
        EXPECT_EQ(solutionLine(c.assignment, instance), c.line);
    }
}

TEST(ResultOutput, MappingCopiesTheResultOfEveryVariableWithAnInternalIndex) {
    // Original variables 7 and 3 are internal 0 and 1; the others have none.
    const MaxSatInstance instance = buildInstance(8, 10, {{10, {7, -3}}});
    BitVector original = bits({true, false, false, false, false, true, false, false});
    // Only indices 6 and 2 (variables 7 and 3) are overwritten. The true bits at 0 and 5 must
    // survive, and variable 3 becomes true although its literal in the clause is negative, since
    // values are copied, not literals.
    mapResultToOriginal(instance, bits({true, true}), original);
    EXPECT_EQ(original, bits({true, false, true, false, false, true, true, false}));
}

TEST(ResultOutput, CostAndVerdictFollowTheClausesAsRead) {
    // Variable 3 occurs first (internal 0); assignments are by original index.
    const MaxSatInstance instance =
        buildInstance(3, 10, {{10, {3, 1}}, {4, {-1}}, {2, {-3}}, {11, {2}}});
    const struct {
        const char* name;
        BitVector assignment;
        uint64_t cost;
        bool hardSatisfied;
    } cases[] = {
        {"hard satisfied by 1", bits({true, true, false}), 4, true},
        {"hard satisfied by 3", bits({false, true, true}), 2, true},
        // The clause heavier than topWeight is costed but is not hard for
        // the verdict.
        {"heavier falsified", bits({false, false, true}), 13, true},
        {"hard falsified", bits({false, true, false}), 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For "heavier falsified" only variable 3 is true, so the clauses of weight 2 and 11 fail
        // and the cost is 2 + 11 = 13, while the clause of weight 10 holds and keeps the verdict
        // true.
        const ResultVerdict verdict = judgeResult(instance, c.assignment);
        EXPECT_EQ(verdict.cost, c.cost);
        EXPECT_EQ(verdict.hardSatisfied, c.hardSatisfied);
    }
}

TEST(ResultOutput, AnInstanceWithoutClausesCostsItsTotalWeight) {
    MaxSatInstance instance = buildInstance(2, 10, {});
    EXPECT_EQ(judgeResult(instance, BitVector(2)).cost, 0u);
    // With no clause to count, a cost of 5 can come only from totalWeight, so the cost is not
    // merely a sum over falsified clauses.
    instance.totalWeight = 5;
    const ResultVerdict verdict = judgeResult(instance, BitVector(2));
    EXPECT_EQ(verdict.cost, 5u);
    EXPECT_TRUE(verdict.hardSatisfied);
}

TEST(ResultOutput, AnEmptyHardClauseFailsTheVerdict) {
    const MaxSatInstance instance = buildInstance(1, 10, {{10, {}}, {1, {1}}});
    // No assignment satisfies an empty clause, so its weight 10 stays in the cost while the
    // satisfied unit clause adds nothing.
    const ResultVerdict verdict = judgeResult(instance, bits({true}));
    EXPECT_FALSE(verdict.hardSatisfied);
    EXPECT_EQ(verdict.cost, 10u);
}

TEST(ResultOutput, HardClausesThatPreprocessingFoundFalsifiedFailTheVerdict) {
    MaxSatInstance instance = buildInstance(1, 10, {{1, {1}}});
    EXPECT_TRUE(judgeResult(instance, bits({true})).hardSatisfied);
    // The assignment still satisfies the only clause, so the counter alone turns the verdict.
    instance.falsifiedHardClauses = 1;
    EXPECT_FALSE(judgeResult(instance, bits({true})).hardSatisfied);
}

}  // namespace
