#include "instance/DecompressingSource.hpp"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "instance/ParallelBzip2Source.hpp"

namespace {

constexpr size_t kInputBlockSize = 1 << 20;

// The compressed bytes of a file, read in blocks with read(2).
class CompressedInput {
public:
    explicit CompressedInput(int descriptor) : descriptor_(descriptor), block_(kInputBlockSize) {}
    ~CompressedInput() { ::close(descriptor_); }

    // Refills when everything was consumed. False on a read error.
    bool fill(const uint8_t*& next, size_t& available) {
        if (available > 0 || atEnd_) return true;
        ssize_t count;
        do count = ::read(descriptor_, block_.data(), block_.size());
        while (count < 0 && errno == EINTR);
        if (count < 0) return false;
        atEnd_ = count == 0;
        next = block_.data();
        available = static_cast<size_t>(count);
        return true;
    }
    bool atEnd() const { return atEnd_; }

private:
    int descriptor_;
    std::vector<uint8_t> block_;
    bool atEnd_ = false;
};

class GzipSource final : public DecompressingSource {
public:
    explicit GzipSource(gzFile handle) : handle_(handle) {}
    ~GzipSource() override { gzclose(handle_); }

    int32_t read(uint8_t* buffer, int32_t capacity) override {
        const int count = gzread(handle_, buffer, static_cast<unsigned>(capacity));
        int code = Z_OK;
        const char* text = gzerror(handle_, &code);
        // A short read with an error pending is damage (a read error, a
        // corrupt or truncated stream), not the end of the file.
        if (count < 0 || (code != Z_OK && code != Z_STREAM_END)) {
            std::string reason = text != nullptr && *text != '\0' ? text : "read error";
            // zlib puts the file ("<fd:N>" for an opened descriptor) in
            // front of its message; the caller names the file itself.
            if (reason.rfind("<fd:", 0) == 0 && reason.find(">: ") != std::string::npos)
                reason.erase(0, reason.find(">: ") + 3);
            failure_ = "gzip data: " + reason;
            return -1;
        }
        return count;
    }

private:
    gzFile handle_;
};

class XzSource final : public DecompressingSource {
public:
    explicit XzSource(int descriptor) : input_(descriptor) {}
    ~XzSource() override { lzma_end(&stream_); }

    // `threads` above 1 decodes the blocks of a file with several at once;
    // the output, and where damage breaks it off, is the same as with one.
    bool start(int threads) {
        if (threads <= 1) return lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
        lzma_mt options{};
        options.flags = LZMA_CONCATENATED;
        options.threads = static_cast<uint32_t>(threads);
        // Each thread holds a block's input and output; past a quarter of
        // the memory the decoder goes on in one thread instead.
        options.memlimit_threading = std::max<uint64_t>(lzma_physmem() / 4, uint64_t{1} << 28);
        options.memlimit_stop = UINT64_MAX;
        return lzma_stream_decoder_mt(&stream_, &options) == LZMA_OK;
    }

    int32_t read(uint8_t* buffer, int32_t capacity) override {
        if (finished_) return 0;
        stream_.next_out = buffer;
        stream_.avail_out = static_cast<size_t>(capacity);
        while (stream_.avail_out > 0) {
            if (!input_.fill(stream_.next_in, stream_.avail_in)) return fail("read error");
            const lzma_ret result = lzma_code(&stream_, input_.atEnd() ? LZMA_FINISH : LZMA_RUN);
            if (result == LZMA_STREAM_END) {
                finished_ = true;
                break;
            }
            if (result != LZMA_OK) return fail(reasonOf(result));
        }
        return static_cast<int32_t>(static_cast<size_t>(capacity) - stream_.avail_out);
    }

private:
    static const char* reasonOf(lzma_ret result) {
        switch (result) {
            case LZMA_BUF_ERROR: return "unexpected end of file";
            case LZMA_MEM_ERROR: return "out of memory";
            case LZMA_FORMAT_ERROR: return "not in the xz format";
            case LZMA_OPTIONS_ERROR: return "unsupported options";
            case LZMA_DATA_ERROR: return "corrupt data";
            default: return "decoder error";
        }
    }
    int32_t fail(const char* reason) {
        failure_ = std::string("xz data: ") + reason;
        return -1;
    }

