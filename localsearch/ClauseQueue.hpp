#pragma once
// First-in first-out list of clause indices (the queue of unsatisfied
// clauses that wait for an improvement step). A vector with a read position:
// pushing appends, taking advances the position, and the consumed prefix is
// dropped once it is at least half of the storage, so the storage stays
// within twice the largest number of waiting clauses and nothing is
// allocated in steady state.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

class ClauseQueue {
public:
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }

    void push(uint32_t clause) { items_.push_back(clause); }
    // Room for `count` entries at once (see IndexSet::resetUniverse): the
    // storage then grows by copies only past it.
    void reserve(size_t count) { items_.reserve(count); }

    uint32_t pop() {
        assert(!empty());
        const uint32_t clause = items_[head_++];
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        } else if (head_ >= 1024 && head_ * 2 >= items_.size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        return clause;
    }

    // The waiting clauses, oldest first.
    std::vector<uint32_t> contents() const {
        return std::vector<uint32_t>(items_.begin() + static_cast<std::ptrdiff_t>(head_), items_.end());
    }

private:
    std::vector<uint32_t> items_;
    size_t head_ = 0;
};
