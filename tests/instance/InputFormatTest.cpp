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
        SameInstance{"unit.wcnf", {"unit.cnf", "unit.cnf.bz2", "unit.hard-marked.wcnf"}},
        // A stated hard weight not above the soft sum, raised to 1 + that sum:
        // the hard clauses take the new weight both when the literals are
        // numbered while reading (xz, bzip2) and after it (plain).
        SameInstance{"raised.wcnf", {"raised.low-top.wcnf", "raised.low-top.wcnf.xz", "raised.low-top.wcnf.bz2"}}),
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

// Without a p line the reader sizes its clause array from a sample of the
// first clause lines and the decompressed size of the file. Files whose
// sample is typical, overstates or understates the clause count must all
// read exactly like their copy with a p line.
enum class ClauseShape { Even, LongFirst, ShortFirst };

struct GeneratedCopies {
    std::string withTop;
    std::string hardMarked;
};

GeneratedCopies generatedInstance(ClauseShape shape) {
    constexpr int kVariables = 3000;
    constexpr int kClauses = 30000;  // beyond the sample, which the first 20000 make up
    struct Line {
        uint64_t weight;  // 0 for a hard clause
        std::string literals;
    };
    std::vector<Line> lines;
    uint64_t softSum = 0;
    uint32_t state = 12345;
    const auto nextVariable = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % kVariables) + 1;
    };
    for (int c = 0; c < kClauses; ++c) {
        const bool early = c < 20000;
        int length = 2 + c % 3;
        if (shape != ClauseShape::Even) length = (shape == ClauseShape::LongFirst) == early ? 12 : 1;
        Line line{c % 4 == 3 ? uint64_t(1 + c % 7) : 0, ""};
        for (int i = 0; i < length; ++i) line.literals += (i % 2 == 0 ? " " : " -") + std::to_string(nextVariable());
        softSum += line.weight;
        lines.push_back(line);
    }
    const std::string top = std::to_string(softSum + 1);
    GeneratedCopies copies;
    copies.withTop = "p wcnf " + std::to_string(kVariables) + " " + std::to_string(kClauses) + " " + top + "\n";
    for (const Line& line : lines) {
        const std::string weight = line.weight == 0 ? top : std::to_string(line.weight);
        copies.withTop += weight + line.literals + " 0\n";
        copies.hardMarked += (line.weight == 0 ? "h" : weight) + line.literals + " 0\n";
    }
    return copies;
}

TEST(InputFormat, LargeFilesWithoutAProblemLineReadLikeTheirCopyWithOne) {
    for (const ClauseShape shape : {ClauseShape::Even, ClauseShape::LongFirst, ClauseShape::ShortFirst}) {
        const GeneratedCopies copies = generatedInstance(shape);
        const std::string name = "generated" + std::to_string(static_cast<int>(shape));
        for (const bool preproc : {false, true}) {
            const std::string expected = dumpOfReading(writeScratchFile(name + ".wcnf", copies.withTop), preproc);
            EXPECT_EQ(dumpOfReading(writeScratchFile(name + ".hard-marked.wcnf", copies.hardMarked), preproc),
                      expected)
                << name << " plain, preproc " << preproc;
            EXPECT_EQ(dumpOfReading(writeScratchGzipFile(name + ".hard-marked.wcnf.gz", copies.hardMarked), preproc),
                      expected)
                << name << " gzip, preproc " << preproc;
        }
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
