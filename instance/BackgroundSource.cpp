#include "instance/BackgroundSource.hpp"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <system_error>

BackgroundSource::BackgroundSource(std::unique_ptr<DecompressingSource> inner, int32_t blockSize, int blockCount)
    : inner_(std::move(inner)), blockSize_(blockSize), ring_(static_cast<size_t>(blockCount)) {
    assert(inner_ != nullptr && blockSize_ > 0 && blockCount > 0);
    setSizeHint(inner_->sizeHint());
    setCompressed(inner_->compressed());
    setDecodesSlowly(inner_->decodesSlowly());
    for (Block& block : ring_) block.bytes.reset(new uint8_t[static_cast<size_t>(blockSize_)]);
    // The new thread inherits the signal mask of the thread that creates it:
    // blocking everything around the creation leaves no moment in which a
    // signal could be delivered to the producer.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        producer_ = std::thread([this] { produce(); });
    } catch (const std::system_error&) {
        // No thread to be had: read() decompresses in the caller's thread.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

BackgroundSource::~BackgroundSource() { stopProducer(); }

void BackgroundSource::stopProducer() {
    if (!producer_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    freedSignal_.notify_one();
    producer_.join();
}

void BackgroundSource::produce() {
    for (;;) {
        uint64_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            freedSignal_.wait(lock, [&] { return stop_ || filled_ - freed_ < ring_.size(); });
            if (stop_) return;
            index = filled_;
        }
        // Block `index` is free and only this thread writes it until it is
        // published below.
        Block& block = ring_[index % ring_.size()];
        block.count = inner_->read(block.bytes.get(), blockSize_);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (block.count < 0) producerFailure_ = inner_->failure();
            ++filled_;
        }
        filledSignal_.notify_one();
        if (block.count <= 0) break;
    }
    // The end and a failure are final: the real source is not asked again.
    // The thread still waits for the reader to take them (or to give up),
    // which joins it at once: it never ends without being joined, even when
    // the process exits before the reader has seen the end.
    std::unique_lock<std::mutex> lock(mutex_);
    freedSignal_.wait(lock, [&] { return stop_; });
}

int32_t BackgroundSource::read(uint8_t* buffer, int32_t capacity) {
    if (ended_) return lastCount_;
    if (!producer_.joinable()) {
        const int32_t count = inner_->read(buffer, capacity);
        if (count < 0) failure_ = inner_->failure();
        return count;
    }
    Block* block;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        filledSignal_.wait(lock, [&] { return filled_ > freed_; });
        block = &ring_[freed_ % ring_.size()];
        if (block->count < 0) failure_ = producerFailure_;
    }
    if (block->count <= 0) {
        ended_ = true;
        lastCount_ = block->count;
        stopProducer();
        return lastCount_;
    }
    // The oldest filled block stays filled (the producer does not write it)
    // until it is freed below.
    assert(taken_ < block->count);
    const int32_t count = std::min(capacity, block->count - taken_);
    std::memcpy(buffer, block->bytes.get() + taken_, static_cast<size_t>(count));
    taken_ += count;
    if (taken_ == block->count) {
        taken_ = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++freed_;
        }
        freedSignal_.notify_one();
    }
    return count;
}
