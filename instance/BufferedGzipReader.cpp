#include "instance/BufferedGzipReader.hpp"

#include <cstring>

#include "instance/BackgroundSource.hpp"
#include "instance/InputFailure.hpp"
#include "run/LogLine.hpp"

BufferedGzipReader::BufferedGzipReader() : buffer_(new uint8_t[kBlockSize + 1]) { buffer_[0] = 0; }

BufferedGzipReader::~BufferedGzipReader() { close(); }

bool BufferedGzipReader::open(const std::string& path) {
    close();
    path_ = path;
    line_ = 1;
    position_ = 0;
    filled_ = 0;
    blockOffset_ = 0;
    source_ = openDecompressingSource(path);
    if (source_ == nullptr) return false;
    // A compressed file is decoded in a background thread, overlapped with
    // the tokenising and building that the caller does with each block. A
    // plain file's bytes are only copied from the page cache, which the
    // hand-over between threads would slow down rather than hide; a source
    // that decodes in threads of its own is ahead of the caller already.
    if (source_->compressed() && !source_->decodesInThreads())
        source_ = std::make_unique<BackgroundSource>(std::move(source_), kBlockSize);
    refill();
    return true;
}

void BufferedGzipReader::close() {
    source_.reset();
    position_ = 0;
    filled_ = 0;
    buffer_[0] = 0;
}

bool BufferedGzipReader::refill() {
    blockOffset_ += static_cast<uint64_t>(filled_);
    position_ = 0;
    filled_ = 0;
    buffer_[0] = 0;
    if (source_ == nullptr) return false;
    const int32_t count = source_->read(buffer_.get(), kBlockSize);
    // Damaged input must not read as a shorter file: clauses would be lost.
    if (count < 0) {
        failInput(formatText("could not read file %s at line %lld: %s", path_.c_str(),
                             static_cast<long long>(line_), source_->failure().c_str()));
    }
    filled_ = count;
    buffer_[filled_] = 0;
    return filled_ > 0;
}

void BufferedGzipReader::skipLine() {
    for (;;) {
        if (position_ >= filled_ && !refill()) return;
        const void* found = std::memchr(buffer_.get() + position_, '\n',
                                        static_cast<size_t>(filled_ - position_));
        if (found != nullptr) {
            position_ = static_cast<int32_t>(static_cast<const uint8_t*>(found) - buffer_.get()) + 1;
            ++line_;
            return;
        }
        position_ = filled_;
    }
}

int BufferedGzipReader::skipBlanksInLine() {
    for (;;) {
        const int byte = peek();
        if (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\v' && byte != '\f') return byte;
        ++position_;
    }
}

void BufferedGzipReader::failUnexpectedByte(int byte) { failUnexpectedCharacter(byte); }

void BufferedGzipReader::failOverflow(const char* what, int bits) {
    failInput(formatText("line %lld: %s does not fit in %s %d-bit integer", static_cast<long long>(line_),
                         what, bits == 64 ? "an unsigned" : "a signed", bits));
}
