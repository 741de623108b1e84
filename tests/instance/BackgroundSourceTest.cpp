#include "instance/BackgroundSource.hpp"
#include "instance/BufferedGzipReader.hpp"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <stdexcept>

#include "InstanceTestSupport.hpp"
#include "SourceTestSupport.hpp"

using namespace instance_test;

namespace {

// Blocks small enough that a fixture of a few hundred kilobytes spans
// dozens of them and wraps around the ring many times.
constexpr int32_t kTestBlockSize = 4096;
constexpr int kTestBlockCount = 3;

Drained drainDirect(const std::string& path, int32_t capacity) {
    const std::unique_ptr<DecompressingSource> source = openDecompressingSource(path);
    if (source == nullptr) throw std::runtime_error("cannot open " + path);
    return drain(*source, capacity);
}

Drained drainInBackground(const std::string& path, int32_t capacity) {
    std::unique_ptr<DecompressingSource> inner = openDecompressingSource(path);
    if (inner == nullptr) throw std::runtime_error("cannot open " + path);
    BackgroundSource source(std::move(inner), kTestBlockSize, kTestBlockCount);
    EXPECT_TRUE(source.usesThread());
    Drained drained = drain(source, capacity);
    // Handing out the end or the failure has joined the producer.
    EXPECT_FALSE(source.usesThread());
    return drained;
}

const char* nameOf(Compression compression) {
    switch (compression) {
        case Compression::Plain: return "plain";
        case Compression::Gzip: return "gzip";
        case Compression::Xz: return "xz";
        default: return "bzip2";
    }
}

}  // namespace

// The bytes come out whole and in order, whether the reader asks for a
// whole block at a time or for less (then blocks are handed out in parts).
TEST(BackgroundSource, YieldsEveryByteInOrder) {
    const std::string text = clauseText(300000);
    for (const Compression compression : {Compression::Plain, Compression::Gzip, Compression::Xz, Compression::Bzip2}) {
        const std::string path = writeCompressed(std::string("whole.") + nameOf(compression), compression, text);
        for (const int32_t capacity : {kTestBlockSize, 1000}) {
            const Drained drained = drainInBackground(path, capacity);
            EXPECT_EQ(drained.last, 0) << nameOf(compression) << " " << drained.failure;
            EXPECT_TRUE(drained.bytes == text) << nameOf(compression) << " capacity " << capacity << ": "
                                               << drained.bytes.size() << " of " << text.size() << " bytes";
        }
        std::unique_ptr<DecompressingSource> inner = openDecompressingSource(path);
        const uint64_t hint = inner->sizeHint();
        EXPECT_EQ(BackgroundSource(std::move(inner), kTestBlockSize, kTestBlockCount).sizeHint(), hint);
    }
}

// A damaged stream breaks off after the same bytes and with the same
// complaint as when the source is read directly: the reader's error line
// (with its line number) stays the same.
TEST(BackgroundSource, DamagedStreamFailsAfterTheSameBytes) {
    // Large enough that every decoder hands out bytes before it meets the
    // damage (zlib decodes 256 kB ahead and reports the damage with them).
    const std::string text = clauseText(600000);
    struct Case {
        Compression compression;
        bool truncated;  // else a stretch in the middle is overwritten
    };
    std::map<Compression, std::string> wholeFiles;
    for (const Compression compression : {Compression::Gzip, Compression::Xz, Compression::Bzip2})
        wholeFiles[compression] = fileBytes(writeCompressed("damaged.whole", compression, text));
    for (const Case& damage : {Case{Compression::Gzip, true}, Case{Compression::Xz, true},
                               Case{Compression::Bzip2, true}, Case{Compression::Gzip, false},
                               Case{Compression::Xz, false}, Case{Compression::Bzip2, false}}) {
        const std::string label = std::string(nameOf(damage.compression)) + (damage.truncated ? " truncated" : " corrupt");
        const std::string& whole = wholeFiles[damage.compression];
        std::string bytes = whole.substr(0, damage.truncated ? whole.size() / 2 : whole.size());
        if (!damage.truncated) std::memset(bytes.data() + bytes.size() / 2, 0x55, 64);
        const std::string path = writeScratchFile("damaged", bytes);

        const Drained direct = drainDirect(path, kTestBlockSize);
        ASSERT_EQ(direct.last, -1) << label;
        EXPECT_FALSE(direct.failure.empty()) << label;
        if (damage.truncated) {
            EXPECT_GT(direct.bytes.size(), 0u) << label;
            EXPECT_EQ(text.compare(0, direct.bytes.size(), direct.bytes), 0) << label;
        }
        const Drained background = drainInBackground(path, kTestBlockSize);
        EXPECT_EQ(background.last, -1) << label;
        EXPECT_EQ(background.failure, direct.failure) << label;
        EXPECT_TRUE(background.bytes == direct.bytes)
            << label << ": " << background.bytes.size() << " bytes, directly " << direct.bytes.size();
    }
}

