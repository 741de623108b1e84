#pragma once
// The true-literal count of every clause of the weighting search, kept in
// one byte per clause whenever no clause has more than 255 literals.
//
// A count never exceeds its clause's length, and almost every instance has
// only clauses far shorter than 256 literals: one byte instead of four
// spares 3 bytes per clause (23 MB on 7.6 million clauses) and lets more of
// the counts share the caches during a flip. An instance with a longer
// clause keeps 32-bit counts. Exactly one of the two arrays is filled; the
// flip picks the width once per flip and walks its clauses with that
// array; other readers test the width on each read, the same test every
// time, so it is always predicted.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "instance/FreeStorage.hpp"

class TrueCounts {
public:
    // `clauses` counts of 0, none of which will exceed `longest`.
    void start(size_t clauses, uint64_t longest) {
        narrow_ = longest <= UINT8_MAX;
        freeStorage(small_);
        freeStorage(wide_);
        if (narrow_) small_.assign(clauses, 0);
        else wide_.assign(clauses, 0);
    }
    bool narrow() const { return narrow_; }
    size_t size() const { return narrow_ ? small_.size() : wide_.size(); }
    uint32_t operator[](size_t c) const { return narrow_ ? small_[c] : wide_[c]; }
    void set(size_t c, uint32_t count) {
        if (narrow_) {
            assert(count <= UINT8_MAX);
            small_[c] = static_cast<uint8_t>(count);
        } else {
            wide_[c] = count;
        }
    }
    // The array of the width in use, for a loop that picks it once.
    uint8_t* smallData() { return small_.data(); }
    uint32_t* wideData() { return wide_.data(); }

private:
    bool narrow_ = true;
    std::vector<uint8_t> small_;
    std::vector<uint32_t> wide_;
};
