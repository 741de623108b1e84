#pragma once
// EliminationHeap: the candidates for variable elimination, the smallest
// product of a variable's positive and negative occurrence counts (as a
// 64-bit product) first. The product estimates the number of resolvents, so
// the cheapest eliminations are tried first.

#include "sat/IndexedHeap.hpp"

namespace Glucose {

struct FewestResolventsFirst {
    // `counts` is indexed by literal.
    explicit FewestResolventsFirst(const SolverVector<int32_t>* counts = nullptr) : occurrenceCounts(counts) {}
    int64_t key(Variable v) const {
        return static_cast<int64_t>((*occurrenceCounts)[2 * v]) *
               static_cast<int64_t>((*occurrenceCounts)[2 * v + 1]);
    }
    static bool before(int64_t a, int64_t b) { return a < b; }

    const SolverVector<int32_t>* occurrenceCounts;
};

class EliminationHeap : public IndexedHeap<FewestResolventsFirst> {
public:
    using IndexedHeap::IndexedHeap;

    Variable removeMin() { return removeTop(); }
    // After the key of v (in the heap) grew.
    void increased(Variable v) { movedAwayFromTop(v); }
};

}  // namespace Glucose
