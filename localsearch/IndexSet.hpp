#pragma once
// Set of 32-bit indices below a fixed universe size, iterated in insertion
// order (a sparse set: a dense list of members plus a membership bitmap).
//
// The local search needs sets whose iteration order decides which variable
// is flipped back first, which clause a random walk continues from and the
// order of the rebuilt sample of unsatisfied clauses. Insertion order is a
// fixed, deterministic order that depends only on the run itself, so the
// same seed always gives the same search. Insert, lookup and erase-all cost
// O(1) per member; clearing touches only the members, never the universe.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "instance/BitVector.hpp"

class IndexSet {
public:
    // Empties the set and allows indices below `universe`. The member list
    // gets room for the whole universe at once: it never holds more, the
    // room costs memory only where members are written (untouched pages
    // stay unmapped), and growing by copies instead would leave the
    // abandoned smaller copies behind in the heap, which on large instances
    // is tens of megabytes per set.
    void resetUniverse(size_t universe) {
        member_.assign(universe, false);
        items_.clear();
        items_.reserve(universe);
    }

    bool contains(uint32_t index) const { return member_[index]; }

    void insert(uint32_t index) {
        assert(index < member_.size());
        if (member_[index]) return;
        member_.set(index, true);
        items_.push_back(index);
    }

    void clear() {
        for (const uint32_t index : items_) member_.set(index, false);
        items_.clear();
    }
    // Empties the set and calls alsoEach(index) for every member on the way,
    // for callers that reset per-member data too (one pass instead of two).
    template <typename AlsoEach>
    void clear(AlsoEach&& alsoEach) {
        for (const uint32_t index : items_) {
            member_.set(index, false);
            alsoEach(index);
        }
        items_.clear();
    }

    // Keeps the members for which keep(index) is true, in their order.
    template <typename Keep>
    void retainIf(Keep&& keep) {
        size_t kept = 0;
        for (const uint32_t index : items_) {
            if (keep(index)) items_[kept++] = index;
            else member_.set(index, false);
        }
        items_.resize(kept);
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<uint32_t>& items() const { return items_; }
    std::vector<uint32_t>::const_iterator begin() const { return items_.begin(); }
    std::vector<uint32_t>::const_iterator end() const { return items_.end(); }

private:
    std::vector<uint32_t> items_;  // members in insertion order
    BitVector member_;             // bit per index of the universe
};
