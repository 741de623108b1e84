#pragma once
// ClauseQueue: the ring buffer of clauses waiting to be used for backward
// subsumption. It starts with one slot; when an insertion fills it, the
// storage grows to (3 * slots + 1) / 2 and the elements are laid out again
// from slot 0 in queue order. A caller that knows how many clauses will
// wait can reserve the slots up front: grown step by step the buffer ends
// up to half as large again as needed, and every slot of it is written.

#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"

#include <cassert>
#include <cstdint>

namespace Glucose {

class ClauseQueue {
public:
    ClauseQueue() { storage.growTo(1); }

    int32_t size() const { return end >= first ? end - first : end - first + storage.size(); }
    bool empty() const { return first == end; }

    // The i-th clause from the front.
    ClauseRef& operator[](int32_t i) {
        assert(i >= 0 && i < size());
        int32_t slot = first + i;
        if (slot >= storage.size()) slot -= storage.size();
        return storage[slot];
    }

    void push(ClauseRef c) {
        storage[end] = c;
        if (++end == storage.size()) end = 0;
        if (end == first) grow();
    }

    ClauseRef pop() {
        assert(!empty());
        const ClauseRef c = storage[first];
        if (++first == storage.size()) first = 0;
        return c;
    }

    void clear(bool releaseMemory = false) {
        first = end = 0;
        if (releaseMemory) {
            storage.clear(true);
            storage.growTo(1);
        }
    }

    // Room for `count` clauses without growing; the queue order stays.
    void reserve(int32_t count) {
        if (count >= storage.size()) relayout(count + 1);
    }

    // Keeps only the clauses for which keep(c) holds, in queue order.
    template <typename Keep>
    void filter(Keep keep) {
        const int32_t n = size();
        for (int32_t i = 0; i < n; ++i) {
            const ClauseRef c = (*this)[i];
            if (keep(c)) scratch.push(c);
        }
        first = end = 0;
        for (ClauseRef c : scratch) push(c);
        scratch.clear();
    }

    SolverVector<ClauseRef> storage;
    int32_t first = 0;
    int32_t end = 0;

private:
    // The buffer is full: first == end and every slot holds a clause.
    void grow() {
        const int32_t oldSlots = storage.size();
        end = first + oldSlots;  // all slots, counted from first
        relayout((3 * oldSlots + 1) / 2);
    }

    // Lays the queue out again from slot 0 in `slots` slots (more than it
    // holds).
    void relayout(int32_t slots) {
        const int32_t count = size();
        const int32_t oldSlots = storage.size();
        SolverVector<ClauseRef> grown;
        grown.growTo(slots);
        for (int32_t i = 0; i < count; ++i) {
            int32_t slot = first + i;
            if (slot >= oldSlots) slot -= oldSlots;
            grown[i] = storage[slot];
        }
        storage = std::move(grown);
        first = 0;
        end = count;
    }

    SolverVector<ClauseRef> scratch;
};

}  // namespace Glucose
