#include "instance/BufferedGzipReader.hpp"

#include <cstring>

#include "instance/InputFailure.hpp"
#include "pipeline/LogLine.hpp"

BufferedGzipReader::BufferedGzipReader() : buffer_(new uint8_t[kBlockSize]) {}

BufferedGzipReader::~BufferedGzipReader() { close(); }

bool BufferedGzipReader::open(const std::string& path) {
    close();
    path_ = path;
    line_ = 1;
    position_ = 0;
    filled_ = 0;
    handle_ = gzopen(path.c_str(), "rb");
    if (handle_ == nullptr) return false;
    refill();
    return true;
}

void BufferedGzipReader::close() {
    if (handle_ != nullptr) gzclose(handle_);
    handle_ = nullptr;
    position_ = 0;
    filled_ = 0;
}

bool BufferedGzipReader::refill() {
    position_ = 0;
    filled_ = 0;
    if (handle_ == nullptr) return false;
    const int count = gzread(handle_, buffer_.get(), kBlockSize);
    int errorCode = Z_OK;
    const char* errorText = gzerror(handle_, &errorCode);
    // A short or empty read with an error pending means damaged input
    // (a read error, a corrupt or a truncated compressed stream). Reading
    // it as the end of the file would silently lose clauses.
    if (count < 0 || (errorCode != Z_OK && errorCode != Z_STREAM_END)) {
        // zlib puts the path in front of its message; name it once.
        std::string reason = errorText != nullptr && *errorText != '\0' ? errorText : "read error";
        if (reason.rfind(path_ + ": ", 0) == 0) reason.erase(0, path_.size() + 2);
        failInput(formatText("could not read file %s: %s", path_.c_str(), reason.c_str()));
    }
    filled_ = count;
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
