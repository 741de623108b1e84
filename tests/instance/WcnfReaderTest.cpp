// The reading loop: line shapes, weights and their statistics, and the
// time-out path.

#include "instance/WcnfReader.hpp"

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"
#include "instance/InstanceDump.hpp"

using namespace instance_test;

namespace {

// Reads `content` with 50 of 100 seconds gone: past the point where
// labelling and propagation still run, before the time-out. The working
// instance is then the raw instance as read.
MaxSatInstance readAsIs(const std::string& name, const std::string& content) {
    resetReadSettings(true);
    setElapsedMilliseconds(50000);
    MaxSatInstance working;
    // The check is EXPECT and not ASSERT because a fatal assertion returns without a value, which
    // does not compile in a function that returns an instance. A failed read is therefore
    // reported, and the caller goes on with whatever `working` holds.
    EXPECT_TRUE(readWcnfFile(writeScratchFile(name, content), working, 100));
    return working;
}

// Turns a clause back into the numbering of the input text. The map holds 0-based original
// indices, so 1 is added before the sign is applied: index 1 in a negative literal gives -2.
// Without the shift, variable 0 could not carry a sign.
std::vector<int> signedLiterals(const MaxSatInstance& instance, const ClauseView& clause) {
    std::vector<int> literals;
    for (const ModelLiteral l : clause.literals) {
        const int original = instance.internalToOriginal[literalVariable(l)] + 1;
        literals.push_back(literalIsPositive(l) ? original : -original);
    }
    return literals;
}

// With no soft clause to average, avgSoftWeight is expected to be 1.0, not 0. The contents cover
// comments alone, no bytes at all, and whitespace alone.
TEST(WcnfReader, CommentsOnlyOrNothingGiveAnEmptyInstance) {
    for (const char* content : {"c only\nc comments\n", "", "  \n\t\n"}) {
        const MaxSatInstance working = readAsIs("comments.wcnf", content);
        EXPECT_EQ(working.nClauses, 0);
        EXPECT_EQ(working.nVars, 0);
        EXPECT_TRUE(working.clauses.empty());
        EXPECT_EQ(working.avgSoftWeight, 1.0);
    }
}

// Accepted line shapes: each content and the clauses it must yield, in
// original numbering, with their weights.
struct LineShape {
    const char* name;
    const char* content;
    // Weight first, then signed 1-based literals. Vectors are compared, so the order of the
    // clauses and of the literals within each one counts.
    std::vector<std::pair<uint64_t, std::vector<int>>> clauses;
};

class LineShapeTest : public testing::TestWithParam<LineShape> {};

TEST_P(LineShapeTest, YieldsTheClauses) {
    const LineShape& shape = GetParam();
    const MaxSatInstance working = readAsIs(std::string(shape.name) + ".wcnf", shape.content);
    // Fatal on purpose: the loop below indexes both lists by the expected size and would run past
    // the end of a shorter result.
    ASSERT_EQ(working.clauses.size(), shape.clauses.size());
    for (size_t i = 0; i < shape.clauses.size(); ++i) {
        EXPECT_EQ(working.clauses[i].weight, shape.clauses[i].first) << i;
        EXPECT_EQ(signedLiterals(working, working.clauses[i]), shape.clauses[i].second) << i;
    }
}

// A clause ends at its 0, not at the line end. In the first shape, weight 10 collects 1, -2 and 3
// over four lines, and the clause of weight 4 starts right behind that 0 on the same line. Each
// shape's name becomes both the test name and the scratch file name, so it must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Reader, LineShapeTest,
    testing::Values(
        LineShape{"ClauseSpanningLines", "p wcnf 3 2 10\n10 1\n-2\n\n 3 0 4 -3 0\n", {{10, {1, -2, 3}}, {4, {-3}}}},
        LineShape{"CarriageReturnLineFeed", "c dos\r\np wcnf 2 1 10\r\n10 1 -2 0\r\n", {{10, {1, -2}}}},
        LineShape{"LiteralWithPlusSign", "p wcnf 3 1 10\n5 +3 -1 0\n", {{5, {3, -1}}}},
        LineShape{"ClauseWithoutLiterals", "p wcnf 1 2 10\n10 0\n4 0\n", {{10, {}}, {4, {}}}},
        LineShape{"WeightZeroLineIsDropped", "p wcnf 2 2 10\n0 -1 0\n3 1 2 0\n", {{3, {1, 2}}}},
        LineShape{"RestOfProblemLineIsWhitespace", "p wcnf 2 1 10   \n\n7 2 0\n", {{7, {2}}}}),
    [](const testing::TestParamInfo<LineShape>& info) { return std::string(info.param.name); });

