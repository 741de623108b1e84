#pragma once
// The weights of a clause list, by dictionary.
//
// Instances carry few distinct weights: the hard weight and a handful of
// soft ones (every label unit takes the weight of its clause), where a
// weight per clause in 64 bits would cost 8 bytes a clause. The distinct
// weights sit in a small table, in the order they first appear, and every
// clause holds the position of its weight in that table in 1, 2 or 4 bytes,
// the narrowest width that numbers the whole table. Weights are appended
// one by one; the weight that needs a wider index (the 257th or the 65537th
// distinct one) widens every index at once, a copy of the index array that
// happens at most twice in the life of a list. Table entries no clause uses
// any more stay in the table.
//
// Hot loops read weights through a WeightView: weight k is
// table[index k], the index read as one unaligned 32-bit word at byte
// k << shift and masked to the width, so that the read has no branch on the
// width. The index array carries three bytes of padding after the last
// index for that word.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the weight indices are read as little-endian words");

// Read-only access to the weights of a list, valid until the list changes.
class WeightView {
public:
    WeightView() = default;
    WeightView(const uint64_t* table, const uint8_t* indices, uint32_t shift, size_t size)
        : table_(table), indices_(indices), shift_(shift), mask_(maskFor(shift)), size_(size) {}

    size_t size() const { return size_; }
    uint64_t operator[](size_t k) const { return table_[position(k)]; }
    // The table position of clause k's weight.
    uint32_t position(size_t k) const {
        assert(k < size_);
        uint32_t word;
        std::memcpy(&word, indices_ + (k << shift_), sizeof word);
        return word & mask_;
    }
    // Where the index of clause k lies, for prefetching.
    const void* indexAddress(size_t k) const { return indices_ + (k << shift_); }

    static uint32_t maskFor(uint32_t shift) {
        return shift == 0 ? 0xFFu : shift == 1 ? 0xFFFFu : 0xFFFFFFFFu;
    }

private:
    const uint64_t* table_ = nullptr;
    const uint8_t* indices_ = nullptr;
    uint32_t shift_ = 0;
    uint32_t mask_ = 0xFF;
    size_t size_ = 0;
};

class ClauseWeights {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    uint64_t operator[](size_t k) const { return view()[k]; }
    WeightView view() const { return {table_.data(), indices_.data(), shift_, count_}; }

    void push_back(uint64_t weight) {
        const uint32_t position = positionOf(weight);
        // The padding moves along; its bytes are masked off when read.
        indices_.resize(((count_ + 1) << shift_) + kPadding);
        store(count_++, position);
    }
    void set(size_t k, uint64_t weight) {
        assert(k < count_);
        store(k, positionOf(weight));
    }
    // Every clause of weight `from` gets weight `to`: one table entry
    // changes, no index.
    void replaceAll(uint64_t from, uint64_t to) {
        bool changed = false;
        for (uint64_t& value : table_)
            if (value == from) {
                value = to;
                changed = true;
            }
        if (changed) rebuildLookup();
    }

    // Room for `clauses` weights at the current width: address space until
    // used.
    void reserve(size_t clauses) { indices_.reserve((clauses << shift_) + kPadding); }
    void release() { *this = ClauseWeights(); }

    size_t distinctCount() const { return table_.size(); }
    size_t indexBytes() const { return size_t{1} << shift_; }

private:
    // Packing holds the indices in compressed form and writes them back.
    friend class PackedClauses;

    static constexpr size_t kPadding = 3;

    // The table position of `weight`, added to the table (and the indices
    // widened) when it is new.
    uint32_t positionOf(uint64_t weight) {
        if (lastPosition_ < table_.size() && table_[lastPosition_] == weight) return lastPosition_;
        if (!lookup_.empty()) {
            for (size_t slot = slotOf(weight);; slot = (slot + 1) & (lookup_.size() - 1)) {
                const uint32_t entry = lookup_[slot];
                if (entry == 0) break;
                if (table_[entry - 1] == weight) return lastPosition_ = entry - 1;
            }
        }
        const auto position = static_cast<uint32_t>(table_.size());
        table_.push_back(weight);
        if (table_.size() > (size_t{1} << (8u << shift_)) && shift_ < 2) widen();
        if (2 * table_.size() > lookup_.size()) rebuildLookup();
        else insertLookup(position);
        return lastPosition_ = position;
    }

    void store(size_t k, uint32_t position) {
        uint8_t* const at = indices_.data() + (k << shift_);
        if (shift_ == 0) *at = static_cast<uint8_t>(position);
        else if (shift_ == 1) {
            const auto narrow = static_cast<uint16_t>(position);
            std::memcpy(at, &narrow, sizeof narrow);
        } else {
            std::memcpy(at, &position, sizeof position);
        }
    }

    // Every index at twice its width; the capacity follows, so that reserved
    // room stays reserved. In place, from the last index down: index k moves
    // from byte k << shift to byte k << (shift + 1), and every index written
    // before it (those above k) lies beyond the bytes of index k, so each is
    // read before anything overwrites it.
    void widen() {
        const size_t reservedClauses = indices_.capacity() > kPadding ? (indices_.capacity() - kPadding) >> shift_ : 0;
        const uint32_t narrowShift = shift_;
        const uint32_t mask = WeightView::maskFor(narrowShift);
        ++shift_;
        indices_.reserve((std::max(reservedClauses, count_) << shift_) + kPadding);
        indices_.resize((count_ << shift_) + kPadding, 0);
        for (size_t k = count_; k-- > 0;) {
            uint32_t word;
            std::memcpy(&word, indices_.data() + (k << narrowShift), sizeof word);
            store(k, word & mask);
        }
    }

    size_t slotOf(uint64_t weight) const {
        return static_cast<size_t>((weight * 0x9E3779B97F4A7C15ull) >> 32) & (lookup_.size() - 1);
    }
    void insertLookup(uint32_t position) {
        size_t slot = slotOf(table_[position]);
        while (lookup_[slot] != 0) slot = (slot + 1) & (lookup_.size() - 1);
        lookup_[slot] = position + 1;
    }
    // The lookup at a load of at most one half; a value the table holds
    // twice (after replaceAll) is found at its first position.
    void rebuildLookup() {
        size_t slots = 16;
        while (slots < 2 * table_.size()) slots *= 2;
        lookup_.assign(slots, 0);
        for (uint32_t position = 0; position < table_.size(); ++position) {
            size_t slot = slotOf(table_[position]);
            bool present = false;
            for (; lookup_[slot] != 0; slot = (slot + 1) & (slots - 1))
                if (table_[lookup_[slot] - 1] == table_[position]) present = true;
            if (!present) lookup_[slot] = position + 1;
        }
    }

    std::vector<uint64_t> table_;    // the distinct weights, in order of first appearance
    // count_ indices of 1 << shift_ bytes each, then kPadding bytes; empty
    // without weights.
    std::vector<uint8_t> indices_;
    // Open addressing over the table: slot holds position + 1, 0 when free;
    // a power of two in size.
    std::vector<uint32_t> lookup_;
    size_t count_ = 0;
    uint32_t shift_ = 0;          // index width 1 << shift_ bytes
    uint32_t lastPosition_ = 0;   // the position found last: runs of one weight skip the lookup
};
