#pragma once
// The occurrence lists of an instance in flat memory: the list of variable v
// is entries[starts[v] .. starts[v + 1]), in clause order.
//
// One array of entries and one of offsets cost 4 bytes per entry and 4 per
// variable, where a vector per variable would add a heap block and a 24-byte
// header to each. The lists are built in one go (startCounting to
// finishFill below), each sized once from its final count. Lists of new
// variables can be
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
#include "instance/FreeStorage.hpp"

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

    // Building the lists in one go, without a count or fill position array
    // of its own: startCounting makes `lists` empty lists, count (or
    // setCount) records how many entries each list will get, startFilling
    // gives every list room for exactly that many, add puts the entries in,
    // and finishFill checks that every list got its count. While counting
    // and filling the offsets serve as the counts and then as the fill
    // positions (the list of v fills from its start, so once full its
    // position is the start of the next list), and the lists cannot be read.
    void startCounting(size_t lists) {
        starts_.assign(lists + 1, 0);
        entries_.clear();
    }
    void count(uint32_t v) { ++starts_[v + 1]; }
    void setCount(uint32_t v, uint32_t count) { starts_[v + 1] = count; }
    void startFilling() {
        uint64_t total = 0;
        for (size_t v = 1; v < starts_.size(); ++v) {
            total += starts_[v];
            if (total > UINT32_MAX) throw std::length_error("more than 2^32 - 1 occurrences");
            starts_[v] = static_cast<uint32_t>(total);
        }
        // Now starts_[v] is where list v starts and fills from.
        entries_.assign(total, 0);
#ifndef NDEBUG
        expectedEnds_.assign(starts_.begin() + 1, starts_.end());
#endif
    }
    // The same with the counts given: `counts.size()` lists, list v with
    // room for exactly counts[v] entries.
    void startFill(std::span<const uint32_t> counts) {
        startCounting(counts.size());
        for (size_t v = 0; v < counts.size(); ++v) setCount(static_cast<uint32_t>(v), counts[v]);
        startFilling();
    }
    // Appends `entry` to the list of v, which must still have room.
    void add(uint32_t v, OccurrenceEntry entry) {
        assert(starts_[v] < starts_[v + 1]);
        entries_[starts_[v]++] = entry;
    }
    // Where add(v, ...) writes next, for prefetching.
    const void* nextSlotAddress(uint32_t v) const { return entries_.data() + starts_[v]; }
    const void* fillAddress(uint32_t v) const { return starts_.data() + v; }
    void finishFill() {
        if (starts_.empty()) return;
        const size_t lists = starts_.size() - 1;
#ifndef NDEBUG
        for (size_t v = 0; v < lists; ++v) assert(starts_[v] == expectedEnds_[v]);
        freeStorage(expectedEnds_);
#endif
        // Every fill position is the end of its list: one place on.
        for (size_t v = lists; v-- > 1;) starts_[v] = starts_[v - 1];
        starts_[0] = 0;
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
        freeStorage(entries_);
        freeStorage(starts_);
    }

private:
    std::vector<OccurrenceEntry> entries_;
    std::vector<uint32_t> starts_;  // lists + 1 offsets; empty without lists
    std::vector<uint32_t> expectedEnds_;  // while filling, with assertions on: where each list must end
};
