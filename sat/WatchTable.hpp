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

#include "sat/ClauseArena.hpp"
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
    explicit WatchTable(const ClauseArena* owner = nullptr) : arena(owner) {}

    // Lists for literals 2v and 2v+1 of a new variable.
    void addVariable() {
        lists.push(SolverVector<WatchEntry>());
        lists.push(SolverVector<WatchEntry>());
        dirtyFlags.push(0);
        dirtyFlags.push(0);
    }

    // Room for the lists of `count` variables.
    void reserveVariables(int32_t count) {
        lists.reserve(2 * count);
        dirtyFlags.reserve(2 * count);
    }

    SolverVector<WatchEntry>& operator[](Literal p) { return lists[p]; }
    const SolverVector<WatchEntry>& operator[](Literal p) const { return lists[p]; }
    int32_t literalCount() const { return lists.size(); }

    void markDirty(Literal p) {
        if (dirtyFlags[p] == 0) {
            dirtyFlags[p] = 1;
            dirtyLiterals.push(p);
        }
    }

    // Drops the entries of deleted clauses from every dirty list.
    void cleanAll() {
        for (Literal p : dirtyLiterals) {
            if (dirtyFlags[p] != 0) cleanList(p);
        }
        dirtyLiterals.clear();
    }

    // Cleans one list now and clears its dirty flag.
    void cleanList(Literal p) {
        SolverVector<WatchEntry>& list = lists[p];
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size(); ++i) {
            if (arena->clause(list[i].clause).mark() != 1) list[kept++] = list[i];
        }
        list.truncate(kept);
        dirtyFlags[p] = 0;
    }

    // Removes the entry of clause c from the list of p at once, shifting the
    // following entries down.
    void removeStrict(Literal p, ClauseRef c) {
        SolverVector<WatchEntry>& list = lists[p];
        int32_t i = 0;
        while (i < list.size() && list[i].clause != c) ++i;
        assert(i < list.size());
        for (; i + 1 < list.size(); ++i) list[i] = list[i + 1];
        list.pop();
    }

    SolverVector<SolverVector<WatchEntry>> lists;
    SolverVector<uint8_t> dirtyFlags;
    SolverVector<Literal> dirtyLiterals;
    const ClauseArena* arena;
};

}  // namespace Glucose