// The weight alone sorts these: 10 equals the top and is hard, 4 is soft, and 0 is dropped. That
// leaves nClauses at 2 although the problem line declares 3.
TEST(WcnfReader, ClausesWithoutLiteralsCountByTheirWeight) {
    const MaxSatInstance working = readAsIs("empty.wcnf", "p wcnf 1 3 10\n10 0\n4 0\n0 0\n");
    EXPECT_EQ(working.numHardClauses, 1u);
    EXPECT_EQ(working.numSoftClauses, 1u);
    EXPECT_EQ(working.nClauses, 2);
}

struct SoftWeights {
    const char* name;
    const char* content;
    bool isWeighted;
    double avgSoftWeight;
    // Sums hard and soft weights alike: the first case gives 5 + 5 + 20 + 5 = 35.
    uint64_t totalWeight;
};

class SoftWeightTest : public testing::TestWithParam<SoftWeights> {};

TEST_P(SoftWeightTest, GiveTheStatistics) {
    const SoftWeights& weights = GetParam();
    const MaxSatInstance working = readAsIs(std::string(weights.name) + ".wcnf", weights.content);
    EXPECT_EQ(working.isWeighted, weights.isWeighted);
    // Exact comparison of doubles works here because each expected average is a small whole
    // number.
    EXPECT_EQ(working.avgSoftWeight, weights.avgSoftWeight);
    EXPECT_EQ(working.totalWeight, weights.totalWeight);
}

// In the last case the weights 5, 0, 5 make the instance weighted, yet the average is 10 / 2 = 5,
// so the weight-0 line is left out of the divisor.
INSTANTIATE_TEST_SUITE_P(
    Reader, SoftWeightTest,
    testing::Values(
        SoftWeights{"EqualSoftWeights", "p wcnf 2 4 20\n5 1 0\n5 2 0\n20 1 2 0\n5 -1 0\n", false, 5.0, 35},
        SoftWeights{"DifferentSoftWeights", "p wcnf 2 2 9\n5 1 0\n7 2 0\n", true, 6.0, 12},
        SoftWeights{"NoSoftClauses", "p wcnf 2 1 9\n9 1 2 0\n", false, 1.0, 9},
        // 7 / 2 in integer arithmetic: the average is 3, not 3.5.
        SoftWeights{"HardAndSoft", "p wcnf 3 4 100\n100 1 2 0\n3 -1 0\n100 -2 3 0\n4 -3 0\n", true, 3.0, 207},
        // A weight-0 line takes part in the comparison of soft weights.
        SoftWeights{"WeightZeroCountsAsADifferentWeight", "p wcnf 2 3 9\n5 1 0\n0 2 0\n5 2 0\n", true, 5.0, 10}),
    [](const testing::TestParamInfo<SoftWeights>& info) { return std::string(info.param.name); });

// Memory must follow the variables in use, not the declared count: the case declaring 2000000000
// variables would otherwise need gigabytes for each array. The last case has no problem line, and
// its declared count comes out as the highest variable used, 5.
TEST(WcnfReader, PerVariableArraysStopAtTheHighestVariableUsed) {
    struct Case {
        const char* content;
        int32_t declared;
        size_t covered;  // highest variable used in any clause line
    };
    const Case cases[] = {
        {"p wcnf 8 2 10\n10 1 2 3 0\n4 4 5 0\n", 8, 5},
        // A weight-0 line adds no clause but its variables are covered.
        {"p wcnf 8 2 10\n10 1 2 3 0\n4 4 5 0\n0 7 0\n", 8, 7},
        {"p wcnf 2000000000 2 10\n10 1 2 3 0\n4 4 5 0\n", 2000000000, 5},
        {"h 1 2 3 0\n4 4 5 0\n", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        resetReadSettings(false);
        MaxSatInstance working;
        ASSERT_TRUE(readWcnfFile(writeScratchFile("declared.wcnf", c.content), working, kAmpleTimeLimit));
        EXPECT_EQ(working.numDeclaredVars, c.declared);
        // The one label takes the original index right after the covered
        // variables: the last entry of the map, the one the solution line
        // leaves out.
        ASSERT_EQ(working.numAddedLabels, 1);
        // With 5 covered variables, indices 0 to 4 are theirs and index 5 is the label's, hence 6
        // entries. The label also holds the last internal number, which the next two checks
        // confirm from both directions of the mapping.
        EXPECT_EQ(working.originalToInternal.size(), c.covered + 1);
        EXPECT_EQ(working.internalToOriginal.back(), static_cast<int32_t>(c.covered));
        EXPECT_EQ(working.originalToInternal[c.covered], working.numInternalVars - 1);
        EXPECT_LE(working.occurrences.size(), c.covered + 1);
    }
}

// Only 5 ms have passed, so it is the limit of 1 second itself that makes the reader give up, not
// time already spent.
TEST(WcnfReader, TimeLimitOfOneSecondSkipsTheInstance) {
    resetReadSettings(true);
    setElapsedMilliseconds(5);
    const std::string path =
        writeScratchFile("skip.wcnf", "c first line\np wcnf 3 3 10\n10 1 2 0\n5 -1 0\n7 3 0\n");
    MaxSatInstance working;
    testing::internal::CaptureStdout();
    // Not fatal, so that the capture started above is still ended when this check fails.
    EXPECT_FALSE(readWcnfFile(path, working, 1));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" skipped\n"), std::string::npos);
    EXPECT_EQ(out.find("time file read"), std::string::npos);
    EXPECT_EQ(working.nClauses, 0);
    EXPECT_EQ(working.nVars, 0);
    EXPECT_TRUE(working.clauses.empty());
    // The weights survive the skip although the clauses do not: 10 + 5 + 7 = 22. The top stays at
    // the stated 10 even though the soft sum is 12, so the raising of the hard weight seen in
    // HardWeightIsRaisedAboveTheSoftSum is not applied on this path.
    EXPECT_EQ(working.topWeight, 10u);
    EXPECT_EQ(working.totalWeight, 22u);
}

