#pragma once
// Buffered tokeniser over a (possibly compressed) input file.
//
// The file is decompressed in blocks of 1 MiB (DecompressingSource: plain,
// gzip, xz or bzip2, recognised by its first bytes). Tokens are
// taken in place from the block, without any allocation per token, so a
// file is never held in memory as a whole. The reader counts line feeds as
// it passes them (in whitespace and in skipped lines, the only places where
// they can occur) so that every complaint about the input can name a line.
//
// Whitespace is every byte from 9 to 13 (tab, line feed, vertical tab,
// form feed, carriage return) and the space character.

#include <cstdint>
#include <memory>
#include <string>

#include "instance/DecompressingSource.hpp"

class BufferedGzipReader {
public:
    static constexpr int32_t kBlockSize = 1 << 20;

    BufferedGzipReader();
    ~BufferedGzipReader();
    BufferedGzipReader(const BufferedGzipReader&) = delete;
    BufferedGzipReader& operator=(const BufferedGzipReader&) = delete;

    // Opens `path` and fills the first block. False when the file cannot be
    // opened; the reader then behaves as an empty stream.
    bool open(const std::string& path);
    void close();

    // Skips whitespace, refilling as needed. True when a byte is available
    // (then `current` is it); false when the stream is exhausted.
    bool skipWhitespace() {
        for (;;) {
            while (position_ < filled_) {
                const uint8_t byte = buffer_[position_];
                if (byte == ' ') {
                    ++position_;
                } else if (static_cast<uint8_t>(byte - 9) <= 4) {
                    if (byte == '\n') ++line_;
                    ++position_;
                } else {
                    return true;
                }
            }
            if (!refill()) return false;
        }
    }

    // The next unread byte, or -1 at the end of the stream.
    int peek() {
        if (position_ < filled_ || refill()) return buffer_[position_];
        return -1;
    }
    // The next unread byte; only valid after skipWhitespace or peek saw one.
    int current() const { return buffer_[position_]; }
    void advance() { ++position_; }

    // Skips bytes up to and including the next line feed (or to the end).
    void skipLine();

    // Skips blanks (space, tab, carriage return) but stops before a line feed.
    // Returns the byte it stopped at, or -1 at the end of the stream.
    int skipBlanksInLine();

    // Skips whitespace, then reads a decimal number of digits only. A number
    // beyond 2^64 - 1 is rejected with an error line naming `what`.
    uint64_t readUnsigned64(const char* what = "number") {
        int byte = firstByteOfNumber();
        if (!isDigit(byte)) failUnexpectedByte(byte);
        uint64_t value = 0;
        do {
            const uint64_t digit = static_cast<uint64_t>(byte - '0');
            if (value > (UINT64_MAX - digit) / 10) failOverflow(what, 64);
            value = value * 10 + digit;
            ++position_;
            byte = peek();
        } while (isDigit(byte));
        return value;
    }

    // Skips whitespace, then reads an optional '-' or '+' immediately
    // followed by at least one digit. A value outside the signed 32-bit range
    // is rejected with an error line naming `what`.
    int32_t readSigned32(const char* what = "number") {
        int byte = firstByteOfNumber();
        bool negative = false;
        if (byte == '-' || byte == '+') {
            negative = byte == '-';
            ++position_;
            byte = peek();
        }
        if (!isDigit(byte)) failUnexpectedByte(byte);
        const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
        uint64_t value = 0;
        do {
            value = value * 10 + static_cast<uint64_t>(byte - '0');
            if (value > limit) failOverflow(what, 32);
            ++position_;
            byte = peek();
        } while (isDigit(byte));
        return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                        : static_cast<int32_t>(value);
    }

    // 1-based number of the line that holds the next unread byte.
    int64_t lineNumber() const { return line_; }

private:
    static bool isDigit(int byte) { return byte >= '0' && byte <= '9'; }

    int firstByteOfNumber() {
        if (!skipWhitespace()) failUnexpectedByte(-1);
        return buffer_[position_];
    }

    // Reads the next block; true when it holds data. A read error or a
    // damaged compressed stream ends the process with an error line.
    bool refill();

    [[noreturn]] void failUnexpectedByte(int byte);
    [[noreturn]] void failOverflow(const char* what, int bits);

    std::unique_ptr<DecompressingSource> source_;
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t position_ = 0;
    int32_t filled_ = 0;
    int64_t line_ = 1;
    std::string path_;
};
