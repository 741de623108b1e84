#pragma once
// Packed vector of booleans: assignments (indexed by internal or original
// variable) and per-variable or per-clause flags. One bit per entry in
// 64-bit words; bits beyond size() in the last word are always zero, so
// whole-word operations (clearing, comparing) need no masking.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class BitVector {
public:
    BitVector() = default;
    explicit BitVector(size_t count, bool value = false) { assign(count, value); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    bool operator[](size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }
    bool get(size_t i) const { return (*this)[i]; }

    void set(size_t i, bool value) {
        const uint64_t mask = uint64_t{1} << (i & 63);
        if (value) words_[i >> 6] |= mask;
        else words_[i >> 6] &= ~mask;
    }
    void flip(size_t i) { words_[i >> 6] ^= uint64_t{1} << (i & 63); }

    // Size `count`, every bit `value`.
    void assign(size_t count, bool value) {
        size_ = count;
        words_.assign((count + 63) >> 6, value ? ~uint64_t{0} : 0);
        trimTail();
    }
    // All bits false at the current length.
    void clearBits() { std::fill(words_.begin(), words_.end(), 0); }
    // Size 0.
    void clear() { words_.clear(); size_ = 0; }

    // Grows with `value` or shrinks to `count` bits.
    void resize(size_t count, bool value = false) {
        const size_t old = size_;
        words_.resize((count + 63) >> 6, 0);
        size_ = count;
        if (count > old && value)
            for (size_t i = old; i < count; ++i) set(i, true);
        trimTail();
    }
    void push_back(bool value) {
        if ((size_ & 63) == 0) words_.push_back(0);
        ++size_;
        set(size_ - 1, value);
    }

    bool operator==(const BitVector& other) const {
        return size_ == other.size_ && words_ == other.words_;
    }

private:
    void trimTail() {
        if (size_ & 63) words_.back() &= (uint64_t{1} << (size_ & 63)) - 1;
    }

    std::vector<uint64_t> words_;
    size_t size_ = 0;
};
