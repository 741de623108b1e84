#include "instance/BufferedGzipReader.hpp"

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"

using namespace instance_test;

namespace {

// Every token of `path` read as signed 32-bit numbers, with the line each
// one started on.
std::vector<std::pair<int32_t, int64_t>> signedTokens(const std::string& path) {
    BufferedGzipReader reader;
    EXPECT_TRUE(reader.open(path));
    std::vector<std::pair<int32_t, int64_t>> tokens;
    while (reader.skipWhitespace()) {
        const int64_t line = reader.lineNumber();
        tokens.emplace_back(reader.readSigned32(), line);
    }
    return tokens;
}

}  // namespace

TEST(BufferedGzipReader, ReadsSignedNumbersAndCountsLines) {
    const std::string path = writeScratchFile("tokens.txt", "1 -2\r\n+3\t\v\f\n\n  2147483647 -2147483648 0\n");
    const std::vector<std::pair<int32_t, int64_t>> expected = {
        {1, 1}, {-2, 1}, {3, 2}, {2147483647, 4}, {-2147483647 - 1, 4}, {0, 4}};
    EXPECT_EQ(signedTokens(path), expected);
}

TEST(BufferedGzipReader, GzipAndPlainFilesReadAlike) {
    const std::string text = "c comment line\n5 -7 0\n18446744073709551615 9\n";
    for (const std::string& path :
         {writeScratchFile("same.txt", text), writeScratchGzipFile("same.txt.gz", text)}) {
        BufferedGzipReader reader;
        ASSERT_TRUE(reader.open(path));
        ASSERT_TRUE(reader.skipWhitespace());
        EXPECT_EQ(reader.current(), 'c');
        reader.skipLine();
        EXPECT_EQ(reader.lineNumber(), 2);
        EXPECT_EQ(reader.readUnsigned64(), 5u);
        EXPECT_EQ(reader.readSigned32(), -7);
        EXPECT_EQ(reader.readSigned32(), 0);
        EXPECT_EQ(reader.readUnsigned64(), UINT64_MAX);
        EXPECT_EQ(reader.readUnsigned64(), 9u);
        EXPECT_FALSE(reader.skipWhitespace());
    }
}

TEST(BufferedGzipReader, NumberAcrossABlockBoundaryIsReadWhole) {
    // The first block ends in the middle of the number.
    std::string text(BufferedGzipReader::kBlockSize - 3, ' ');
    text += "123456789\n-42";
    BufferedGzipReader reader;
    ASSERT_TRUE(reader.open(writeScratchFile("boundary.txt", text)));
    EXPECT_EQ(reader.readSigned32(), 123456789);
    EXPECT_EQ(reader.readSigned32(), -42);
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_FALSE(reader.skipWhitespace());
}

