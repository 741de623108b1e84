// Pure-literal and unit propagation, through the reader with option preproc.

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"
#include "instance/Evaluation.hpp"
#include "instance/InstanceDump.hpp"
#include "instance/WcnfReader.hpp"

using namespace instance_test;

namespace {

struct Propagated {
    MaxSatInstance instance;
    std::string log;
};

Propagated readPropagated(const std::string& name, const std::string& content, bool preproc = true) {
    resetReadSettings(preproc);
    Propagated result;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(readWcnfFile(writeScratchFile(name, content), result.instance, kAmpleTimeLimit));
    result.log = testing::internal::GetCapturedStdout();
    return result;
}

bool logHas(const Propagated& propagated, const std::string& message) {
    return propagated.log.find(" " + message + "\n") != std::string::npos;
}

TEST(Propagation, PureVariableIsFixedAndItsClausesDisappear) {
    // x3 occurs only positively; x1, x2 in both polarities.
    const Propagated p = readPropagated("pure.wcnf", "p wcnf 3 3 10\n10 1 2 3 0\n10 -1 -2 0\n10 1 -2 3 0\n");
    EXPECT_TRUE(logHas(p, "num_pure_propagations = 1"));
    EXPECT_TRUE(logHas(p, "num_unit_propagations = 0"));
    ASSERT_EQ(p.instance.clauses.size(), 1u);
    EXPECT_EQ(p.instance.originalToInternal[2], -1);
    EXPECT_EQ(p.instance.originalFixedValues, (std::vector<int8_t>{0, 0, 1}));
}

TEST(Propagation, WeightZeroLineSpoilsPurity) {
    const Propagated p = readPropagated("zero.wcnf", "p wcnf 2 3 10\n0 -1 0\n10 1 2 0\n10 1 -2 0\n");
    EXPECT_TRUE(logHas(p, "num_pure_propagations = 0"));
    EXPECT_EQ(p.instance.clauses.size(), 2u);
}

TEST(Propagation, UnitChainFixesEveryVariableOnIt) {
    // (x5) fixes x5, then (-x5 | x6) fixes x6; the soft clause's hard copy
    // (-6 -5 b) then forces its label b, whose soft unit is falsified.
    const Propagated p = readPropagated("units.wcnf", "p wcnf 6 3 50\n50 5 0\n50 -5 6 0\n1 -6 -5 0\n");
    EXPECT_TRUE(logHas(p, "num_pure_propagations = 0"));
    EXPECT_TRUE(logHas(p, "num_unit_propagations = 3"));
    EXPECT_NE(p.log.find(" time preprocessing = "), std::string::npos);
    EXPECT_TRUE(p.instance.clauses.empty());
    EXPECT_EQ(p.instance.totalWeight, 1u) << "the falsified soft unit keeps its weight";
    EXPECT_EQ(p.instance.originalFixedValues, (std::vector<int8_t>{0, 0, 0, 0, 1, 1, 1}));
}

TEST(Propagation, UnitsFoundBehindThePassAreTakenInTheNextPass) {
    // Units appear in reverse clause order: each takes a new pass.
    const Propagated chain = readPropagated("reverse.wcnf", "p wcnf 3 4 9\n9 -2 3 0\n9 -1 2 0\n9 1 0\n9 -3 -1 -2 1 0\n");
    EXPECT_TRUE(logHas(chain, "num_unit_propagations = 3"));
    EXPECT_EQ(chain.instance.originalFixedValues, (std::vector<int8_t>{1, 1, 1}));

    // Two units on x2 after x1: the earlier clause wins, the later one is
    // falsified and dropped.
    const Propagated conflict = readPropagated("conflict.wcnf", "p wcnf 2 3 9\n9 1 0\n9 -1 2 0\n9 -1 -2 0\n");
    EXPECT_TRUE(logHas(conflict, "num_unit_propagations = 2"));
    EXPECT_EQ(conflict.instance.originalFixedValues, (std::vector<int8_t>{1, 1}));
    EXPECT_TRUE(conflict.instance.clauses.empty());
    EXPECT_EQ(conflict.instance.totalWeight, 9u) << "the falsified hard clause is dropped with its weight";
}

TEST(Propagation, ClauseWithoutLiteralsIsDroppedOnlyByTheRebuild) {
    // Weighted and without hard clauses: no labels, so the empty soft
    // clause keeps counter 0.
    const char* content = "p wcnf 2 2 9\n3 1 2 0\n4 0\n";
    const Propagated rebuilt = readPropagated("emptyclause.wcnf", content, true);
    EXPECT_TRUE(rebuilt.instance.clauses.empty());
    EXPECT_EQ(rebuilt.instance.totalWeight, 4u) << "the dropped empty clause keeps its weight";
    const Propagated moved = readPropagated("emptyclause.wcnf", content, false);
    ASSERT_EQ(moved.instance.clauses.size(), 2u);
    EXPECT_TRUE(moved.instance.clauses[1].literals.empty());
    EXPECT_EQ(moved.instance.totalWeight, 7u);
}

TEST(Propagation, WithoutPreprocTheRawInstanceIsMovedOver) {
    const Propagated p = readPropagated("off.wcnf", "p wcnf 3 3 10\n10 1 2 3 0\n10 -1 0\n2 -2 0\n", false);
    EXPECT_EQ(p.log.find("num_pure_propagations"), std::string::npos);
    EXPECT_EQ(p.log.find("num_unit_propagations"), std::string::npos);
    EXPECT_EQ(p.log.find("time preprocessing"), std::string::npos);
    EXPECT_EQ(p.instance.clauses.size(), 3u);
    EXPECT_EQ(p.instance.fixedValues, (std::vector<int8_t>{0, 0, 0}));
    EXPECT_TRUE(p.instance.originalFixedValues.empty());  // nothing fixed
}

TEST(Propagation, FixedVariablesKeepTheirValuesForTheOriginalNumbering) {
    // Hard (1 2), (-1 3), soft (-2): x3 is pure and leaves the instance.
    // Printing it as false would falsify (-1 3) whenever x1 is true.
    const char* content = "p wcnf 3 3 10\n10 1 2 0\n10 -1 3 0\n1 -2 0\n";
    const Propagated p = readPropagated("fixed.wcnf", content);
    const MaxSatInstance& working = p.instance;
    ASSERT_EQ(working.originalToInternal[2], -1);
    EXPECT_EQ(working.originalFixedValues, (std::vector<int8_t>{0, 0, 1}));

    // Fill the original assignment as the pipeline does: internal values
    // where there is an index, the fixed value otherwise.
    BitVector internal(static_cast<size_t>(working.nVars));
    internal.set(static_cast<size_t>(working.originalToInternal[0]), true);  // x1 true, x2 false
    BitVector original(working.originalToInternal.size());
    for (size_t o = 0; o < original.size(); ++o) {
        const int32_t i = working.originalToInternal[o];
        original.set(o, i >= 0 ? internal[static_cast<size_t>(i)] : working.originalFixedValues[o] == 1);
    }
    const Propagated asRead = readPropagated("fixed.wcnf", content, false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(checkHardClauses(asRead.instance, original, AssignmentNumbering::Original, LogKind::Error), 0u);
    testing::internal::GetCapturedStdout();
}

TEST(Propagation, RebuildKeepsTheLabelCount) {
    const Propagated p = readPropagated("labels.wcnf", "p wcnf 3 3 10\n10 1 2 0\n4 -1 -2 0\n3 -2 1 3 0\n");
    EXPECT_TRUE(logHas(p, "added labels = 2"));
    EXPECT_EQ(p.instance.numAddedLabels, 2);
}

}  // namespace
