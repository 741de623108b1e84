#include "instance/ParallelBzip2Source.hpp"

#include <bzlib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kBlockMagic = 0x314159265359;  // starts every block
constexpr uint64_t kEndMagic = 0x177245385090;    // ends every stream
// A block header holds the magic, the block CRC, a flag and a 24-bit
// pointer before its first coded bits, so the next magic cannot start
// earlier than this many bits after a block's own.
constexpr uint64_t kShortestBlockBits = 48 + 32 + 1 + 24;

constexpr uint64_t kNotFound = UINT64_MAX;
constexpr size_t kReadSize = 1 << 20;

// The compressed file, read on demand with pread (the descriptor's offset
// stays at 0 for the one-thread decoder) into a window that holds the bytes
// from the block being cut on. Bit positions count from the start of the
// file, most significant bit of each byte first.
class FileWindow {
public:
    explicit FileWindow(int descriptor) : descriptor_(descriptor) {}

    // Makes the window hold the file's bytes up to `end` (exclusive), or to
    // the end of the file. False on a read error.
    bool cover(uint64_t end) {
        while (!atEnd_ && dataEnd() < end) {
            const size_t before = bytes_.size();
            const auto offset = static_cast<off_t>(dataEnd());
            bytes_.resize(before + kReadSize);
            ssize_t count;
            do count = ::pread(descriptor_, bytes_.data() + before, kReadSize, offset);
            while (count < 0 && errno == EINTR);
            bytes_.resize(before + static_cast<size_t>(std::max<ssize_t>(count, 0)));
            if (count < 0) return false;
            atEnd_ = count == 0;
        }
        return true;
    }
    // The end of the bytes read so far; the end of the file once atEnd().
    uint64_t dataEnd() const { return start_ + bytes_.size(); }
    bool atEnd() const { return atEnd_; }

    // Drops the bytes before `byte` (now and then, not at every call).
    void discardBefore(uint64_t byte) {
        if (byte < start_ + 4 * kReadSize) return;
        const size_t count = static_cast<size_t>(byte - start_);
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count));
        start_ = byte;
    }

    uint8_t byteAt(uint64_t byte) const {
        assert(byte >= start_ && byte < dataEnd());
        return bytes_[static_cast<size_t>(byte - start_)];
    }

    // The `width` (at most 57) bits from bit `position` on, all covered or
    // beyond the end of the file (those read as 0).
    uint64_t bitsAt(uint64_t position, int width) const {
        assert(width > 0 && width <= 57 && position / 8 >= start_);
        const auto first = static_cast<size_t>(position / 8 - start_);
        uint64_t window = 0;
        if (first + 8 <= bytes_.size()) {
            for (size_t k = 0; k < 8; ++k) window = window << 8 | bytes_[first + k];
        } else {
            for (size_t k = 0; k < 8; ++k) window = window << 8 | (first + k < bytes_.size() ? bytes_[first + k] : 0u);
        }
        return (window << (position % 8)) >> (64 - width);
    }

    // The first bit position at or after `from` where a block magic or the
    // end magic starts with all its 48 bits inside the file; kNotFound when
    // there is none, or on a read error. The magics can sit at any bit
    // offset; the byte after the one a magic starts in consists of magic
    // bits only, so a table of the 16 byte values that byte can take (two
    // magics, eight offsets) filters the candidates, and only those are
    // checked in full.
    uint64_t findMagic(uint64_t from) {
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
        for (uint64_t byte = from / 8;;) {
            if (!cover(byte + kReadSize)) return kNotFound;
            // Every byte whose 8-byte window is read, or all at the end.
            const uint64_t limit = atEnd_ ? dataEnd() : dataEnd() - std::min<uint64_t>(dataEnd(), 8);
            for (; byte < limit && byte + 1 < dataEnd(); ++byte) {
                const uint16_t hits = candidates[byteAt(byte + 1)];
                if (hits == 0) continue;
                for (int offset = 0; offset < 8; ++offset) {
                    if ((hits & (0x101u << offset)) == 0) continue;
                    const uint64_t position = byte * 8 + static_cast<uint64_t>(offset);
                    if (position < from || (atEnd_ && position + 48 > dataEnd() * 8)) continue;
                    const uint64_t bits = bitsAt(position, 48);
                    if (bits == kBlockMagic || bits == kEndMagic) return position;
                }
            }
            if (atEnd_) return kNotFound;
        }
    }

private:
    int descriptor_;
    uint64_t start_ = 0;  // file offset of bytes_[0]
    std::vector<uint8_t> bytes_;
    bool atEnd_ = false;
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

// Cuts the file into blocks, in order, each copied into a stream of its
// own, and checks each stream's CRC on the way.
class BlockScanner {
public:
    enum class Next { Block, End, Irregular };

