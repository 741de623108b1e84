#pragma once
// The occurrence lists of an instance in flat memory: the list of variable v
// is entries[starts[v] .. starts[v + 1]), in clause order.
//
// One array of entries and one of offsets cost 4 bytes per entry and 4 per
// variable, where a vector per variable would add a heap block and a 24-byte
// header to each. The lists are built in one go: startFill sizes every list
// from its final count, add then puts the entries in, and finishFill checks
// that every list got exactly its count. Lists of new variables can be
// appended at the end; insert adds an entry anywhere at the cost of moving
// every entry after it, for building small instances clause by clause.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "instance/ClauseList.hpp"

class OccurrenceTable {
public:
    size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::span<const OccurrenceEntry> operator[](size_t v) const {
        return {entries_.data() + starts_[v], starts_[v + 1] - starts_[v]};
    }
    size_t entryTotal() const { return entries_.size(); }
    // Every entry, list after list, and where each list starts (one offset
    // more than lists); both empty without lists.
    std::span<const OccurrenceEntry> entries() const { return entries_; }
    std::span<const uint32_t> starts() const { return starts_; }

    // Room for `lists` lists of `entries` entries in all: address space
    // only until used.
    void reserve(size_t lists, size_t entries) {
        starts_.reserve(lists + 1);
        entries_.reserve(entries);
    }

    // Replaces every list by `counts.size()` empty lists, list v with room
    // for exactly counts[v] entries.
    void startFill(std::span<const uint32_t> counts) {
        starts_.clear();
        starts_.reserve(counts.size() + 1);
        starts_.push_back(0);
        uint64_t total = 0;
        for (const uint32_t count : counts) {
            total += count;
            if (total > UINT32_MAX) throw std::length_error("more than 2^32 - 1 occurrences");
            starts_.push_back(static_cast<uint32_t>(total));
        }
        entries_.assign(total, 0);
        fill_.assign(starts_.begin(), starts_.end() - 1);
    }
    // Appends `entry` to the list of v, which must still have room.
    void add(uint32_t v, OccurrenceEntry entry) {
        assert(fill_[v] < starts_[v + 1]);
        entries_[fill_[v]++] = entry;
    }
    // Where add(v, ...) writes next, for prefetching.
    const void* nextSlotAddress(uint32_t v) const { return entries_.data() + fill_[v]; }
    const void* fillAddress(uint32_t v) const { return fill_.data() + v; }
    void finishFill() {
        for (size_t v = 0; v < fill_.size(); ++v) assert(fill_[v] == starts_[v + 1]);
        fill_ = {};
    }

    // A new last list holding `list`.
    void appendList(std::span<const OccurrenceEntry> list) {
        if (starts_.empty()) starts_.push_back(0);
        entries_.insert(entries_.end(), list.begin(), list.end());
        if (entries_.size() > UINT32_MAX) throw std::length_error("more than 2^32 - 1 occurrences");
        starts_.push_back(static_cast<uint32_t>(entries_.size()));
    }
    // Appends `entry` to the list of v, moving the entries of the later
    // lists: linear in the table, for small instances only.
    void insert(uint32_t v, OccurrenceEntry entry) {
        entries_.insert(entries_.begin() + starts_[v + 1], entry);
        for (size_t w = v + 1; w < starts_.size(); ++w) ++starts_[w];
    }

    // The list of v in reverse order.
    void reverseList(size_t v) {
        std::reverse(entries_.begin() + starts_[v], entries_.begin() + starts_[v + 1]);
    }

    void release() {
        entries_ = {};
        starts_ = {};
        fill_ = {};
    }

private:
    std::vector<OccurrenceEntry> entries_;
    std::vector<uint32_t> starts_;  // lists + 1 offsets; empty without lists
    std::vector<uint32_t> fill_;    // while filling: the next free slot of every list
};
