/*
 * Creates the memory file and carries text into it: small pieces gather in the writer's buffer,
 * flush hands them to append, and append writes them to the descriptor. A reader that opens the
 * path sees only what has been flushed.
 */
#include "api/MemoryFile.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

MemoryFile::MemoryFile() {
    descriptor_ = memfd_create("anymaxsat", MFD_CLOEXEC);
    if (descriptor_ < 0) throw std::runtime_error(std::string("cannot create a file in memory: ") + std::strerror(errno));
    // The path resolves within this process and only while the descriptor is open.
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

MemoryFile::~MemoryFile() {
    if (descriptor_ >= 0) close(descriptor_);
}

void MemoryFile::append(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may accept only part of the bytes, so the loop goes on with the rest.
        const ssize_t written = write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("cannot write a file in memory: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void MemoryFile::clear() {
    // A failure leaves the text in place, which costs memory only.
    if (ftruncate(descriptor_, 0) != 0) return;
}

void MemoryFileWriter::put(std::string_view text) {
    // Flushing first keeps the text in order when a piece larger than the buffer goes straight to
    // the file.
    if (text.size() > kPiece - used_) {
        flush();
        if (text.size() > kPiece) {
            file_.append(text);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

void MemoryFileWriter::putNumber(long long value) {
    // A 64-bit number takes at most 20 characters, so to_chars has room and its error code needs
    // no check.
    if (kPiece - used_ < kLongestNumber) flush();
    used_ = static_cast<size_t>(std::to_chars(buffer_.get() + used_, buffer_.get() + kPiece, value).ptr - buffer_.get());
}

void MemoryFileWriter::putUnsigned(unsigned long long value) {
    if (kPiece - used_ < kLongestNumber) flush();
    used_ = static_cast<size_t>(std::to_chars(buffer_.get() + used_, buffer_.get() + kPiece, value).ptr - buffer_.get());
}

void MemoryFileWriter::flush() {
    file_.append(std::string_view(buffer_.get(), used_));
    used_ = 0;
}