    explicit BlockScanner(int descriptor) : file_(descriptor) {}

    // The next block as a stream of its own in `stream`; End after the last
    // stream; Irregular where the one-thread decoder has to take over, and
    // from then on.
    Next next(std::vector<uint8_t>& stream) {
        if (irregular_) return Next::Irregular;
        const Next result = cut(stream);
        if (result == Next::Irregular) irregular_ = true;
        return result;
    }

private:
    Next cut(std::vector<uint8_t>& stream) {
        if (!inStream_) {
            const uint64_t byte = position_ / 8;
            if (!file_.cover(byte + 16)) return Next::Irregular;
            if (file_.atEnd() && byte == file_.dataEnd()) return Next::End;
            if (file_.dataEnd() - byte < 4 || file_.byteAt(byte) != 'B' || file_.byteAt(byte + 1) != 'Z' ||
                file_.byteAt(byte + 2) != 'h' || file_.byteAt(byte + 3) < '1' || file_.byteAt(byte + 3) > '9')
                return Next::Irregular;
            level_ = file_.byteAt(byte + 3);
            combinedCrc_ = 0;
            position_ = (byte + 4) * 8;
            inStream_ = true;
            // The first block (or the end of an empty stream) follows at once.
            const uint64_t first = file_.bitsAt(position_, 48);
            if (first == kEndMagic) return endStream(position_) ? cut(stream) : Next::Irregular;
            if (first != kBlockMagic) return Next::Irregular;
        }
        const uint64_t firstBit = position_;
        if (!file_.cover(firstBit / 8 + 16)) return Next::Irregular;
        const auto crc = static_cast<uint32_t>(file_.bitsAt(firstBit + 48, 32));
        const uint64_t endBit = file_.findMagic(firstBit + kShortestBlockBits);
        if (endBit == kNotFound) return Next::Irregular;  // no end mark
        copyBlock(firstBit, endBit, crc, stream);
        combinedCrc_ = (combinedCrc_ << 1 | combinedCrc_ >> 31) ^ crc;
        position_ = endBit;
        file_.discardBefore(position_ / 8);
        // A wrong stream CRC is the one-thread decoder's to report, after
        // this block.
        if (file_.bitsAt(position_, 48) == kEndMagic && !endStream(position_)) irregular_ = true;
        return Next::Block;
    }

    // The block from `firstBit` to `endBit` as a stream of its own: header,
    // the block shifted to a byte boundary, an end mark with the block's CRC
    // as the stream CRC (that of a stream of one block).
    void copyBlock(uint64_t firstBit, uint64_t endBit, uint32_t crc, std::vector<uint8_t>& stream) const {
        stream.reserve(static_cast<size_t>((endBit - firstBit) / 8 + 16));
        BitWriter writer(stream);
        for (const uint8_t byte : {uint8_t{'B'}, uint8_t{'Z'}, uint8_t{'h'}, level_}) writer.put(byte, 8);
        uint64_t position = firstBit;
        for (; position + 32 <= endBit; position += 32) writer.put(file_.bitsAt(position, 32), 32);
        if (position < endBit) {
            const int rest = static_cast<int>(endBit - position);
            writer.put(file_.bitsAt(position, rest), rest);
        }
        writer.put(kEndMagic >> 24, 24);
        writer.put(kEndMagic & 0xFFFFFF, 24);
        writer.put(crc, 32);
        writer.flush();
    }

    // The end mark at `position`: false when its CRC is not that of the
    // stream's blocks. The next stream starts at the next byte.
    bool endStream(uint64_t position) {
        const uint64_t after = position + 48 + 32;
        if (!file_.cover(after / 8 + 8)) return false;
        if (after > file_.dataEnd() * 8) return false;
        if (static_cast<uint32_t>(file_.bitsAt(position + 48, 32)) != combinedCrc_) return false;
        position_ = (after + 7) / 8 * 8;
        inStream_ = false;
        return true;
    }

    FileWindow file_;
    uint64_t position_ = 0;
    bool inStream_ = false;
    uint8_t level_ = '9';
    uint32_t combinedCrc_ = 0;
    bool irregular_ = false;
};

// Bytes that keep their memory from use to use, left uninitialised: a
// block's output is written before it is read, and clearing or faulting in
// fresh pages for every block would cost as much as a good part of the
// decoding.
struct ByteBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;

    // Room for `count` bytes, keeping the first `kept`.
    void reserve(size_t count, size_t kept) {
        if (count <= capacity) return;
        std::unique_ptr<uint8_t[]> larger(new uint8_t[count]);
        if (kept > 0) std::memcpy(larger.get(), bytes.get(), kept);
        bytes = std::move(larger);
        capacity = count;
    }
};