    CompressedInput input_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    bool finished_ = false;
};

class Bzip2Source final : public DecompressingSource {
public:
    explicit Bzip2Source(int descriptor) : input_(descriptor) {}
    ~Bzip2Source() override {
        if (active_) BZ2_bzDecompressEnd(&stream_);
    }

    bool start() {
        std::memset(&stream_, 0, sizeof stream_);
        active_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
        return active_;
    }

    int32_t read(uint8_t* buffer, int32_t capacity) override {
        if (finished_) return 0;
        stream_.next_out = reinterpret_cast<char*>(buffer);
        stream_.avail_out = static_cast<unsigned>(capacity);
        while (stream_.avail_out > 0) {
            const uint8_t* next = reinterpret_cast<const uint8_t*>(stream_.next_in);
            size_t available = stream_.avail_in;
            if (!input_.fill(next, available)) return fail("read error");
            stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(next));
            stream_.avail_in = static_cast<unsigned>(available);
            const bool inputExhausted = stream_.avail_in == 0 && input_.atEnd();
            if (inputExhausted && !streamStarted_) {
                finished_ = true;  // the end of the last of concatenated streams
                break;
            }
            const unsigned roomBefore = stream_.avail_out;
            const int result = BZ2_bzDecompress(&stream_);
            streamStarted_ = true;
            if (result == BZ_STREAM_END) {
                // Another stream may follow (as bzip2 writes for several
                // inputs, and parallel compressors always do).
                const char* rest = stream_.next_in;
                const unsigned restCount = stream_.avail_in;
                char* out = stream_.next_out;
                const unsigned outCount = stream_.avail_out;
                BZ2_bzDecompressEnd(&stream_);
                if (!start()) return fail("out of memory");
                stream_.next_in = const_cast<char*>(rest);
                stream_.avail_in = restCount;
                stream_.next_out = out;
                stream_.avail_out = outCount;
                streamStarted_ = false;
                continue;
            }
            if (result != BZ_OK) return fail(result == BZ_MEM_ERROR ? "out of memory" : "corrupt data");
            if (inputExhausted && stream_.avail_out == roomBefore) return fail("unexpected end of file");
        }
        return static_cast<int32_t>(static_cast<unsigned>(capacity) - stream_.avail_out);
    }

private:
    int32_t fail(const char* reason) {
        failure_ = std::string("bzip2 data: ") + reason;
        return -1;
    }

    CompressedInput input_;
    bz_stream stream_{};
    bool active_ = false;
    bool streamStarted_ = false;
    bool finished_ = false;
};

// The decompressed size of a plain or gzip file, told by its size and its
// last bytes. A gzip member ends with its decompressed size modulo 2^32;
// with several members (or beyond 4 GiB) that undercounts, which only makes
// the guess worse.
uint64_t plainOrGzipSize(int descriptor, const uint8_t* magic, ssize_t magicCount) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    if (magicCount < 2 || magic[0] != 0x1F || magic[1] != 0x8B) return fileSize;
    uint8_t trailer[4] = {};
    if (fileSize < 18 || ::pread(descriptor, trailer, 4, status.st_size - 4) != 4) return 0;
    uint64_t size = uint64_t{trailer[0]} | uint64_t{trailer[1]} << 8 | uint64_t{trailer[2]} << 16 |
                    uint64_t{trailer[3]} << 24;
    while (size < fileSize) size += uint64_t{1} << 32;
    return size;
}

// What the index of the last xz stream in the file records (the whole file
// when it holds one stream): the decompressed size and the number of
// blocks, both 0 when it cannot be read.
struct XzIndexSummary {
    uint64_t size = 0;
    uint64_t blocks = 0;
};

