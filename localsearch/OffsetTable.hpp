#pragma once
// Start offsets of consecutive ranges of one flat array (the clause literal
// lists, the occurrence lists), kept in 32 bits whenever they fit.
//
// Compact offsets: the search looks an offset up for every clause it scans
// and every variable it flips or tries, at random positions, so the offset
// arrays compete with the counts for the caches. When the total is below
// 2^32 (every instance that fits in memory today) the offsets are stored in
// 32 bits, which halves the array; otherwise in 64 bits. Exactly one of the
// two arrays is filled, and the test between them is the same on every
// lookup, so it is always predicted.
//
// A table can also view 32-bit offsets held elsewhere (share), such as an
// instance's clause starts, instead of a copy; the owner must keep them
// unchanged for as long as the table is read.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "instance/FreeStorage.hpp"

class OffsetTable {
public:
    OffsetTable() = default;
    // A copy would read the original's arrays.
    OffsetTable(const OffsetTable&) = delete;
    OffsetTable& operator=(const OffsetTable&) = delete;

    // Starts the table anew for `count` offsets, none above `total`, which
    // push then appends one by one: no second array of 64-bit offsets is
    // needed to build it.
    void start(size_t count, uint64_t total) {
        wide_ = total > 0xFFFFFFFFu;
        freeStorage(narrowOffsets_);
        freeStorage(wideOffsets_);
        if (wide_) wideOffsets_.reserve(count);
        else narrowOffsets_.reserve(count);
        narrow_ = narrowOffsets_.data();
        size_ = 0;
    }
    void push(uint64_t offset) {
        assert(wide_ || offset <= 0xFFFFFFFFu);
        if (wide_) {
            wideOffsets_.push_back(offset);
        } else {
            narrowOffsets_.push_back(static_cast<uint32_t>(offset));
            narrow_ = narrowOffsets_.data();
        }
        ++size_;
    }
    // Views `offsets` instead of holding any.
    void share(std::span<const uint32_t> offsets) {
        freeStorage(narrowOffsets_);
        freeStorage(wideOffsets_);
        wide_ = false;
        narrow_ = offsets.data();
        size_ = offsets.size();
    }

    uint64_t operator[](size_t i) const {
        assert(i < size());
        return wide_ ? wideOffsets_[i] : narrow_[i];
    }
    size_t size() const { return size_; }
    bool wide() const { return wide_; }
    // The offsets are viewed, not held.
    bool shared() const { return size_ > 0 && narrow_ != narrowOffsets_.data(); }

private:
    std::vector<uint32_t> narrowOffsets_;  // the offsets, when the total fits in 32 bits
    std::vector<uint64_t> wideOffsets_;    // the offsets otherwise
    const uint32_t* narrow_ = nullptr;     // the 32-bit offsets read: narrowOffsets_ or shared ones
    size_t size_ = 0;
    bool wide_ = false;
};
