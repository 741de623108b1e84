#pragma once
// IndexedHeap: a binary heap of variables with the position of every
// variable, so that a variable whose key changed can be moved in place. The
// ordering is a policy: `Order::key(v)` gives the key of variable v and
// `Order::before(a, b)` says that key a belongs strictly above key b. The
// decision heap (largest activity first) and the elimination heap (smallest
// occurrence product first) are the two orderings of the solver.
//
// Ties are resolved deterministically: an element moves up only while its
// key is strictly before its parent's, and down towards the child whose key
// comes first (the right child only when strictly before the left one)
// while that child's key is strictly before its own.

#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"

#include <cassert>
#include <cstdint>

namespace Glucose {

template <class Order>
class IndexedHeap : public Order {
public:
    using Order::Order;

    int32_t size() const { return heap.size(); }
    bool empty() const { return heap.empty(); }
    bool contains(Variable v) const { return v < positions.size() && positions[v] >= 0; }
    Variable operator[](int32_t position) const { return heap[position]; }

    // Room for `count` variables.
    void reserveVariables(int32_t count) {
        positions.reserve(count);
        heap.reserve(count);
    }

    void insert(Variable v) {
        positions.growTo(v + 1, -1);
        assert(!contains(v));
        positions[v] = heap.size();
        heap.push(v);
        moveUp(heap.size() - 1);
    }

    // Takes out the variable at the top.
    Variable removeTop() {
        const Variable top = heap[0];
        const Variable last = heap.back();
        heap.pop();
        positions[top] = -1;
        if (!heap.empty()) {
            heap[0] = last;
            positions[last] = 0;
            moveDown(0);
        }
        return top;
    }

    // After the key of v (in the heap) moved towards the top / away from it.
    void movedTowardsTop(Variable v) {
        assert(contains(v));
        moveUp(positions[v]);
    }
    void movedAwayFromTop(Variable v) {
        assert(contains(v));
        moveDown(positions[v]);
    }
    // After the key of v (in the heap) changed either way.
    void update(Variable v) {
        assert(contains(v));
        moveUp(positions[v]);
        moveDown(positions[v]);
    }

    // Replaces the contents by the variables below `count` that `keep`
    // accepts, in increasing order, then restores the heap order bottom-up.
    template <class Keep>
    void build(int32_t count, Keep keep) {
        clear();
        for (Variable v = 0; v < count; ++v) {
            if (!keep(v)) continue;
            positions.growTo(v + 1, -1);
            positions[v] = heap.size();
            heap.push(v);
        }
        for (int32_t i = heap.size() / 2 - 1; i >= 0; --i) moveDown(i);
    }

    void clear(bool releaseMemory = false) {
        for (Variable v : heap) positions[v] = -1;
        heap.clear(releaseMemory);
        if (releaseMemory) positions.clear(true);
    }

    SolverVector<Variable> heap;      // the variables in heap order
    SolverVector<int32_t> positions;  // per variable: index in heap or -1

private:
    void moveUp(int32_t i) {
        const Variable v = heap[i];
        const auto k = this->key(v);
        while (i > 0) {
            const int32_t parent = (i - 1) >> 1;
            if (!Order::before(k, this->key(heap[parent]))) break;
            heap[i] = heap[parent];
            positions[heap[i]] = i;
            i = parent;
        }
        heap[i] = v;
        positions[v] = i;
    }

    void moveDown(int32_t i) {
        const Variable v = heap[i];
        const auto k = this->key(v);
        const int32_t n = heap.size();
        while (2 * i + 1 < n) {
            const int32_t left = 2 * i + 1;
            const int32_t right = left + 1;
            const int32_t child =
                (right < n && Order::before(this->key(heap[right]), this->key(heap[left]))) ? right : left;
            if (!Order::before(this->key(heap[child]), k)) break;
            heap[i] = heap[child];
            positions[heap[i]] = i;
            i = child;
        }
        heap[i] = v;
        positions[v] = i;
    }
};

}  // namespace Glucose