XzIndexSummary xzIndexSummary(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return {};
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    uint8_t footer[LZMA_STREAM_HEADER_SIZE];
    if (fileSize < 2 * LZMA_STREAM_HEADER_SIZE ||
        ::pread(descriptor, footer, sizeof footer, static_cast<off_t>(fileSize - sizeof footer)) !=
            static_cast<ssize_t>(sizeof footer))
        return {};
    lzma_stream_flags flags{};
    if (lzma_stream_footer_decode(&flags, footer) != LZMA_OK) return {};
    if (flags.backward_size > fileSize - 2 * LZMA_STREAM_HEADER_SIZE || flags.backward_size > (uint64_t{1} << 26))
        return {};
    std::vector<uint8_t> encoded(static_cast<size_t>(flags.backward_size));
    const auto at = static_cast<off_t>(fileSize - sizeof footer - flags.backward_size);
    if (::pread(descriptor, encoded.data(), encoded.size(), at) != static_cast<ssize_t>(encoded.size())) return {};
    lzma_index* index = nullptr;
    uint64_t memoryLimit = UINT64_MAX;
    size_t position = 0;
    if (lzma_index_buffer_decode(&index, &memoryLimit, nullptr, encoded.data(), &position, encoded.size()) != LZMA_OK)
        return {};
    const XzIndexSummary summary{lzma_index_uncompressed_size(index), lzma_index_block_count(index)};
    lzma_index_end(index, nullptr);
    return summary;
}

}  // namespace

std::unique_ptr<DecompressingSource> openXzSource(int descriptor, int threads) {
    const XzIndexSummary summary = xzIndexSummary(descriptor);
    if (summary.blocks <= 1) threads = 1;  // nothing to share out
    auto source = std::make_unique<XzSource>(descriptor);
    if (!source->start(threads)) return nullptr;
    source->setSizeHint(summary.size);
    source->setCompressed(true);
    // One xz block decodes at a few tens of MB per second, below the
    // parser's speed; three or more at once outrun it.
    source->setDecodesSlowly(threads < 3);
    return source;
}

std::unique_ptr<DecompressingSource> openOneThreadBzip2Source(int descriptor) {
    auto source = std::make_unique<Bzip2Source>(descriptor);
    if (!source->start()) return nullptr;
    source->setCompressed(true);
    source->setDecodesSlowly(true);
    return source;
}

int decodingThreads() {
    const auto processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 1, 4);
}

std::unique_ptr<DecompressingSource> openDecompressingSource(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    uint8_t magic[6] = {};
    ssize_t count;
    do count = ::pread(descriptor, magic, sizeof magic, 0);
    while (count < 0 && errno == EINTR);

    static constexpr uint8_t kXzMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
    if (count == 6 && std::memcmp(magic, kXzMagic, 6) == 0) {
        return openXzSource(descriptor, decodingThreads());
    }
    if (count >= 3 && magic[0] == 'B' && magic[1] == 'Z' && magic[2] == 'h') {
        const int threads = decodingThreads();
        if (threads > 1) {
            if (auto parallel = openParallelBzip2Source(descriptor, threads, openOneThreadBzip2Source)) {
                parallel->setDecodesSlowly(threads < 3);  // as with xz
                parallel->setDecodesInThreads(true);
                return parallel;
            }
        }
        return openOneThreadBzip2Source(descriptor);
    }
    // gzip or uncompressed: zlib tells them apart itself.
    const uint64_t sizeHint = plainOrGzipSize(descriptor, magic, count);
    gzFile handle = gzdopen(descriptor, "rb");
    if (handle == nullptr) {
        ::close(descriptor);
        return nullptr;
    }
    gzbuffer(handle, 1 << 17);
    auto source = std::make_unique<GzipSource>(handle);
    source->setSizeHint(sizeHint);
    source->setCompressed(count >= 2 && magic[0] == 0x1F && magic[1] == 0x8B);
    return source;
}
