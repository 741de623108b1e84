#pragma once
// MovingWindow: a ring of the last `capacity` values with their running sum,
// for the short-term averages of restart control (LBDs of learnt clauses,
// trail sizes at conflicts).

#include "sat/SolverVector.hpp"

#include <cassert>
#include <cstdint>

namespace Glucose {

class MovingWindow {
public:
    // Zero-fills `c` slots and empties the window.
    void initialise(int32_t c) {
        capacity = c;
        values.clear();
        values.growTo(c, 0u);
        count = first = last = 0;
        sum = 0;
    }

    void push(uint32_t x) {
        if (count == capacity) {
            sum -= values[last];
            if (++last == capacity) last = 0;
        } else {
            ++count;
        }
        values[first] = x;
        sum += x;
        if (++first == capacity) first = 0;
    }

    bool full() const { return count == capacity; }
    uint32_t average() const {
        assert(count > 0);
        return static_cast<uint32_t>(sum / static_cast<uint64_t>(count)); }
    void clear() {
        count = first = last = 0;
        sum = 0;
    }

    SolverVector<uint32_t> values;
    int32_t first = 0;  // next insert position
    int32_t last = 0;   // position of the oldest value
    uint64_t sum = 0;
    int32_t capacity = 0;
    int32_t count = 0;
};

}  // namespace Glucose
