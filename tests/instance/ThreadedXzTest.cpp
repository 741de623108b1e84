#include <fcntl.h>
#include <lzma.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "InstanceTestSupport.hpp"
#include "SourceTestSupport.hpp"
#include "instance/DecompressingSource.hpp"

using namespace instance_test;

namespace {

// `text` in an xz file of many small blocks, as a multi-threaded
// compressor writes it.
std::string xzInBlocks(const std::string& text) {
    lzma_mt options{};
    options.threads = 2;
    options.block_size = 32 * 1024;
    options.preset = 1;
    options.check = LZMA_CHECK_CRC64;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_stream_encoder_mt(&stream, &options) != LZMA_OK) throw std::runtime_error("no xz encoder");
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(text.data());
    stream.avail_in = text.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    lzma_ret result;
    while ((result = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
    }
    out.resize(out.size() - stream.avail_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END) throw std::runtime_error("xz encoding failed");
    return out;
}

Drained drainXz(const std::string& path, int threads) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw std::runtime_error("cannot open " + path);
    const std::unique_ptr<DecompressingSource> source = openXzSource(descriptor, threads);
    if (source == nullptr) throw std::runtime_error("no xz decoder");
    return drain(*source, 4096);
}

}  // namespace

// A file of many blocks decodes on several threads to the same bytes as on
// one, and a damaged one breaks off after the same bytes with the same
// complaint, so the reader's error line does not depend on the threads.
TEST(ThreadedXz, SameOutputAsOneThread) {
    const std::string text = clauseText(600000);
    const std::string whole = xzInBlocks(text);
    std::string corrupt = whole;
    std::memset(corrupt.data() + corrupt.size() / 2, 0x55, 64);
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& example : {Case{"intact", whole}, Case{"truncated", whole.substr(0, whole.size() / 2)},
                                Case{"corrupt", corrupt}}) {
        const std::string path = writeScratchFile("blocks.xz", example.bytes);
        const Drained one = drainXz(path, 1);
        if (example.bytes == whole) {
            EXPECT_EQ(one.last, 0);
            EXPECT_TRUE(one.bytes == text);
        } else {
            EXPECT_EQ(one.last, -1) << example.name;
            EXPECT_GT(one.bytes.size(), 0u) << example.name;
        }
        const Drained several = drainXz(path, 4);
        EXPECT_EQ(several.last, one.last) << example.name;
        EXPECT_EQ(several.failure, one.failure) << example.name;
        EXPECT_TRUE(several.bytes == one.bytes)
            << example.name << ": " << several.bytes.size() << " bytes, one thread " << one.bytes.size();
    }
}
