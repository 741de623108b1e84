#include "instance/ParallelBzip2Source.hpp"

#include <bzlib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kBlockMagic = 0x314159265359;  // starts every block
constexpr uint64_t kEndMagic = 0x177245385090;    // ends every stream
constexpr uint64_t kMagicMask = (uint64_t{1} << 48) - 1;
// A block header holds the magic, the block CRC, a flag and a 24-bit
// pointer before its first coded bits, so the next magic cannot start
// earlier than this many bits after a block's own.
constexpr uint64_t kShortestBlockBits = 48 + 32 + 1 + 24;

// The compressed file as bits, most significant bit of each byte first.
class BitView {
public:
    BitView(const uint8_t* bytes, uint64_t count) : bytes_(bytes), count_(count) {}

    uint64_t byteCount() const { return count_; }
    uint64_t bitCount() const { return count_ * 8; }
    const uint8_t* bytes() const { return bytes_; }

    // The `width` (at most 57) bits from bit `position` on; bits beyond the
    // end read as 0.
    uint64_t bitsAt(uint64_t position, int width) const {
        assert(width > 0 && width <= 57);
        const uint64_t first = position / 8;
        uint64_t window = 0;
        if (first + 8 <= count_) {
            for (int k = 0; k < 8; ++k) window = window << 8 | bytes_[first + static_cast<uint64_t>(k)];
        } else {
            for (uint64_t k = 0; k < 8; ++k) window = window << 8 | (first + k < count_ ? bytes_[first + k] : 0u);
        }
        return (window << (position % 8)) >> (64 - width);
    }

    // The first bit position at or after `from` where a block magic or the
    // end magic starts with all its 48 bits inside the file, or bitCount()
    // when there is none. The magics can sit at any bit offset; the byte
    // after the one a magic starts in consists of magic bits only, so a
    // table of the 16 byte values that byte can take (two magics, eight
    // offsets) filters the candidates, and only those are checked in full.
    uint64_t findMagic(uint64_t from) const {
        static const std::array<uint16_t, 256> candidates = [] {
            std::array<uint16_t, 256> table{};
            for (int offset = 0; offset < 8; ++offset) {
                // Bits 8 - offset .. 15 - offset of the magic, from its top.
                const auto block = static_cast<uint8_t>(kBlockMagic >> (48 - 16 + offset));
                const auto end = static_cast<uint8_t>(kEndMagic >> (48 - 16 + offset));
                table[block] = static_cast<uint16_t>(table[block] | 1u << offset);
                table[end] = static_cast<uint16_t>(table[end] | 1u << (8 + offset));
            }
            return table;
        }();
        const uint64_t lastStart = bitCount() < 48 ? 0 : bitCount() - 48;
        for (uint64_t byte = from / 8; byte + 1 < count_ && byte * 8 <= lastStart; ++byte) {
            const uint16_t hits = candidates[bytes_[byte + 1]];
            if (hits == 0) continue;
            for (int offset = 0; offset < 8; ++offset) {
                if ((hits & (0x101u << offset)) == 0) continue;
                const uint64_t position = byte * 8 + static_cast<uint64_t>(offset);
                if (position < from || position > lastStart) continue;
                const uint64_t bits = bitsAt(position, 48);
                if (bits == kBlockMagic || bits == kEndMagic) return position;
            }
        }
        return bitCount();
    }

private:
    const uint8_t* bytes_;
    uint64_t count_;
};

// What the scan gives next: a block to decode, the end of the file, or
// something the parallel path does not handle (see the header).
struct BlockJob {
    enum class Kind { Block, End, Irregular };
    Kind kind = Kind::Irregular;
    uint64_t firstBit = 0;  // the block's magic
    uint64_t endBit = 0;    // the next magic
    char level = '9';       // block size digit of the stream
    uint32_t crc = 0;
};

// Cuts the file into blocks, in order, checking each stream's CRC on the way.
class BlockScanner {
public:
    explicit BlockScanner(BitView bits) : bits_(bits) {}

    BlockJob next() {
        BlockJob job;
        if (!inStream_) {
            const uint64_t byte = position_ / 8;
            if (byte == bits_.byteCount()) {
                job.kind = BlockJob::Kind::End;
                return job;
            }
            const uint8_t* header = bits_.bytes() + byte;
            if (bits_.byteCount() - byte < 4 || header[0] != 'B' || header[1] != 'Z' || header[2] != 'h' ||
                header[3] < '1' || header[3] > '9')
                return job;  // irregular
            level_ = static_cast<char>(header[3]);
            combinedCrc_ = 0;
            position_ = (byte + 4) * 8;
            inStream_ = true;
            // The first block (or the end of an empty stream) follows at once.
            const uint64_t first = bits_.bitsAt(position_, 48);
            if (first == kEndMagic) return endStream(position_) ? next() : job;
            if (first != kBlockMagic) return job;
        }
        job.firstBit = position_;
        job.crc = static_cast<uint32_t>(bits_.bitsAt(position_ + 48, 32));
        job.level = level_;
        job.endBit = bits_.findMagic(position_ + kShortestBlockBits);
        if (job.endBit >= bits_.bitCount()) return BlockJob{};  // no end mark: irregular
        job.kind = BlockJob::Kind::Block;
        combinedCrc_ = (combinedCrc_ << 1 | combinedCrc_ >> 31) ^ job.crc;
        position_ = job.endBit;
        if (bits_.bitsAt(position_, 48) == kEndMagic && !endStream(position_)) irregularNext_ = true;
        return job;
    }

