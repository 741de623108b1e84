#pragma once
// ActivityHeap: the decision heap, variables ordered by their activity
// (VSIDS), the largest first; a bumped variable moves up in place.

#include "sat/IndexedHeap.hpp"

namespace Glucose {

struct LargestActivityFirst {
    explicit LargestActivityFirst(const SolverVector<double>* keys = nullptr) : activity(keys) {}
    double key(Variable v) const { return (*activity)[v]; }
    static bool before(double a, double b) { return a > b; }

    const SolverVector<double>* activity;  // per variable
};

class ActivityHeap : public IndexedHeap<LargestActivityFirst> {
public:
    using IndexedHeap::IndexedHeap;

    // After the activity of v has grown.
    void increase(Variable v) { movedTowardsTop(v); }
};

}  // namespace Glucose
