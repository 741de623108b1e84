#pragma once
// Occurrence lists of the preprocessing solver: for every variable, the
// problem clauses that contain it (in either sign).
//
// Removal is lazy, as in the watch tables: removing a clause only marks the
// lists of its variables dirty; a dirty list drops its references to deleted
// clauses (mark 1) the next time it is cleaned, keeping the order of the
// others. Clauses with mark 2 (queued for subsumption) stay in the lists.

#include "sat/ClauseArena.hpp"
#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"

#include <cassert>
#include <cstdint>

namespace Glucose {

class OccurrenceLists {
public:
    explicit OccurrenceLists(const ClauseArena* owner = nullptr) : arena(owner) {}

    void addVariable() {
        lists.push(SolverVector<ClauseRef>());
        dirtyFlags.push(0);
    }
    void reserveVariables(int32_t count) {
        lists.reserve(count);
        dirtyFlags.reserve(count);
    }
    int32_t variableCount() const { return lists.size(); }

    SolverVector<ClauseRef>& operator[](Variable v) { return lists[v]; }
    const SolverVector<ClauseRef>& operator[](Variable v) const { return lists[v]; }

    // The list of v with the references to deleted clauses dropped.
    SolverVector<ClauseRef>& cleaned(Variable v) {
        if (dirtyFlags[v] != 0) cleanList(v);
        return lists[v];
    }

    void markDirty(Variable v) {
        if (dirtyFlags[v] == 0) {
            dirtyFlags[v] = 1;
            dirtyVariables.push(v);
        }
    }

    void cleanAll() {
        for (Variable v : dirtyVariables) {
            if (dirtyFlags[v] != 0) cleanList(v);
        }
        dirtyVariables.clear();
    }

    void cleanList(Variable v) {
        SolverVector<ClauseRef>& list = lists[v];
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size(); ++i) {
            if (arena->clause(list[i]).mark() != 1) list[kept++] = list[i];
        }
        list.truncate(kept);
        dirtyFlags[v] = 0;
    }

    // Removes the reference to c from the list of v at once (order kept).
    void removeStrict(Variable v, ClauseRef c) {
        SolverVector<ClauseRef>& list = lists[v];
        int32_t i = 0;
        while (i < list.size() && list[i] != c) ++i;
        assert(i < list.size());
        for (; i + 1 < list.size(); ++i) list[i] = list[i + 1];
        list.pop();
    }

    // Frees the memory of v's list (v was eliminated).
    void release(Variable v) {
        lists[v].clear(true);
        dirtyFlags[v] = 0;
    }

    // Drops every list (preprocessing is over).
    void releaseAll() {
        lists.clear(true);
        dirtyFlags.clear(true);
        dirtyVariables.clear(true);
    }

    SolverVector<SolverVector<ClauseRef>> lists;
    SolverVector<uint8_t> dirtyFlags;
    SolverVector<Variable> dirtyVariables;
    const ClauseArena* arena;
};

}  // namespace Glucose