    // True once next() has said Irregular for the block after the last it
    // gave (checked by the caller before asking again).
    bool irregularNext() const { return irregularNext_; }

private:
    // The end mark at `position`: false when its CRC is not that of the
    // stream's blocks. The next stream starts at the next byte.
    bool endStream(uint64_t position) {
        const auto stored = static_cast<uint32_t>(bits_.bitsAt(position + 48, 32));
        const uint64_t after = position + 48 + 32;
        if (stored != combinedCrc_ || after > bits_.bitCount()) return false;
        position_ = (after + 7) / 8 * 8;
        inStream_ = false;
        return true;
    }

    BitView bits_;
    uint64_t position_ = 0;
    bool inStream_ = false;
    char level_ = '9';
    uint32_t combinedCrc_ = 0;
    bool irregularNext_ = false;
};

// Writes bits, most significant first, into a byte vector.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }
    void put(uint64_t value, int width) {  // width <= 32
        accumulator_ = accumulator_ << width | (value & ((uint64_t{1} << width) - 1));
        pending_ += width;
        while (pending_ >= 8) {
            pending_ -= 8;
            out_.push_back(static_cast<uint8_t>(accumulator_ >> pending_));
        }
    }
    void flush() {
        if (pending_ > 0) put(0, 8 - pending_);
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t accumulator_ = 0;
    int pending_ = 0;
};

// Decodes one block as a stream of its own into `out` (its size is the
// output). False when libbz2 refuses it.
bool decodeBlock(const BitView& bits, const BlockJob& job, std::vector<uint8_t>& stream, std::vector<uint8_t>& out,
                 size_t& produced) {
    stream.reserve(static_cast<size_t>((job.endBit - job.firstBit) / 8 + 16));
    BitWriter writer(stream);
    writer.put('B', 8);
    writer.put('Z', 8);
    writer.put('h', 8);
    writer.put(static_cast<uint8_t>(job.level), 8);
    uint64_t position = job.firstBit;
    for (; position + 32 <= job.endBit; position += 32) writer.put(bits.bitsAt(position, 32), 32);
    if (position < job.endBit) {
        const int rest = static_cast<int>(job.endBit - position);
        writer.put(bits.bitsAt(position, rest), rest);
    }
    writer.put(kEndMagic >> 24, 24);
    writer.put(kEndMagic & 0xFFFFFF, 24);
    writer.put(job.crc, 32);
    writer.flush();

    bz_stream decoder{};
    if (BZ2_bzDecompressInit(&decoder, 0, 0) != BZ_OK) return false;
    decoder.next_in = reinterpret_cast<char*>(stream.data());
    decoder.avail_in = static_cast<unsigned>(stream.size());
    if (out.size() < 1000000) out.resize(1000000);
    produced = 0;
    int result;
    for (;;) {
        if (produced == out.size()) out.resize(out.size() * 2);
        decoder.next_out = reinterpret_cast<char*>(out.data() + produced);
        const size_t room = std::min<size_t>(out.size() - produced, UINT32_MAX);
        decoder.avail_out = static_cast<unsigned>(room);
        const unsigned inputBefore = decoder.avail_in;
        result = BZ2_bzDecompress(&decoder);
        const size_t made = room - decoder.avail_out;
        produced += made;
        if (result != BZ_OK) break;
        if (made == 0 && decoder.avail_in == inputBefore) break;  // stuck: the block is cut short
    }
    BZ2_bzDecompressEnd(&decoder);
    return result == BZ_STREAM_END && decoder.avail_in == 0;
}

class ParallelBzip2Source final : public DecompressingSource {
public:
    ParallelBzip2Source(int descriptor, const uint8_t* mapped, uint64_t size, int workers,
                        SequentialBzip2Opener sequential)
        : descriptor_(descriptor),
          mapped_(mapped),
          mappedSize_(size),
          bits_(mapped, size),
          scanner_(bits_),
          sequential_(std::move(sequential)),
          slots_(static_cast<size_t>(2 * workers)) {}

