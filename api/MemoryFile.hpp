#pragma once
// A file that lives in memory only (memfd), with a path under /proc/self/fd
// through which the readers open it like any other file: the library hands
// its instance text and start assignments to the program's own readers,
// compressed streams included, without touching the file system.

#include <string>
#include <string_view>

class MemoryFile {
public:
    MemoryFile();  // throws std::runtime_error when the kernel refuses one
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void append(std::string_view bytes);
    const std::string& path() const { return path_; }

private:
    int descriptor_ = -1;
    std::string path_;
};

// Collects text and appends it to a MemoryFile in large pieces.
class MemoryFileWriter {
public:
    explicit MemoryFileWriter(MemoryFile& file) : file_(file) {}
    ~MemoryFileWriter() { flush(); }
    void put(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kPiece) flush();
    }
    void put(char c) {
        buffer_.push_back(c);
        if (buffer_.size() >= kPiece) flush();
    }
    void putNumber(long long value);
    void putUnsigned(unsigned long long value);
    void flush();

private:
    // Small enough to add nothing to the solve's peak memory.
    static constexpr size_t kPiece = size_t{1} << 16;
    MemoryFile& file_;
    std::string buffer_;
};
