#pragma once
// Occurrence lists of the preprocessing solver: for every variable, the
// problem clauses that contain it (in either sign).
//
// Removal is lazy, as in the watch tables: removing a clause only marks the
// lists of its variables dirty; a dirty list drops its references to deleted
// clauses (mark 1) the next time it is cleaned, keeping the order of the
// others. Clauses with mark 2 (queued for subsumption) stay in the lists.
//
// The lists share one flat array (FlatLists.hpp): a push may move the other
// lists, so views are fetched again after inserting a clause.

#include "sat/ClauseArena.hpp"
#include "sat/FlatLists.hpp"
#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"

#include <cassert>
#include <cstdint>

namespace Glucose {

class OccurrenceLists {
public:
    using List = FlatLists<ClauseRef>::Span;
    using ConstList = FlatLists<ClauseRef>::ConstSpan;

    explicit OccurrenceLists(const ClauseArena* owner = nullptr) : arena(owner) {}

    void addVariable() {
        lists.addList();
        dirtyFlags.push(0);
    }
    void reserveVariables(int32_t count) {
        lists.reserveLists(count);
        dirtyFlags.reserve(count);
    }
    int32_t variableCount() const { return lists.listCount(); }

    // The list of v, valid until the next push.
    List operator[](Variable v) { return lists[v]; }
    ConstList operator[](Variable v) const { return lists[v]; }
    int32_t size(Variable v) const { return static_cast<int32_t>(lists.size(v)); }
    void push(Variable v, ClauseRef c) { lists.push(v, c); }
    void truncate(Variable v, int32_t count) { lists.truncate(v, static_cast<uint32_t>(count)); }

    // The list of v with the references to deleted clauses dropped.
    List cleaned(Variable v) {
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
        lists.filter(v, [this](ClauseRef c) { return arena->clause(c).mark() != 1; });
        dirtyFlags[v] = 0;
    }

    // Removes the reference to c from the list of v at once (order kept).
    void removeStrict(Variable v, ClauseRef c) {
        lists.removeFirst(v, [c](ClauseRef d) { return d == c; });
    }

    // Frees the memory of v's list (v was eliminated).
    void release(Variable v) {
        lists.release(v);
        dirtyFlags[v] = 0;
    }

    // Drops every list (preprocessing is over).
    void releaseAll() {
        lists.releaseAll();
        dirtyFlags.clear(true);
        dirtyVariables.clear(true);
    }

    FlatLists<ClauseRef> lists;
    SolverVector<uint8_t> dirtyFlags;
    SolverVector<Variable> dirtyVariables;
    const ClauseArena* arena;
};

}  // namespace Glucose
