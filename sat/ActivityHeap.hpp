#pragma once
// ActivityHeap: the decision heap, a binary max-heap of variables ordered
// by their activity (VSIDS), with the position of every variable so that a
// bumped variable can be moved up in place.
//
// Ties are resolved deterministically: a variable moves up only while its
// activity is strictly greater than its parent's, and down only while it is
// strictly smaller than the chosen child, the right child being chosen only
// when strictly greater than the left one.

#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"

#include <cassert>
#include <cstdint>

namespace Glucose {

class ActivityHeap {
public:
    explicit ActivityHeap(const SolverVector<double>* keys = nullptr) : activity(keys) {}

    int32_t size() const { return heap.size(); }
    bool empty() const { return heap.empty(); }
    bool contains(Variable v) const { return v < positions.size() && positions[v] >= 0; }
    Variable operator[](int32_t position) const { return heap[position]; }

    void insert(Variable v) {
        positions.growTo(v + 1, -1);
        assert(!contains(v));
        positions[v] = heap.size();
        heap.push(v);
        moveUp(heap.size() - 1);
    }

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

    // After the activity of v has grown.
    void increase(Variable v) {
        assert(contains(v));
        moveUp(positions[v]);
    }

    // Replaces the contents by `variables`, in list order, then restores the
    // heap order bottom-up.
    void build(const SolverVector<Variable>& variables) {
        for (Variable v : heap) positions[v] = -1;
        heap.clear();
        for (Variable v : variables) {
            positions.growTo(v + 1, -1);
            positions[v] = heap.size();
            heap.push(v);
        }
        for (int32_t i = heap.size() / 2 - 1; i >= 0; --i) moveDown(i);
    }

    void clear() {
        for (Variable v : heap) positions[v] = -1;
        heap.clear();
    }

    SolverVector<Variable> heap;        // the variables in heap order
    SolverVector<int32_t> positions;    // per variable: index in heap or -1
    const SolverVector<double>* activity;

private:
    double key(Variable v) const { return (*activity)[v]; }

    void moveUp(int32_t i) {
        const Variable v = heap[i];
        const double k = key(v);
        while (i > 0) {
            const int32_t parent = (i - 1) >> 1;
            if (!(k > key(heap[parent]))) break;
            heap[i] = heap[parent];
            positions[heap[i]] = i;
            i = parent;
        }
        heap[i] = v;
        positions[v] = i;
    }

    void moveDown(int32_t i) {
        const Variable v = heap[i];
        const double k = key(v);
        const int32_t n = heap.size();
        while (2 * i + 1 < n) {
            const int32_t left = 2 * i + 1;
            const int32_t right = left + 1;
            const int32_t child = (right < n && key(heap[right]) > key(heap[left])) ? right : left;
            if (!(k < key(heap[child]))) break;
            heap[i] = heap[child];
            positions[heap[i]] = i;
            i = child;
        }
        heap[i] = v;
        positions[v] = i;
    }
};

}  // namespace Glucose
