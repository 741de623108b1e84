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
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

MemoryFile::~MemoryFile() {
    if (descriptor_ >= 0) close(descriptor_);
}

void MemoryFile::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("cannot write a file in memory: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void MemoryFileWriter::putNumber(long long value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    buffer_.append(text, end);
    if (buffer_.size() >= kPiece) flush();
}

void MemoryFileWriter::putUnsigned(unsigned long long value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    buffer_.append(text, end);
    if (buffer_.size() >= kPiece) flush();
}

void MemoryFileWriter::flush() {
    file_.append(buffer_);
    buffer_.clear();
}
