#pragma once
// Watch lists, one table per clause kind (binary and long clauses).
//
// The list of literal p holds the clauses to visit when p becomes true,
// that is the clauses watching the negation of p. Each entry carries a
// blocking literal, some other literal of the clause: when it is true the
// clause is satisfied and propagation skips it without touching clause
// memory.
//
// Removal is lazy: detaching a clause only marks the two affected lists
// dirty (constant time); cleanAll() later drops the entries of deleted
// clauses (mark 1) from every dirty list, keeping the order of the rest.
//
// All lists of a table share one flat entry array (FlatLists.hpp): a push
// may move other lists, so views and pointers are fetched again after it.

#include "sat/ClauseArena.hpp"
#include "sat/DirtyLists.hpp"
#include "sat/FlatLists.hpp"
#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"

#include <cstdint>

namespace Glucose {

struct WatchEntry {
    ClauseRef clause;
    Literal blocker;
};

class WatchTable {
public:
    using List = FlatLists<WatchEntry>::Span;
    using ConstList = FlatLists<WatchEntry>::ConstSpan;

    explicit WatchTable(const ClauseArena* owner = nullptr) : arena(owner) {}

    // Lists for literals 2v and 2v+1 of a new variable.
    void addVariable() {
        lists.addList();
        lists.addList();
        dirty.addList();
        dirty.addList();
    }

    // Room for the lists of `count` variables.
    void reserveVariables(int32_t count) {
        lists.reserveLists(2 * count);
        dirty.reserveLists(2 * count);
    }

    // The list of p, valid until the next push into this table.
    List operator[](Literal p) { return lists[p]; }
    ConstList operator[](Literal p) const { return lists[p]; }
    int32_t literalCount() const { return lists.listCount(); }

    // Appends to the list of p; true when other lists of the table moved.
    bool push(Literal p, WatchEntry w) { return lists.push(p, w); }
    WatchEntry* data(Literal p) { return lists.data(p); }
    uint32_t size(Literal p) const { return lists.size(p); }
    void truncate(Literal p, uint32_t count) { lists.truncate(p, count); }
    void shrinkBy(Literal p, uint32_t count) { lists.shrinkBy(p, count); }
    // Gives the (empty) list's memory back.
    void release(Literal p) { lists.release(p); }

    void markDirty(Literal p) { dirty.mark(p); }

    // Drops the entries of deleted clauses from every dirty list.
    void cleanAll() {
        dirty.cleanAll([this](Literal p) { dropDeleted(p); });
    }

    // Cleans one list now and clears its dirty flag.
    void cleanList(Literal p) {
        dropDeleted(p);
        dirty.unmark(p);
    }

    // Removes the entry of clause c from the list of p at once, shifting the
    // following entries down.
    void removeStrict(Literal p, ClauseRef c) {
        lists.removeFirst(p, [c](const WatchEntry& w) { return w.clause == c; });
    }

    FlatLists<WatchEntry> lists;
    DirtyLists dirty;
    const ClauseArena* arena;

private:
    void dropDeleted(Literal p) {
        lists.filter(p, [this](const WatchEntry& w) { return arena->clause(w.clause).mark() != 1; });
    }
};

}  // namespace Glucose
