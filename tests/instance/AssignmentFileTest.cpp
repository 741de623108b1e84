// The starting-assignment file: accepted layouts, compressed input, the
// warning for a file that cannot be opened and the two ways a malformed
// file ends the run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstanceTestSupport.hpp"
#include "instance/AssignmentFile.hpp"

namespace {

using instance_test::runInChild;
using instance_test::writeScratchFile;
using instance_test::writeScratchGzipFile;

// Character i stands for variable i + 1, so comparing the strings checks the number of variables
// as well as their values; an empty vector gives "".
std::string bitsOf(const BitVector& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += values[i] ? '1' : '0';
    return text;
}

TEST(AssignmentFile, ReadsTheValuesAfterTheVLine) {
    struct Case {
        const char* name;
        const char* content;
        const char* bits;  // value of variable 1, 2, ...
    };
    // In "v 1 -2\n  -5 4\n0\n" the largest variable named is 5, so five bits are expected although
    // 5 is negated and not last; variable 3 is never mentioned and reads as 0, giving "10010".
    const std::vector<Case> cases = {
        {"comment_status_cost_lines", "c a comment\ns SATISFIABLE\no 3\nv 1 -2 3 0\n", "101"},
        {"values_continue_on_later_lines", "v 1 -2\n  -5 4\n0\n", "10010"},
        {"sign_and_repeat", "v +2 -1 2\n", "01"},
        {"only_comments", "c nothing here\n", ""},
        {"empty_file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitsOf(readAssignmentFile(writeScratchFile(std::string(c.name) + ".sol", c.content))), c.bits);
    }
    // The call is the same as for plain text: the test passes only the path and says nothing about
    // compression.
    EXPECT_EQ(bitsOf(readAssignmentFile(writeScratchGzipFile("packed.sol.gz", "o 1\nv -1 2 0\n"))), "01");
}

TEST(AssignmentFile, AFileThatCannotBeOpenedIsNamedInAWarningAndReadsAsEmpty) {
    const std::string missing = instance_test::scratchPath("no-such-file.sol");
    const auto outcome = runInChild([&] { EXPECT_TRUE(readAssignmentFile(missing).empty()); });
    // Status 0 shows that a missing file does not end the run, unlike the malformed files below.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("c WARNING "), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(missing), std::string::npos) << outcome.out;
}

TEST(AssignmentFile, MalformedFilesEndTheRun) {
    // No 0 closes the first list, and values may continue on later lines, so the second v turns up
    // where a number is still expected.
    const std::string secondV = writeScratchFile("second-v.sol", "v 1 -2\nv 3\n");
    auto outcome = runInChild([&] { readAssignmentFile(secondV); });
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "PARSE ERROR! Unexpected char: v\n");

    const std::string bareList = writeScratchFile("bare-list.sol", "c ok\n1 -2 3\n");
    outcome = runInChild([&] { readAssignmentFile(bareList); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("c ERROR "), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("line 2"), std::string::npos) << outcome.out;
}

}  // namespace