// libbz2's memory for one worker's decoders: a decoder allocates the same
// few pieces (its state, and the 400 kB per 100 kB of block size it needs
// for the block), and frees them at its end; kept here, the next block's
// decoder gets them back instead of fresh pages.
class DecoderMemory {
public:
    ~DecoderMemory() {
        for (const Piece& piece : free_) std::free(piece.memory);
    }
    static void* allocate(void* self, int count, int size) {
        return static_cast<DecoderMemory*>(self)->take(static_cast<size_t>(count) * static_cast<size_t>(size));
    }
    static void release(void* self, void* memory) { static_cast<DecoderMemory*>(self)->give(memory); }

private:
    struct Piece {
        void* memory;
        size_t size;
    };
    void* take(size_t size) {
        for (size_t k = 0; k < free_.size(); ++k) {
            if (free_[k].size != size) continue;
            const Piece piece = free_[k];
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(k));
            inUse_.push_back(piece);
            return piece.memory;
        }
        void* memory = std::malloc(size);
        if (memory != nullptr) inUse_.push_back({memory, size});
        return memory;
    }
    void give(void* memory) {
        for (size_t k = 0; k < inUse_.size(); ++k) {
            if (inUse_[k].memory != memory) continue;
            free_.push_back(inUse_[k]);
            inUse_.erase(inUse_.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
        std::free(memory);
    }
    std::vector<Piece> free_;
    std::vector<Piece> inUse_;
};

// Where a block's decoded bytes go. The first kEarlyBytes go to `early`,
// allocated once at full size (untouched pages cost nothing) so that it
// never moves: the reader takes them while the block is still being
// decoded, up to `published`. The rest of an unusually large block (a
// block holds up to 900 kB before its runs are expanded, which can give
// far more) goes to `late`, taken once the block is done.
struct BlockOutput {
    static constexpr size_t kEarlyBytes = size_t{4} << 20;
    std::unique_ptr<uint8_t[]> early{new uint8_t[kEarlyBytes]};
    ByteBuffer late;
    std::atomic<size_t> published{0};  // bytes of `early` written so far
    size_t earlyCount = 0;             // once done: bytes in `early`
    size_t lateCount = 0;              // once done: bytes in `late`
};

// Decodes a block's own stream into `out`, which is empty, calling
// `progress` whenever more of `early` is written. False when libbz2
// refuses the stream.
template <typename Progress>
bool decodeBlock(const std::vector<uint8_t>& stream, DecoderMemory& memory, BlockOutput& out, Progress progress) {
    // Bytes handed over to the reader at a time while the block decodes.
    constexpr size_t kStep = 256 * 1024;
    bz_stream decoder{};
    decoder.bzalloc = &DecoderMemory::allocate;
    decoder.bzfree = &DecoderMemory::release;
    decoder.opaque = &memory;
    if (BZ2_bzDecompressInit(&decoder, 0, 0) != BZ_OK) return false;
    decoder.next_in = const_cast<char*>(reinterpret_cast<const char*>(stream.data()));
    decoder.avail_in = static_cast<unsigned>(stream.size());
    int result;
    for (;;) {
        uint8_t* target;
        size_t room;
        if (out.earlyCount < BlockOutput::kEarlyBytes) {
            target = out.early.get() + out.earlyCount;
            room = std::min(kStep, BlockOutput::kEarlyBytes - out.earlyCount);
        } else {
            if (out.lateCount == out.late.capacity)
                out.late.reserve(std::max<size_t>(2 * out.late.capacity, kStep), out.lateCount);
            target = out.late.bytes.get() + out.lateCount;
            room = std::min<size_t>(out.late.capacity - out.lateCount, UINT32_MAX);
        }
        decoder.next_out = reinterpret_cast<char*>(target);
        decoder.avail_out = static_cast<unsigned>(room);
        const unsigned inputBefore = decoder.avail_in;
        result = BZ2_bzDecompress(&decoder);
        const size_t made = room - decoder.avail_out;
        if (out.earlyCount < BlockOutput::kEarlyBytes) {
            out.earlyCount += made;
            if (made > 0) {
                out.published.store(out.earlyCount, std::memory_order_release);
                progress();
            }
        } else {
            out.lateCount += made;
        }
        if (result != BZ_OK) break;
        if (made == 0 && decoder.avail_in == inputBefore) break;  // stuck: the block is cut short
    }
    BZ2_bzDecompressEnd(&decoder);
    return result == BZ_STREAM_END && decoder.avail_in == 0;
}

class ParallelBzip2Source final : public DecompressingSource {
public:
    ParallelBzip2Source(int descriptor, int workers, SequentialBzip2Opener sequential)
        : descriptor_(descriptor),
          scanner_(descriptor),
          sequential_(std::move(sequential)),
          // One slot per worker, one for the block being handed out and one
          // decoded ahead.
          slots_(static_cast<size_t>(workers + 2)) {}

    ~ParallelBzip2Source() override {
        stopWorkers();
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
            if (current_ != nullptr) {
                const int32_t count = takeReady(buffer + filled, capacity - filled);
                if (count > 0) {
                    filled += count;
                    continue;
                }
            }
            std::unique_lock<std::mutex> lock(mutex_);
            if (current_ != nullptr && !currentDone_) {
                // The block is still being decoded: wait for more of it.
                doneSignal_.wait(lock, [&] {
                    return current_->state != Slot::State::Decoding ||
                           current_->output.published.load(std::memory_order_acquire) > taken_;
                });
                if (current_->state == Slot::State::Failed) {
                    lock.unlock();
                    return startFallback(buffer, capacity);
                }
                currentDone_ = current_->state == Slot::State::Decoded;
                continue;
            }
            if (current_ != nullptr) {
                // The block is handed out whole: its slot takes a new job.
                current_->state = Slot::State::Free;
                current_ = nullptr;
                ++nextToHandOut_;
                workSignal_.notify_one();
            }
            Slot& slot = slots_[nextToHandOut_ % slots_.size()];
            doneSignal_.wait(lock, [&] { return slot.sequence == nextToHandOut_ && slot.state != Slot::State::Free; });
            if (slot.state == Slot::State::End) break;
            if (slot.state == Slot::State::Failed) {
                lock.unlock();
                return startFallback(buffer, capacity);
            }
            current_ = &slot;
            taken_ = 0;
            currentDone_ = slot.state == Slot::State::Decoded;
        }
        handedOut_ += static_cast<uint64_t>(filled);
        return filled;
    }

private:
    struct Slot {
        enum class State { Free, Decoding, Decoded, End, Failed };
        State state = State::Free;    // under mutex_
        uint64_t sequence = 0;        // under mutex_
        std::vector<uint8_t> stream;  // the block as a stream of its own
        BlockOutput output;
    };

    // Copies what is ready of the current block, at most `room` bytes.
    int32_t takeReady(uint8_t* to, int32_t room) {
        const BlockOutput& out = current_->output;
        const uint8_t* from;
        size_t count;
        if (currentDone_) {
            const size_t total = out.earlyCount + out.lateCount;
            if (taken_ >= total) return 0;
            if (taken_ < out.earlyCount) {
                from = out.early.get() + taken_;
                count = out.earlyCount - taken_;
            } else {
                from = out.late.bytes.get() + (taken_ - out.earlyCount);
                count = total - taken_;
            }
        } else {
            const size_t ready = out.published.load(std::memory_order_acquire);
            if (taken_ >= ready) return 0;
            from = out.early.get() + taken_;
            count = ready - taken_;
        }
        count = std::min(count, static_cast<size_t>(room));
        std::memcpy(to, from, count);
        taken_ += count;
        return static_cast<int32_t>(count);
    }

    void work() {
        DecoderMemory memory;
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
            const BlockScanner::Next next = scanner_.next(slot.stream);
            if (next != BlockScanner::Next::Block) {
                // Nothing follows the end or what the one-thread decoder takes over.
                slot.state = next == BlockScanner::Next::End ? Slot::State::End : Slot::State::Failed;
                scanOver_ = true;
                doneSignal_.notify_all();
                continue;
            }
            // Emptied before the reader can see the slot as decoding.
            slot.output.published.store(0, std::memory_order_relaxed);
            slot.output.earlyCount = 0;
            slot.output.lateCount = 0;
            slot.state = Slot::State::Decoding;
            lock.unlock();
            const bool decoded = decodeBlock(slot.stream, memory, slot.output, [this] {
                // Taking the lock once orders this against a reader about to
                // wait, so the wake-up cannot be missed.
                { const std::lock_guard<std::mutex> step(mutex_); }
                doneSignal_.notify_all();
            });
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
            // Those bytes decoded once already, so this ends early only if
            // the file changed meanwhile; its end or failure stands then.
            const int32_t count = fallback_->read(buffer, want);
            if (count < 0) failure_ = fallback_->failure();
            if (count <= 0) return count;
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
    bool currentDone_ = false;  // its state was Decoded when last looked at
    size_t taken_ = 0;
    uint64_t handedOut_ = 0;
};

}  // namespace

std::unique_ptr<DecompressingSource> openParallelBzip2Source(int descriptor, int workers,
                                                             SequentialBzip2Opener sequential) {
    struct stat status {};
    if (workers < 1 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return nullptr;
    auto source = std::make_unique<ParallelBzip2Source>(descriptor, workers, std::move(sequential));
    if (!source->startWorkers(workers)) {
        source->giveBackDescriptor();
        return nullptr;
    }
    source->setCompressed(true);
    return source;
}
