#include "instance/ParallelBzip2Source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "InstanceTestSupport.hpp"
#include "SourceTestSupport.hpp"

using namespace instance_test;

namespace {

constexpr uint64_t kBlockMagic = 0x314159265359;
constexpr uint64_t kEndMagic = 0x177245385090;

int openFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw std::runtime_error("cannot open " + path);
    return descriptor;
}

Drained drainOneThread(const std::string& path, int32_t capacity) {
    const std::unique_ptr<DecompressingSource> source = openOneThreadBzip2Source(openFile(path));
    if (source == nullptr) throw std::runtime_error("no bzip2 decoder");
    return drain(*source, capacity);
}

Drained drainParallel(const std::string& path, int workers, int32_t capacity) {
    const int descriptor = openFile(path);
    const std::unique_ptr<DecompressingSource> source =
        openParallelBzip2Source(descriptor, workers, openOneThreadBzip2Source);
    if (source == nullptr) {
        ::close(descriptor);
        throw std::runtime_error("no parallel source");
    }
    return drain(*source, capacity);
}

// Bit positions at which a 48-bit `magic` starts in `bytes`, found bit by
// bit (as plainly as possible, unlike the source's filtered search).
std::vector<uint64_t> magicPositions(const std::string& bytes, uint64_t magic) {
    std::vector<uint64_t> positions;
    uint64_t window = 0;
    for (uint64_t bit = 0; bit < bytes.size() * 8; ++bit) {
        const int value = static_cast<unsigned char>(bytes[bit / 8]) >> (7 - bit % 8) & 1;
        window = (window << 1 | static_cast<uint64_t>(value)) & ((uint64_t{1} << 48) - 1);
        if (bit >= 47 && window == magic) positions.push_back(bit - 47);
    }
    return positions;
}

void flipBit(std::string& bytes, uint64_t bit) {
    bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (0x80 >> bit % 8));
}

}  // namespace

// Intact files (one stream or several, an empty one among them, a block
// that decodes to megabytes) come out whole and in order, whatever the
// number of workers and the size of the reads; damaged ones give exactly
// the bytes and the complaint of the one-thread decoder: the damage is
// wherever the parallel path cannot go on (a block that does not decode, a
// block magic that is gone so that two blocks read as one, a wrong stream
// CRC, bytes after the last stream).
TEST(ParallelBzip2Source, GivesWhatTheOneThreadDecoderGives) {
    const std::string first = clauseText(700000);
    const std::string second = clauseText(250000).substr(100);
    const std::string stream = compressed(Compression::Bzip2, first);
    const std::vector<uint64_t> blocks = magicPositions(stream, kBlockMagic);
    const std::vector<uint64_t> ends = magicPositions(stream, kEndMagic);
    ASSERT_GE(blocks.size(), 5u);  // 100 kB blocks
    ASSERT_EQ(ends.size(), 1u);

    struct Case {
        const char* name;
        std::string bytes;
        const std::string* expected;  // intact: the text, else null
    };
    const std::string concatenatedText = first + second;
    // Runs shrink to a few bytes per 255 in a block, so one block decodes to
    // megabytes: more than the reader is handed while the block decodes.
    std::string runs;
    for (int letter = 0; runs.size() < (6u << 20); ++letter)
        runs += std::string(250, static_cast<char>('a' + letter % 26));
    runs += second;
    std::string corrupt = stream;
    std::memset(corrupt.data() + corrupt.size() / 2, 0x55, 64);
    std::string lostMagic = stream;
    flipBit(lostMagic, blocks[3] + 20);
    std::string wrongStreamCrc = stream;
    flipBit(wrongStreamCrc, ends[0] + 48 + 5);
    const std::vector<Case> cases = {
        {"one stream", stream, &first},
        {"three streams, the middle one empty",
         stream + compressed(Compression::Bzip2, "") + compressed(Compression::Bzip2, second), &concatenatedText},
        {"a block of megabytes", compressed(Compression::Bzip2, runs), &runs},
        {"corrupt block", corrupt, nullptr},
        {"truncated", stream.substr(0, stream.size() * 2 / 3), nullptr},
        {"lost block magic", lostMagic, nullptr},
        {"wrong stream CRC", wrongStreamCrc, nullptr},
        {"garbage after the stream", stream + "garbage\n", nullptr},
    };
    for (const Case& example : cases) {
        const std::string path = writeScratchFile("parallel.bz2", example.bytes);
        for (const int32_t capacity : {4096, 1 << 20}) {
            const Drained reference = drainOneThread(path, capacity);
            if (example.expected != nullptr) {
                ASSERT_EQ(reference.last, 0) << example.name;
                ASSERT_TRUE(reference.bytes == *example.expected) << example.name;
            } else {
                ASSERT_EQ(reference.last, -1) << example.name;
            }
            for (const int workers : {1, 3, 8}) {
                const Drained parallel = drainParallel(path, workers, capacity);
                EXPECT_EQ(parallel.last, reference.last) << example.name << ", " << workers << " workers";
                EXPECT_EQ(parallel.failure, reference.failure) << example.name << ", " << workers << " workers";
                EXPECT_TRUE(parallel.bytes == reference.bytes)
                    << example.name << ", " << workers << " workers, capacity " << capacity << ": "
                    << parallel.bytes.size() << " bytes, one thread " << reference.bytes.size();
            }
        }
    }
}

// A reader that stops after its first read destroys the source while the
// workers still decode: they are stopped and joined.
TEST(ParallelBzip2Source, StoppingEarlyEndsTheWorkers) {
    const std::string text = clauseText(900000);
    const std::string path = writeCompressed("early.bz2", Compression::Bzip2, text);
    const int descriptor = openFile(path);
    std::unique_ptr<DecompressingSource> source = openParallelBzip2Source(descriptor, 4, openOneThreadBzip2Source);
    ASSERT_NE(source, nullptr);
    std::vector<uint8_t> buffer(1000);
    ASSERT_EQ(source->read(buffer.data(), 1000), 1000);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text.substr(0, 1000));
    source.reset();
}

// Not a regular file, or empty: the caller decodes in one thread.
TEST(ParallelBzip2Source, DeclinesWhatItCannotMap) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(openParallelBzip2Source(pipeEnds[0], 2, openOneThreadBzip2Source), nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    const int empty = openFile(writeScratchFile("empty.bz2", ""));
    EXPECT_EQ(openParallelBzip2Source(empty, 2, openOneThreadBzip2Source), nullptr);
    ::close(empty);
}
