// Every input format and compression of one instance reads as the same
// working instance as its copy in the "p wcnf VARS CLAUSES TOP" format.

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"
#include "instance/InstanceDump.hpp"
#include "instance/WcnfReader.hpp"

using namespace instance_test;

namespace {

std::string formatFixture(const std::string& file) { return std::string(INSTANCE_FIXTURE_DIR) + "/formats/" + file; }

std::string dumpOfReading(const std::string& path, bool preproc) {
    resetReadSettings(preproc);
    MaxSatInstance working;
    testing::internal::CaptureStdout();
    const bool read = readWcnfFile(path, working, kAmpleTimeLimit);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(read) << path;
    return dumpInstance(working);
}

struct SameInstance {
    const char* reference;  // the copy with a full p line
    std::vector<const char*> copies;
};

class InputFormatTest : public testing::TestWithParam<SameInstance> {};

TEST_P(InputFormatTest, EveryCopyReadsLikeTheReference) {
    const SameInstance& group = GetParam();
    for (const bool preproc : {false, true}) {
        const std::string expected = dumpOfReading(formatFixture(group.reference), preproc);
        ASSERT_NE(expected.find("\nocc 0:"), std::string::npos) << "the reference has variables";
        for (const char* copy : group.copies)
            EXPECT_EQ(dumpOfReading(formatFixture(copy), preproc), expected) << copy << " preproc " << preproc;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, InputFormatTest,
    testing::Values(
        // Hard and soft clauses; 'h' marks hard clauses in the current format.
        SameInstance{"mixed.wcnf",
                     {"mixed.hard-marked.wcnf", "mixed.hard-marked.wcnf.gz", "mixed.hard-marked.wcnf.xz",
                      "mixed.hard-marked.wcnf.bz2", "mixed-bzip2-named.gz", "mixed-xz-without-extension",
                      "mixed-gzip-two-members.wcnf.gz"}},
        // Only soft clauses: "p wcnf VARS CLAUSES" without a hard weight.
        SameInstance{"soft.wcnf", {"soft.legacy.wcnf", "soft.legacy.wcnf.xz", "soft.hard-marked.wcnf"}},
        // Unweighted: "p cnf", every clause soft with weight 1.
        SameInstance{"unit.wcnf", {"unit.cnf", "unit.cnf.bz2", "unit.hard-marked.wcnf"}}),
    [](const testing::TestParamInfo<SameInstance>& info) {
        const std::string name = info.param.reference;
        return name.substr(0, name.find('.'));
    });

TEST(InputFormat, HardWeightIsOnePlusTheSoftSum) {
    resetReadSettings(false);
    MaxSatInstance working;
    ASSERT_TRUE(readWcnfFile(formatFixture("mixed.hard-marked.wcnf"), working, kAmpleTimeLimit));
    EXPECT_EQ(working.topWeight, 20u);
    EXPECT_EQ(working.numHardClauses, 4u);
    EXPECT_EQ(working.numSoftClauses, 5u) << "the weight-0 line is dropped";
    EXPECT_TRUE(working.isWeighted);
}

TEST(InputFormat, SoftWeightsSummingCloseTo2To63) {
    const uint64_t first = uint64_t{1} << 62;
    const uint64_t second = first - 5;
    const uint64_t top = first + second + 1;  // 2^63 - 4
    const std::string body = std::to_string(first) + " 1 -2 0\n" + std::to_string(second) + " 2 0\n";
    const std::string hardMarked = "h 1 2 0\nh -1 0\n" + body;
    const std::string withTop = "p wcnf 2 4 " + std::to_string(top) + "\n" + std::to_string(top) + " 1 2 0\n" +
                                std::to_string(top) + " -1 0\n" + body;
    for (const bool preproc : {false, true}) {
        resetReadSettings(preproc);
        MaxSatInstance working;
        ASSERT_TRUE(readWcnfFile(writeScratchFile("big.wcnf", hardMarked), working, kAmpleTimeLimit));
        EXPECT_EQ(working.topWeight, top);
        if (!preproc) {
            // Hard clauses at top, soft ones relabelled: two more at top.
            EXPECT_EQ(working.totalWeight, first + second + 4 * top);
            EXPECT_EQ(working.avgSoftWeight, static_cast<double>((first + second) / 2));
            EXPECT_EQ(working.clauses[0].weight, top);
        }
        EXPECT_EQ(dumpInstance(working),
                  dumpOfReading(writeScratchFile("big-top.wcnf", withTop), preproc));
    }
}

TEST(InputFormat, TimeOutInTheCurrentFormatStillTotalsEveryWeight) {
    resetReadSettings(true);
    setElapsedMilliseconds(5);
    MaxSatInstance working;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readWcnfFile(formatFixture("mixed.hard-marked.wcnf"), working, 1));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(working.topWeight, 20u);
    EXPECT_EQ(working.totalWeight, 19u + 4 * 20u);
    EXPECT_EQ(working.nVars, 0);
}

}  // namespace