namespace {

// A source without end, for a reader that gives up early. It records how
// often it was asked and whether the thread asking it had the termination
// signals blocked.
struct EndlessRecord {
    std::atomic<int> reads{0};
    std::atomic<bool> signalsBlocked{true};
};

class EndlessSource final : public DecompressingSource {
public:
    explicit EndlessSource(EndlessRecord& record) : record_(record) {}
    int32_t read(uint8_t* buffer, int32_t capacity) override {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        if (sigismember(&mask, SIGTERM) != 1 || sigismember(&mask, SIGINT) != 1) record_.signalsBlocked = false;
        std::memset(buffer, '0' + record_.reads++ % 10, static_cast<size_t>(capacity));
        return capacity;
    }

private:
    EndlessRecord& record_;
};

}  // namespace

// Destroying the source after a few blocks stops and joins the producer
// (a source without end would otherwise keep it going for ever), and the
// producer never runs more than the ring ahead of the reader. It runs with
// the termination signals blocked, while the reader's thread keeps its own
// signal mask.
TEST(BackgroundSource, ReaderStoppingEarlyEndsTheProducer) {
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    ASSERT_EQ(sigismember(&before, SIGTERM), 0);
    EndlessRecord record;
    constexpr int kBlocksRead = 5;
    {
        BackgroundSource source(std::make_unique<EndlessSource>(record), kTestBlockSize, kTestBlockCount);
        ASSERT_TRUE(source.usesThread());
        sigset_t during;
        pthread_sigmask(SIG_BLOCK, nullptr, &during);
        EXPECT_EQ(sigismember(&during, SIGTERM), 0);
        std::vector<uint8_t> block(kTestBlockSize);
        for (int i = 0; i < kBlocksRead; ++i) {
            ASSERT_EQ(source.read(block.data(), kTestBlockSize), kTestBlockSize);
            EXPECT_EQ(block[0], '0' + i % 10);
            EXPECT_EQ(block[kTestBlockSize - 1], '0' + i % 10);
        }
    }
    EXPECT_TRUE(record.signalsBlocked);
    EXPECT_GE(record.reads.load(), kBlocksRead);
    EXPECT_LE(record.reads.load(), kBlocksRead + kTestBlockCount);
}

// A parse error near the start of a large compressed file ends the process
// as ever, while the producer still has blocks to decode and waits for room.
TEST(BackgroundSource, ParseErrorEndsTheProcessWhileTheProducerWaits) {
    std::string text = "1 x\n";
    while (text.size() < 8 * static_cast<size_t>(BufferedGzipReader::kBlockSize)) text += "1 2 0\n";
    const std::string path = writeScratchGzipFile("early-error.gz", text);
    const ChildOutcome outcome = runInChild([&] {
        BufferedGzipReader reader;
        reader.open(path);
        for (;;) reader.readSigned32("literal");
    });
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "PARSE ERROR! Unexpected char: x\n");
}
