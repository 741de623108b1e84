#pragma once
// A file that lives in memory only (memfd), with a path under /proc/self/fd
// through which the readers open it like any other file: the library hands
// its instance text and start assignments to the program's own readers,
// compressed streams included, without touching the file system.

#include <memory>
#include <string>
#include <string_view>

class MemoryFile {
public:
    MemoryFile();  // throws std::runtime_error when the kernel refuses one
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void append(std::string_view bytes);
    // Drops the contents (their pages go back to the system).
    void clear();
    const std::string& path() const { return path_; }

private:
    int descriptor_ = -1;
    std::string path_;
};

// Collects text and appends it to a MemoryFile in pieces of kPiece bytes,
// in a buffer of that fixed size. It never grows: a buffer that the
// allocator maps on its own and unmaps when freed (above 128 KiB) would
// raise the allocator's threshold for such mappings, and the blocks of that
// size that the solve allocates next would stay resident in the heap after
// they are freed.
class MemoryFileWriter {
public:
    explicit MemoryFileWriter(MemoryFile& file) : file_(file), buffer_(new char[kPiece]) {}
    ~MemoryFileWriter() { flush(); }
    MemoryFileWriter(const MemoryFileWriter&) = delete;
    MemoryFileWriter& operator=(const MemoryFileWriter&) = delete;
    void put(std::string_view text);
    void put(char c) {
        if (used_ == kPiece) flush();
        buffer_[used_++] = c;
    }
    void putNumber(long long value);
    void putUnsigned(unsigned long long value);
    void flush();

private:
    static constexpr size_t kPiece = size_t{1} << 16;
    static constexpr size_t kLongestNumber = 24;
    MemoryFile& file_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};