// The scans over whitespace and digits stop at a sentinel after the block;
// every way a token can meet the end of a block must read as if the file
// were one block.
TEST(BufferedGzipReader, TokensMeetingTheEndOfABlockReadWhole) {
    const int32_t block = BufferedGzipReader::kBlockSize;
    const auto padded = [](int32_t count, char fill, const char* tail) { return std::string(count, fill).append(tail); };
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<int32_t, int64_t>> tokens;  // value and line
    };
    const std::vector<Case> cases = {
        {"number ends the block and the file", padded(block - 3, ' ', "123"), {{123, 1}}},
        {"number ends the block, a blank follows", padded(block - 3, ' ', "123 4"), {{123, 1}, {4, 1}}},
        {"sign ends the block", padded(block - 1, ' ', "-56"), {{-56, 1}}},
        {"line feeds across the block end", padded(block - 2, ' ', "\n\n\n7"), {{7, 4}}},
        {"a second block holds only whitespace", padded(1, '8', "").append(block, '\n').append("9"),
         {{8, 1}, {9, block + 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(signedTokens(writeScratchFile("edge.txt", c.text)), c.tokens) << c.name;
}

// A zero byte in the data is an unexpected character like any other, never
// taken for the end of the block.
TEST(BufferedGzipReader, ZeroByteInTheDataIsAParseError) {
    const std::string path = writeScratchFile("zero.txt", std::string("12 \0 3", 6));
    const ChildOutcome outcome = runInChild([&] {
        BufferedGzipReader reader;
        reader.open(path);
        for (;;) reader.readSigned32();
    });
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, std::string("PARSE ERROR! Unexpected char: \0\n", 32));
}

// The decompressed size as plain, gzip and xz files tell it, and the
// position in the decompressed bytes; bzip2 files do not tell their size.
// xz and bzip2, and only they, count as decoding more slowly than parsing,
// also through the background thread (bzip2 only with few threads).
TEST(BufferedGzipReader, SizeHintAndOffsetCountDecompressedBytes) {
    const std::string directory = std::string(INSTANCE_FIXTURE_DIR) + "/formats/";
    FILE* plain = std::fopen((directory + "mixed.hard-marked.wcnf").c_str(), "rb");
    ASSERT_NE(plain, nullptr);
    std::fseek(plain, 0, SEEK_END);
    const auto size = static_cast<uint64_t>(std::ftell(plain));
    std::fclose(plain);
    for (const char* suffix : {"", ".gz", ".xz", ".bz2"}) {
        BufferedGzipReader reader;
        ASSERT_TRUE(reader.open(directory + "mixed.hard-marked.wcnf" + suffix));
        EXPECT_EQ(reader.sizeHint(), std::string(suffix) == ".bz2" ? 0 : size) << suffix;
        // bzip2 blocks decode on several threads at once, which outruns the
        // parser from three on.
        const bool slowly = std::string(suffix) == ".xz" || (std::string(suffix) == ".bz2" && decodingThreads() < 3);
        EXPECT_EQ(reader.decodesSlowly(), slowly) << suffix;
        EXPECT_EQ(reader.offset(), 0u);
        reader.skipLine();
        const uint64_t afterFirstLine = reader.offset();
        EXPECT_GT(afterFirstLine, 0u);
        while (reader.skipWhitespace()) reader.skipLine();
        EXPECT_EQ(reader.offset(), size) << suffix;
    }
}

TEST(BufferedGzipReader, MissingFileCannotBeOpened) {
    BufferedGzipReader reader;
    EXPECT_FALSE(reader.open(scratchPath("does-not-exist")));
    EXPECT_FALSE(reader.skipWhitespace());
}

// Tokeniser failures: the classic parse error (status 3) for a byte that
// cannot start the number, an error line (status 1) for a value out of range.
struct TokenFailure {
    const char* name;
    const char* text;
    bool readSigned;
    int status;
    const char* expected;  // on stderr for status 3, in the error line otherwise
};

class TokenFailureTest : public testing::TestWithParam<TokenFailure> {};

TEST_P(TokenFailureTest, EndsTheProcess) {
    const TokenFailure& failure = GetParam();
    const std::string path = writeScratchFile(std::string(failure.name) + ".txt", failure.text);
    const ChildOutcome outcome = runInChild([&] {
        BufferedGzipReader reader;
        reader.open(path);
        for (;;) failure.readSigned ? (void)reader.readSigned32("literal") : (void)reader.readUnsigned64("weight");
    });
    EXPECT_EQ(outcome.status, failure.status);
    if (failure.status == 3) {
        EXPECT_EQ(outcome.err, failure.expected);
    } else {
        EXPECT_NE(outcome.out.find("c ERROR "), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find(failure.expected), std::string::npos) << outcome.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenFailureTest,
    testing::Values(
        TokenFailure{"UnsignedWithMinus", "-5", false, 3, "PARSE ERROR! Unexpected char: -\n"},
        TokenFailure{"UnsignedWithPlus", "+5", false, 3, "PARSE ERROR! Unexpected char: +\n"},
        TokenFailure{"SignWithoutDigit", "- 5", true, 3, "PARSE ERROR! Unexpected char:  \n"},
        TokenFailure{"SignAtEnd", "3 -", true, 3, "PARSE ERROR! Unexpected char: \xff\n"},
        TokenFailure{"EndOfStream", "1 2 ", true, 3, "PARSE ERROR! Unexpected char: \xff\n"},
        TokenFailure{"Letter", "12x", true, 3, "PARSE ERROR! Unexpected char: x\n"},
        TokenFailure{"UnsignedBeyond64Bits", "\n18446744073709551616", false, 1,
                     "line 2: weight does not fit in an unsigned 64-bit integer"},
        TokenFailure{"SignedBeyond32Bits", "2147483648", true, 1,
                     "line 1: literal does not fit in a signed 32-bit integer"},
        TokenFailure{"NegativeBeyond32Bits", "-2147483649", true, 1,
                     "line 1: literal does not fit in a signed 32-bit integer"}),
    [](const testing::TestParamInfo<TokenFailure>& info) { return std::string(info.param.name); });

TEST(BufferedGzipReader, TruncatedGzipStreamIsAnError) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 100003) + " ";
    const std::string whole = writeScratchGzipFile("whole.gz", text);
    std::string bytes;
    {
        FILE* file = std::fopen(whole.c_str(), "rb");
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
        std::fclose(file);
    }
    const std::string cut = writeScratchFile("cut.gz", bytes.substr(0, bytes.size() / 2));
    const ChildOutcome outcome = runInChild([&] {
        BufferedGzipReader reader;
        reader.open(cut);
        while (reader.skipWhitespace()) reader.readUnsigned64();
    });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("c ERROR "), std::string::npos);
    EXPECT_NE(outcome.out.find("could not read file " + cut + " at line 1: gzip data: unexpected end of file"), std::string::npos) << outcome.out;
}
