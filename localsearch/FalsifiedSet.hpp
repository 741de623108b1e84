#pragma once
// The falsified clauses of one kind (hard or soft) of the weighting search:
// a dense array of clause indices whose places are kept in a per-clause word
// the caller owns. insert appends, erase moves the last member into the gap,
// both O(1); a uniform random member is one array read. Members keep exactly
// the order a SwapSet would give them under the same operations.
//
// A falsified clause has no true literal, so its exclusive or of true
// variables is 0 and says nothing: that word holds the clause's place here
// instead, which spares an array of 4 bytes per clause. The caller writes
// the word again (the true variable) when the clause leaves the set.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

class FalsifiedSet {
public:
    // Empties the set, with room for `count` members: no insert ever
    // allocates.
    void reset(size_t count) {
        items_.clear();
        items_.reserve(count);
    }

    // Appends clause c and writes its place to places[c].
    void insert(uint32_t c, uint32_t* places) {
        assert(items_.size() < items_.capacity());
        places[c] = static_cast<uint32_t>(items_.size());
        items_.push_back(c);
    }
    // Removes clause c, whose place is places[c]; the member moved into its
    // place gets that place. places[c] is left for the caller to overwrite.
    void erase(uint32_t c, uint32_t* places) {
        const uint32_t at = places[c];
        assert(at < items_.size() && items_[at] == c);
        const uint32_t last = items_.back();
        items_[at] = last;
        places[last] = at;
        items_.pop_back();
    }
    // True when c is a member whose place is `place`.
    bool holdsAt(uint32_t c, uint32_t place) const { return place < items_.size() && items_[place] == c; }

    // Forgets every member (their words are the caller's to rewrite).
    void clear() { items_.clear(); }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    uint32_t operator[](size_t i) const { return items_[i]; }
    const std::vector<uint32_t>& items() const { return items_; }

private:
    std::vector<uint32_t> items_;
};
