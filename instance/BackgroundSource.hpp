#pragma once
// Decompression in a background thread, overlapped with the reader's
// tokenising and building.
//
// A BackgroundSource owns the real source and one producer thread. The
// producer fills a small ring of fixed blocks, allocated once at the start,
// in file order; `read` hands out their bytes in the same order, so the
// reader's thread parses one block while the next ones are decompressed.
// This is the classic bounded buffer: one mutex, one condition variable for
// "a block was filled" and one for "a block was freed".
//
// The producer asks the real source for exactly `blockSize` bytes per call,
// as the reader does when it reads directly, so the data ends, or breaks
// off with -1 and `failure()`, after the very same bytes: a damaged file
// gets the same complaint with the same line number either way.
//
// Destruction stops the producer (a stop flag it checks between blocks and
// while it waits for a free block) and joins it, so a reader that gives up
// early never leaves a thread behind; handing out the end or the failure
// joins it as well. The producer runs with every signal blocked: a
// termination signal always reaches the main thread, whose handler ends the
// run.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "instance/DecompressingSource.hpp"

class BackgroundSource final : public DecompressingSource {
public:
    static constexpr int kDefaultBlockCount = 4;

    // Starts the producer. When no thread can be started, `read` passes
    // through to `inner` instead: slower, but the same bytes.
    BackgroundSource(std::unique_ptr<DecompressingSource> inner, int32_t blockSize,
                     int blockCount = kDefaultBlockCount);
    ~BackgroundSource() override;
    BackgroundSource(const BackgroundSource&) = delete;
    BackgroundSource& operator=(const BackgroundSource&) = delete;

    // At most the rest of the oldest filled block; 0 at the end, -1 (then
    // `failure`) where the real source failed. The end and a failure stay.
    int32_t read(uint8_t* buffer, int32_t capacity) override;

    // A producer thread was started (and has not been joined yet).
    bool usesThread() const { return producer_.joinable(); }

private:
    // One slot of the ring. `count` is what the real source's read returned
    // for it: bytes (> 0), 0 for the end, -1 for a failure.
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t count = 0;
    };

    void produce();
    // Asks the producer to stop and joins it; nothing when it is gone.
    void stopProducer();

    std::unique_ptr<DecompressingSource> inner_;
    const int32_t blockSize_;
    std::vector<Block> ring_;

    std::mutex mutex_;
    std::condition_variable filledSignal_;  // the producer filled a block or ended
    std::condition_variable freedSignal_;   // the consumer freed a block or asks to stop
    // Blocks filled and freed since the start; block k lives in ring_[k % size].
    // Filled blocks not yet freed: filled_ - freed_ <= ring_.size(). The
    // producer writes only block filled_, the consumer reads only block
    // freed_, so neither touches the other's bytes outside the lock.
    uint64_t filled_ = 0;
    uint64_t freed_ = 0;
    bool stop_ = false;
    std::string producerFailure_;  // the real source's failure, set before its block is filled

    // Consumer side only: bytes of block freed_ already handed out, and
    // the end or failure once it was handed out (the producer is joined then).
    int32_t taken_ = 0;
    bool ended_ = false;
    int32_t lastCount_ = 0;

    std::thread producer_;
};
