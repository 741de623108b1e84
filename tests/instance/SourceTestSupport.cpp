/*
 * Builds the inputs for tests of decompressing sources and collects what those sources deliver.
 * Generated clause text is compressed in memory or by the scratch-file helpers and written to
 * disk; a source is then read to its end or failure, so that a test can compare the bytes.
 * Encoding and file-opening errors throw std::runtime_error.
 */
#include "SourceTestSupport.hpp"

#include <bzlib.h>
#include <lzma.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "InstanceTestSupport.hpp"

namespace instance_test {

// The fixed seed makes equal sizes give equal text. Only whole lines are appended, so the result
// may run past `bytes`; 0 gives an empty string.
std::string clauseText(size_t bytes) {
    std::string text;
    uint64_t state = 12345;
    while (text.size() < bytes) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift binds tighter than the mask: the first number is the top 10 bits (0 to 1023),
        // the second is bits 40 to 55 moved to -32768 to 32767.
        text += std::to_string(state >> 54) + " " + std::to_string(static_cast<int64_t>(state >> 40 & 0xFFFF) - 32768) +
                " 0\n";
    }
    return text;
}

// Plain and Gzip would give an empty string here; writeCompressed handles both itself.
std::string compressed(Compression compression, const std::string& text) {
    std::string out;
    if (compression == Compression::Xz) {
        // Room for the worst case, since the encoder runs in one call; `position` then holds the
        // size used.
        out.resize(lzma_stream_buffer_bound(text.size()));
        size_t position = 0;
        if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                                    text.size(), reinterpret_cast<uint8_t*>(out.data()), &position,
                                    out.size()) != LZMA_OK)
            throw std::runtime_error("xz encoding failed");
        out.resize(position);
    } else if (compression == Compression::Bzip2) {
        // Blocks of 100 kB: a damaged stream still yields its first blocks.
        auto length = static_cast<unsigned>(text.size() + text.size() / 100 + 600);
        out.resize(length);
        // `length` goes in as the capacity and comes back as the compressed size: 1000000 bytes of
        // text reserve 1010600.
        if (BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(text.data()),
                                     static_cast<unsigned>(text.size()), 1, 0, 0) != BZ_OK)
            throw std::runtime_error("bzip2 encoding failed");
        out.resize(length);
    }
    return out;
}

std::string writeCompressed(const std::string& name, Compression compression, const std::string& text) {
    switch (compression) {
        case Compression::Plain: return writeScratchFile(name, text);
        case Compression::Gzip: return writeScratchGzipFile(name, text);
        default: return writeScratchFile(name, compressed(compression, text));
    }
}

std::string fileBytes(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot open " + path);
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

// `last` keeps the final count, 0 or a negative value, and the failure is fetched only for a
// negative one.
Drained drain(DecompressingSource& source, int32_t capacity) {
    Drained drained;
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
    int32_t count;
    while ((count = source.read(buffer.data(), capacity)) > 0)
        drained.bytes.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(count));
    drained.last = count;
    if (count < 0) drained.failure = source.failure();
    // The end and a failure stay.
    EXPECT_EQ(source.read(buffer.data(), capacity), count);
    return drained;
}

}  // namespace instance_test