    ~ParallelBzip2Source() override {
        stopWorkers();
        ::munmap(const_cast<uint8_t*>(mapped_), mappedSize_);
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    // Leaves the descriptor to the one who opened it.
    void giveBackDescriptor() { descriptor_ = -1; }

    // False when not one thread could be started.
    bool startWorkers(int count) {
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        for (int k = 0; k < count; ++k) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return !workers_.empty();
    }

    int32_t read(uint8_t* buffer, int32_t capacity) override {
        if (fallback_ != nullptr) return readFallback(buffer, capacity);
        int32_t filled = 0;
        while (filled < capacity) {
            if (current_ != nullptr && taken_ < current_->produced) {
                const auto count = static_cast<int32_t>(
                    std::min<size_t>(static_cast<size_t>(capacity - filled), current_->produced - taken_));
                std::memcpy(buffer + filled, current_->bytes.data() + taken_, static_cast<size_t>(count));
                taken_ += static_cast<size_t>(count);
                filled += count;
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            if (current_ != nullptr) {
                // The block is handed out: its slot takes a new job.
                current_->state = Slot::State::Free;
                current_ = nullptr;
                ++nextToHandOut_;
                workSignal_.notify_one();
            }
            Slot& slot = slots_[nextToHandOut_ % slots_.size()];
            doneSignal_.wait(lock, [&] {
                return slot.sequence == nextToHandOut_ && slot.state != Slot::State::Free &&
                       slot.state != Slot::State::Decoding;
            });
            if (slot.state == Slot::State::End) break;
            if (slot.state != Slot::State::Decoded) {
                lock.unlock();
                return startFallback(buffer, capacity);
            }
            current_ = &slot;
            taken_ = 0;
        }
        handedOut_ += static_cast<uint64_t>(filled);
        return filled;
    }

private:
    struct Slot {
        enum class State { Free, Decoding, Decoded, End, Failed };
        State state = State::Free;
        uint64_t sequence = 0;
        std::vector<uint8_t> bytes;
        size_t produced = 0;
    };

    void work() {
        std::vector<uint8_t> stream;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            workSignal_.wait(lock, [&] {
                return stop_ || (!scanOver_ && nextToScan_ - nextToHandOut_ < slots_.size());
            });
            if (stop_) return;
            const uint64_t sequence = nextToScan_++;
            Slot& slot = slots_[sequence % slots_.size()];
            assert(slot.state == Slot::State::Free);
            slot.sequence = sequence;
            const BlockJob job = scanner_.irregularNext() ? BlockJob{} : scanner_.next();
            if (job.kind != BlockJob::Kind::Block) {
                // Nothing follows the end or what the one-thread decoder takes over.
                slot.state = job.kind == BlockJob::Kind::End ? Slot::State::End : Slot::State::Failed;
                scanOver_ = true;
                doneSignal_.notify_all();
                continue;
            }
            slot.state = Slot::State::Decoding;
            lock.unlock();
            const bool decoded = decodeBlock(bits_, job, stream, slot.bytes, slot.produced);
            lock.lock();
            slot.state = decoded ? Slot::State::Decoded : Slot::State::Failed;
            if (!decoded) scanOver_ = true;  // everything after it is the fallback's
            doneSignal_.notify_all();
        }
    }

    void stopWorkers() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        workSignal_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }

    // Goes over to the one-thread decoder: it skips what was handed out, in
    // calls of the same capacity as the caller's, and gives the rest.
    int32_t startFallback(uint8_t* buffer, int32_t capacity) {
        stopWorkers();
        const int descriptor = descriptor_;
        descriptor_ = -1;
        fallback_ = sequential_(descriptor);
        if (fallback_ == nullptr) {
            failure_ = "bzip2 data: out of memory";
            return -1;
        }
        for (uint64_t skipped = 0; skipped < handedOut_;) {
            const auto want = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(capacity),
                                                                      handedOut_ - skipped));
            const int32_t count = fallback_->read(buffer, want);
            if (count <= 0) return readFallback(buffer, capacity);  // cannot happen: those bytes decoded
            skipped += static_cast<uint64_t>(count);
        }
        return readFallback(buffer, capacity);
    }

    int32_t readFallback(uint8_t* buffer, int32_t capacity) {
        const int32_t count = fallback_->read(buffer, capacity);
        if (count < 0) failure_ = fallback_->failure();
        return count;
    }

    int descriptor_;
    const uint8_t* mapped_;
    uint64_t mappedSize_;
    BitView bits_;
    BlockScanner scanner_;  // under mutex_
    SequentialBzip2Opener sequential_;
    std::unique_ptr<DecompressingSource> fallback_;

    std::mutex mutex_;
    std::condition_variable workSignal_;  // a slot was freed, or stop
    std::condition_variable doneSignal_;  // a slot was decoded (or failed, or ended)
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    uint64_t nextToScan_ = 0;     // under mutex_
    uint64_t nextToHandOut_ = 0;  // under mutex_
    bool scanOver_ = false;       // under mutex_
    bool stop_ = false;           // under mutex_

    // The reader's side only.
    Slot* current_ = nullptr;
    size_t taken_ = 0;
    uint64_t handedOut_ = 0;
};

}  // namespace

std::unique_ptr<DecompressingSource> openParallelBzip2Source(int descriptor, int workers,
                                                             SequentialBzip2Opener sequential) {
    struct stat status {};
    if (workers < 1 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return nullptr;
    const auto size = static_cast<uint64_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapped == MAP_FAILED) return nullptr;
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    auto source = std::make_unique<ParallelBzip2Source>(descriptor, static_cast<const uint8_t*>(mapped), size,
                                                        workers, std::move(sequential));
    if (!source->startWorkers(workers)) {
        source->giveBackDescriptor();
        return nullptr;
    }
    source->setCompressed(true);
    return source;
}
