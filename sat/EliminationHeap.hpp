#pragma once
// EliminationHeap: the candidates for variable elimination, a binary
// min-heap keyed by the product of a variable's positive and negative
// occurrence counts (as a 64-bit product). The product estimates the number
// of resolvents, so the cheapest eliminations are tried first.
//
// Ties are resolved deterministically: an element moves up only while its
// key is strictly smaller than its parent's, and down towards the child
// with the smaller key (the right child only when strictly smaller than the
// left one) while that child's key is strictly smaller.

#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"

#include <cassert>
#include <cstdint>

namespace Glucose {

class EliminationHeap {
public:
    // `counts` is indexed by literal.
    explicit EliminationHeap(const SolverVector<int32_t>* counts = nullptr) : occurrenceCounts(counts) {}

    int32_t size() const { return heap.size(); }
    bool empty() const { return heap.empty(); }
    bool contains(Variable v) const { return v < positions.size() && positions[v] >= 0; }
    Variable operator[](int32_t position) const { return heap[position]; }

    int64_t key(Variable v) const {
        return static_cast<int64_t>((*occurrenceCounts)[2 * v]) *
               static_cast<int64_t>((*occurrenceCounts)[2 * v + 1]);
    }

    void insert(Variable v) {
        positions.growTo(v + 1, -1);
        assert(!contains(v));
        positions[v] = heap.size();
        heap.push(v);
        moveUp(heap.size() - 1);
    }

    Variable removeMin() {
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

    // Restores the order after the key of v (in the heap) changed.
    void update(Variable v) {
        assert(contains(v));
        moveUp(positions[v]);
        moveDown(positions[v]);
    }
    // After the key of v (in the heap) grew.
    void increased(Variable v) {
        assert(contains(v));
        moveDown(positions[v]);
    }

    void clear(bool releaseMemory = false) {
        for (Variable v : heap) positions[v] = -1;
        heap.clear(releaseMemory);
        if (releaseMemory) positions.clear(true);
    }

    SolverVector<Variable> heap;
    SolverVector<int32_t> positions;  // per variable, -1 when not in the heap
    const SolverVector<int32_t>* occurrenceCounts;

private:
    void moveUp(int32_t i) {
        const Variable v = heap[i];
        const int64_t k = key(v);
        while (i > 0) {
            const int32_t parent = (i - 1) >> 1;
            if (!(k < key(heap[parent]))) break;
            heap[i] = heap[parent];
            positions[heap[i]] = i;
            i = parent;
        }
        heap[i] = v;
        positions[v] = i;
    }

    void moveDown(int32_t i) {
        const Variable v = heap[i];
        const int64_t k = key(v);
        const int32_t n = heap.size();
        for (;;) {
            const int32_t left = 2 * i + 1;
            if (left >= n) break;
            const int32_t right = left + 1;
            const int32_t child = (right < n && key(heap[right]) < key(heap[left])) ? right : left;
            if (!(key(heap[child]) < k)) break;
            heap[i] = heap[child];
            positions[heap[i]] = i;
            i = child;
        }
        heap[i] = v;
        positions[v] = i;
    }
};

}  // namespace Glucose
