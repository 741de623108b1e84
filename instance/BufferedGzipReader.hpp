#pragma once
// Buffered tokeniser over a (possibly compressed) input file.
//
// The file is decompressed in blocks of 1 MiB (DecompressingSource: plain,
// gzip, xz or bzip2, recognised by its first bytes); a compressed file in a
// background thread (BackgroundSource) while this one parses. Tokens are
// taken in place from the block, without any allocation per token, so a
// file is never held in memory as a whole. A sentinel byte after the data
// of the block ends every scan over whitespace or digits, so the hot loops
// look at each byte once and check for the block's end once per token. The reader counts line feeds as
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
            // The sentinel after the block is no whitespace: the scan needs
            // no bounds check per byte.
            const uint8_t* byte = buffer_.get() + position_;
            while (isWhitespace(*byte)) {
                line_ += *byte == '\n';
                ++byte;
            }
            position_ = static_cast<int32_t>(byte - buffer_.get());
            if (position_ < filled_) return true;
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
        const int first = firstByteOfNumber();
        if (!isDigit(first)) failUnexpectedByte(first);
        // value * 10 + digit fits in 64 bits unless value exceeds this, or
        // equals it and the digit exceeds 5 (2^64 - 1 = 18446744073709551615).
        constexpr uint64_t kLastSafe = UINT64_MAX / 10;
        uint64_t value = 0;
        do {
            const uint8_t* byte = buffer_.get() + position_;
            for (uint32_t digit; (digit = static_cast<uint32_t>(*byte) - '0') <= 9; ++byte) {
                if (value >= kLastSafe && (value > kLastSafe || digit > UINT64_MAX % 10)) failOverflow(what, 64);
                value = value * 10 + digit;
            }
            position_ = static_cast<int32_t>(byte - buffer_.get());
        } while (numberGoesOnInNextBlock());
        return value;
    }

    // Skips whitespace, then reads an optional '-' or '+' immediately
    // followed by at least one digit. A value outside the signed 32-bit range
    // is rejected with an error line naming `what`.
    int32_t readSigned32(const char* what = "number") {
        int first = firstByteOfNumber();
        bool negative = false;
        if (first == '-' || first == '+') {
            negative = first == '-';
            ++position_;
            first = peek();
        }
        if (!isDigit(first)) failUnexpectedByte(first);
        const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
        uint64_t value = 0;
        do {
            const uint8_t* byte = buffer_.get() + position_;
            for (uint32_t digit; (digit = static_cast<uint32_t>(*byte) - '0') <= 9; ++byte) {
                value = value * 10 + digit;
                if (value > limit) failOverflow(what, 32);
            }
            position_ = static_cast<int32_t>(byte - buffer_.get());
        } while (numberGoesOnInNextBlock());
        return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                        : static_cast<int32_t>(value);
    }

    // 1-based number of the line that holds the next unread byte.
    int64_t lineNumber() const { return line_; }
    // Decompressed bytes before the next unread byte.
    uint64_t offset() const { return blockOffset_ + static_cast<uint64_t>(position_); }
    // The source's guess of the decompressed size (DecompressingSource::
    // sizeHint), 0 when unknown.
    uint64_t sizeHint() const { return source_ == nullptr ? 0 : source_->sizeHint(); }
    // The source decodes more slowly than the caller parses
    // (DecompressingSource::decodesSlowly).
    bool decodesSlowly() const { return source_ != nullptr && source_->decodesSlowly(); }

private:
    static bool isDigit(int byte) { return byte >= '0' && byte <= '9'; }
    static bool isWhitespace(uint8_t byte) { return byte == ' ' || static_cast<uint8_t>(byte - 9) <= 4; }

    // A digit run stopped at the sentinel: true when the next block goes on
    // with more digits of the same number.
    bool numberGoesOnInNextBlock() {
        return position_ == filled_ && refill() && isDigit(buffer_[0]);
    }

    int firstByteOfNumber() {
        if (!skipWhitespace()) failUnexpectedByte(-1);
        return buffer_[position_];
    }

    // Reads the next block and puts the sentinel after it; true when it
    // holds data. A read error or a damaged compressed stream ends the
    // process with an error line.
    bool refill();

    [[noreturn]] void failUnexpectedByte(int byte);
    [[noreturn]] void failOverflow(const char* what, int bits);

    std::unique_ptr<DecompressingSource> source_;
    // kBlockSize bytes of data and one more for the sentinel: buffer_[filled_]
    // is always 0, a byte that is neither whitespace nor a digit, so the scans
    // over whitespace and digits stop at the end of the data by themselves
    // and test for a refill once per run instead of once per byte.
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t position_ = 0;
    int32_t filled_ = 0;
    int64_t line_ = 1;
    uint64_t blockOffset_ = 0;  // decompressed bytes in the blocks before this one
    std::string path_;
};
