// The corpus of malformed instance files, one per defect, each with the
// message and exit status it must produce.

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"
#include "instance/WcnfReader.hpp"

using namespace instance_test;

namespace {

// One row of the corpus. The status also selects the stream to check: 3 compares all of standard
// error, any other value compares one line of standard output.
struct MalformedFile {
    const char* file;  // in fixtures/malformed, named after its defect
    int status;
    // Status 3: the exact standard-error text. Status 1: the message of
    // the "c ERROR " line on standard output; "%s" stands for the path, a
    // final '*' for any rest (the decoder's own words).
    const char* expected;
};

std::string fixturePath(const std::string& file) { return std::string(INSTANCE_FIXTURE_DIR) + "/malformed/" + file; }

// The message of the first "c ERROR " line ("c ERROR HH:MM:SS message").
std::string errorLineMessage(const std::string& out) {
    // Without an error line the result is a marker that matches no expected message, so the
    // comparison fails and shows what happened.
    const size_t start = out.find("c ERROR ");
    if (start == std::string::npos) return "<no error line>";
    // If the output ends without a newline, end is npos and the count below is larger than what is
    // left, so substr takes everything up to the end.
    const size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    // The prefix is 17 characters: 8 for "c ERROR ", 8 for HH:MM:SS and 1 for the space after it.
    // A line too short to hold a message is returned whole.
    return line.size() > 17 ? line.substr(17) : line;
}

class MalformedInputTest : public testing::TestWithParam<MalformedFile> {};

// A rejected file ends the process with its status, so the read runs in a child. If the reader
// accepted the file and returned, the child would report 0, which differs from the 1 or 3 that
// each row expects.
TEST_P(MalformedInputTest, IsRejectedWithItsMessageAndStatus) {
    const MalformedFile& input = GetParam();
    const std::string path = fixturePath(input.file);
    const ChildOutcome outcome = runInChild([&] {
        // Set inside the child, so the options and clock of the test process stay as they were.
        resetReadSettings(true);
        MaxSatInstance working;
        readWcnfFile(path, working, kAmpleTimeLimit);
    });
    EXPECT_EQ(outcome.status, input.status) << outcome.out << outcome.err;
    if (input.status == 3) {
        EXPECT_EQ(outcome.err, input.expected);
    } else {
        std::string expected = input.expected;
        // The placeholder is replaced as plain text, not through printf, and only its first
        // occurrence. This comes before the '*' check so that the path counts towards the length
        // of the prefix compared below.
        const size_t placeholder = expected.find("%s");
        if (placeholder != std::string::npos) expected.replace(placeholder, 2, path);
        if (!expected.empty() && expected.back() == '*') {
            // With the star gone, the message is cut to the length of what remains, so only the
            // beginning has to match. The decoder may word the rest as it likes.
            expected.pop_back();
            EXPECT_EQ(errorLineMessage(outcome.out).substr(0, expected.size()), expected) << outcome.out;
        } else {
            EXPECT_EQ(errorLineMessage(outcome.out), expected) << outcome.out;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// Reading stops at the first dot, so truncated-xz-stream.wcnf.xz becomes truncated_xz_stream; two
// files that differ only in their extensions would clash.
std::string caseName(const testing::TestParamInfo<MalformedFile>& info) {
    std::string name;
    for (const char* c = info.param.file; *c != '\0' && *c != '.'; ++c) name += std::isalnum(*c) ? *c : '_';
    return name;
}

// The limit 18446744073709551614 is 2^64 - 2: a hard weight of one more than the soft sum is then
// 2^64 - 1, the largest value 64 bits hold. For sign-without-digit the text ends in two spaces,
// the second being the unexpected character itself.
INSTANTIATE_TEST_SUITE_P(
    Corpus, MalformedInputTest,
    testing::Values(
        MalformedFile{"wrong-p-line-two-spaces.wcnf", 1, "wrong p line"},
        MalformedFile{"wrong-p-line-upper-case.wcnf", 1, "wrong p line"},
        MalformedFile{"wrong-p-line-cut-short.wcnf", 1, "wrong p line"},
        MalformedFile{"weight-with-minus-sign.wcnf", 3, "PARSE ERROR! Unexpected char: -\n"},
        MalformedFile{"weight-with-plus-sign.wcnf", 3, "PARSE ERROR! Unexpected char: +\n"},
        MalformedFile{"clause-without-terminating-zero.wcnf", 3, "PARSE ERROR! Unexpected char: \xff\n"},
        MalformedFile{"letter-in-clause.wcnf", 3, "PARSE ERROR! Unexpected char: x\n"},
        MalformedFile{"sign-without-digit.wcnf", 3, "PARSE ERROR! Unexpected char:  \n"},
        MalformedFile{"literal-beyond-declared-variables.wcnf", 1,
                      "line 3: literal 3 exceeds the declared variable count 2"},
        MalformedFile{"negative-literal-beyond-declared-variables.wcnf", 1,
                      "line 3: literal -3 exceeds the declared variable count 2"},
        MalformedFile{"p-line-after-hard-marked-clauses.wcnf", 1, "line 3: the p line follows clause lines"},
        MalformedFile{"h-line-in-file-with-p-line.wcnf", 1, "line 3: hard clause line ('h') in a file with a p line"},
        MalformedFile{"h-line-in-cnf-file.cnf", 1, "line 3: hard clause line ('h') in a file with a p line"},
        MalformedFile{"unrecognised-format.wcnf", 1,
                      "line 2: unrecognised format: expected a p line, an 'h' line or a clause line starting "
                      "with its weight"},
        MalformedFile{"soft-weight-sum-beyond-64-bits.wcnf", 1,
                      "line 4: the soft weights sum to more than 18446744073709551614, so no hard weight fits in "
                      "64 bits"},
        MalformedFile{"variable-beyond-limit-without-p-line.wcnf", 1,
                      "line 3: variable 1665935965 is beyond 268435456, the highest variable number a file "
                      "without a p line may use"},
        MalformedFile{"legacy-soft-weight-sum-beyond-64-bits.wcnf", 1,
                      "line 2: the soft weights sum to more than 18446744073709551614, so no hard weight fits in "
                      "64 bits"},
        MalformedFile{"letter-instead-of-weight.wcnf", 3, "PARSE ERROR! Unexpected char: x\n"},
        MalformedFile{"truncated-xz-stream.wcnf.xz", 1, "could not read file %s at line 1: xz data: unexpected end of file"},
        MalformedFile{"corrupt-xz-stream.wcnf.xz", 1, "could not read file %s at line 1: xz data: corrupt data"},
        MalformedFile{"truncated-bzip2-stream.wcnf.bz2", 1,
                      "could not read file %s at line 1: bzip2 data: unexpected end of file"},
        MalformedFile{"corrupt-bzip2-stream.wcnf.bz2", 1, "could not read file %s at line 1: bzip2 data: corrupt data"},
        MalformedFile{"negative-variable-count.wcnf", 1, "line 1: negative variable count -1 in the p line"},
        MalformedFile{"negative-clause-count.wcnf", 1, "line 1: negative clause count -1 in the p line"},
        MalformedFile{"weight-beyond-64-bits.wcnf", 1, "line 2: weight does not fit in an unsigned 64-bit integer"},
        MalformedFile{"top-weight-beyond-64-bits.wcnf", 1,
                      "line 1: top weight does not fit in an unsigned 64-bit integer"},
        MalformedFile{"literal-beyond-32-bits.wcnf", 1, "line 2: literal does not fit in a signed 32-bit integer"},
        MalformedFile{"variable-count-beyond-32-bits.wcnf", 1,
                      "line 1: variable count does not fit in a signed 32-bit integer"},
        MalformedFile{"p-line-after-clause-lines.wcnf", 1, "line 3: the p line follows clause lines"},
        MalformedFile{"truncated-gzip-stream.wcnf.gz", 1, "could not read file %s at line 1: gzip data: unexpected end of file"},
        MalformedFile{"corrupt-gzip-stream.wcnf.gz", 1, "could not read file %s at line 1: gzip data: *"},
        MalformedFile{"missing-file.wcnf", 1, "could not open file %s"}),
    caseName);

// A directory may open like a file and fail only when it is read, so the message expected is
// "could not read" and not "could not open". Status 1 rules out a reader that returns normally
// with no clauses, which would give 0.
TEST(MalformedInput, ADirectoryIsNotReadAsAnEmptyInstance) {
    const std::string path = std::string(INSTANCE_FIXTURE_DIR);
    const ChildOutcome outcome = runInChild([&] {
        resetReadSettings(true);
        MaxSatInstance working;
        readWcnfFile(path, working, kAmpleTimeLimit);
    });
    EXPECT_EQ(outcome.status, 1);
    // Searching backwards from position 0 can match only at the start, so 0 means the message
    // begins with this text. The reason that follows the path is left unchecked.
    EXPECT_EQ(errorLineMessage(outcome.out).rfind("could not read file " + path, 0), 0u) << outcome.out;
}

}  // namespace
