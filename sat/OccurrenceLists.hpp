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
#include "sat/DirtyLists.hpp"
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
        dirty.addList();
    }
    void reserveVariables(int32_t count) {
        lists.reserveLists(count);
        dirty.reserveLists(count);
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
        if (dirty.contains(v)) cleanList(v);
        return lists[v];
    }

    void markDirty(Variable v) { dirty.mark(v); }

    void cleanAll() {
        dirty.cleanAll([this](Variable v) { dropDeleted(v); });
    }

    void cleanList(Variable v) {
        dropDeleted(v);
        dirty.unmark(v);
    }

    // Removes the reference to c from the list of v at once (order kept).
    void removeStrict(Variable v, ClauseRef c) {
        lists.removeFirst(v, [c](ClauseRef d) { return d == c; });
    }

    // Frees the memory of v's list (v was eliminated).
    void release(Variable v) {
        lists.release(v);
        dirty.unmark(v);
    }

    // Drops every list (preprocessing is over).
    void releaseAll() {
        lists.releaseAll();
        dirty.releaseAll();
    }

    FlatLists<ClauseRef> lists;
    DirtyLists dirty;
    const ClauseArena* arena;

private:
    void dropDeleted(Variable v) {
        lists.filter(v, [this](ClauseRef c) { return arena->clause(c).mark() != 1; });
    }
};

}  // namespace Glucose