TEST(WcnfReader, GzipAndPlainCopiesGiveTheSameInstance) {
    const std::string content = "c x\np wcnf 4 5 20\n20 1 -2 0\n20 2 3 4 0\n3 -1 0\n5 -3 -4 0\n6 4 0\n";
    resetReadSettings(true);
    MaxSatInstance plain;
    MaxSatInstance compressed;
    ASSERT_TRUE(readWcnfFile(writeScratchFile("same.wcnf", content), plain, kAmpleTimeLimit));
    // Settings are reset again so that both reads start from the same state.
    resetReadSettings(true);
    ASSERT_TRUE(readWcnfFile(writeScratchGzipFile("same.wcnf.gz", content), compressed, kAmpleTimeLimit));
    // Guards the comparison below, which two empty instances would also pass.
    EXPECT_GT(plain.nClauses, 0);
    EXPECT_EQ(dumpInstance(plain), dumpInstance(compressed));
}

TEST(WcnfReader, LogsTheReadingTime) {
    resetReadSettings(false);
    MaxSatInstance working;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(readWcnfFile(writeScratchFile("time.wcnf", "p wcnf 1 1 2\n1 1 0\n"), working, kAmpleTimeLimit));
    const std::string out = testing::internal::GetCapturedStdout();
    // Matching only the prefix 0.0 accepts any printed time below 0.1 seconds.
    EXPECT_NE(out.find(" time file read = 0.0"), std::string::npos) << out;
    EXPECT_NE(out.find(" time model init = "), std::string::npos) << out;
}

}  // namespace

// A stated hard weight that is not above the soft sum is raised to 1 + the
// soft sum, so that it protects the hard clauses; it stays as stated when
// that sum does not fit in 64 bits or a soft weight lies above it.
TEST(WcnfReader, HardWeightIsRaisedAboveTheSoftSum) {
    struct Case {
        const char* name;
        const char* content;
        uint64_t topWeight;
        // Counted with the hard weight after raising: in TopEqualToSumIsRaised the soft sum 3 + 4
        // = 7 lifts the top to 8, giving 8 + 8 + 3 + 4 = 23. In the last case the total wraps
        // modulo 2^64.
        uint64_t totalWeight;
    };
    const Case cases[] = {
        {"TopAboveSumStays", "p wcnf 3 3 8\n8 1 2 0\n3 -1 0\n4 3 0\n", 8, 15},
        {"TopEqualToSumIsRaised", "p wcnf 3 4 7\n7 1 2 0\n7 -2 0\n3 -1 0\n4 3 0\n", 8, 23},
        {"TopBelowSumIsRaised", "p wcnf 2 3 2\n2 1 0\n1 -1 0\n1 -1 0\n", 3, 5},
        {"SoftWeightAboveTopKeepsIt", "p wcnf 2 3 2\n2 1 0\n5 -1 0\n1 2 0\n", 2, 8},
        {"SoftSumBeyond64BitsKeepsIt",
         "p wcnf 2 3 5\n5 1 0\n18446744073709551000 -1 0\n18446744073709551000 2 0\n", 5, 18446744073709550389u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MaxSatInstance working = readAsIs(std::string(c.name) + ".wcnf", c.content);
        EXPECT_EQ(working.topWeight, c.topWeight);
        EXPECT_EQ(working.totalWeight, c.totalWeight);
        size_t hard = 0;
        // Raising the top must also rewrite the weight stored in each hard clause. If clauses kept
        // the old 7 while the top became 8, this count would be 0 instead of 2.
        for (const ClauseView clause : working.clauses) hard += clause.weight == working.topWeight;
        EXPECT_EQ(hard, working.numHardClauses) << "every hard clause carries the hard weight";
    }
}
