#pragma once
// DirtyLists: which lists of a watch table or of the occurrence lists may
// still hold references to deleted clauses. Removing a clause only marks the
// lists it was in (constant time); the lists are cleaned later, in the order
// in which they were first marked. One bit per list and the marked indices.

#include "sat/SolverVector.hpp"

#include <cstdint>

namespace Glucose {

class DirtyLists {
public:
    void addList() {
        if ((listCount & 63) == 0) bits.push(0);
        ++listCount;
    }
    void reserveLists(int32_t count) { bits.reserve((count + 63) / 64); }

    bool contains(int32_t list) const { return ((bits[list >> 6] >> (list & 63)) & 1u) != 0; }
    void mark(int32_t list) {
        if (contains(list)) return;
        bits[list >> 6] |= uint64_t{1} << (list & 63);
        marked.push(list);
    }
    // Clears the mark (the list was cleaned or emptied); it may stay among
    // the marked indices, where cleanAll skips it.
    void unmark(int32_t list) { bits[list >> 6] &= ~(uint64_t{1} << (list & 63)); }

    // Calls clean(list) for every list still marked, in marking order, and
    // clears every mark.
    template <typename Clean>
    void cleanAll(Clean clean) {
        for (int32_t list : marked) {
            if (contains(list)) {
                clean(list);
                unmark(list);
            }
        }
        marked.clear();
    }

    void releaseAll() {
        bits.clear(true);
        marked.clear(true);
        listCount = 0;
    }

private:
    SolverVector<uint64_t> bits;
    SolverVector<int32_t> marked;
    int32_t listCount = 0;
};

}  // namespace Glucose
