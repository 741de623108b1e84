#pragma once
// Set of 32-bit indices of one range [base, base + count) kept as a dense
// array with a position index: insert appends, erase moves the last member
// into the gap. Both are O(1), and a uniform random member is one array
// read. The order of the members depends only on the order of the
// operations, so a seeded search stays deterministic.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

class SwapSet {
public:
    static constexpr uint32_t kAbsent = 0xFFFFFFFFu;

    // Empties the set and allows the indices base .. base + count - 1. The
    // array reserves room for every index, so no insert ever allocates.
    void resetUniverse(uint32_t base, uint32_t count) {
        base_ = base;
        items_.clear();
        items_.reserve(count);
        position_.assign(count, kAbsent);
    }

    bool contains(uint32_t index) const { return position_[index - base_] != kAbsent; }

    void insert(uint32_t index) {
        assert(index - base_ < position_.size() && !contains(index));
        position_[index - base_] = static_cast<uint32_t>(items_.size());
        items_.push_back(index);
    }

    void erase(uint32_t index) {
        assert(contains(index));
        const uint32_t at = position_[index - base_];
        const uint32_t last = items_.back();
        items_[at] = last;
        position_[last - base_] = at;
        items_.pop_back();
        position_[index - base_] = kAbsent;
    }

    void clear() {
        for (const uint32_t index : items_) position_[index - base_] = kAbsent;
        items_.clear();
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    uint32_t operator[](size_t i) const { return items_[i]; }
    const std::vector<uint32_t>& items() const { return items_; }

private:
    uint32_t base_ = 0;
    std::vector<uint32_t> items_;     // the members
    std::vector<uint32_t> position_;  // per index of the range: its place in items_, or kAbsent
};
