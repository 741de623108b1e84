#pragma once
// The initial dynamic weights of the soft clauses of the weighting search
// (hard clauses have none of their own), kept in 32 bits whenever they all
// fit.
//
// The SPB growth reads the initial weight of every soft clause at every
// update, in clause order, next to the dynamic weight: one array read per
// clause, as narrow as the values allow (they are at most 2^40, mostly far
// below 2^31), halves the array of a 64-bit one and costs that loop no more
// than it. Exactly one of the two arrays is
// filled, and the test between them is the same on every read, so it is
// always predicted. When every value is the same (the soft clauses all
// weigh the same, as in every unweighted instance) no array is held at all:
// a 4-byte value per soft clause is a fifth of the search's own memory per
// soft unit of a labelled instance.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class SoftInitialWeights {
public:
    // Clauses firstSoft .. firstSoft + count - 1, every value 1 until set
    // (`smallest` when it equals `largest`: every value then is that one),
    // none below `smallest` or above `largest`.
    void start(uint32_t firstSoft, size_t count, int64_t smallest, int64_t largest) {
        firstSoft_ = firstSoft;
        uniform_ = smallest == largest;
        uniformValue_ = smallest;
        wide_ = !uniform_ && largest > std::numeric_limits<int32_t>::max();
        narrow_.assign(uniform_ || wide_ ? 0 : count, 1);
        wideValues_.assign(wide_ ? count : 0, 1);
    }
    void set(size_t c, int64_t value) {
        assert(c >= firstSoft_ && value >= 1 && (wide_ || value <= std::numeric_limits<int32_t>::max() || uniform_));
        assert(!uniform_ || value == uniformValue_);
        if (uniform_) return;
        if (wide_) wideValues_[c - firstSoft_] = value;
        else narrow_[c - firstSoft_] = static_cast<int32_t>(value);
    }
    // Soft clause c's value.
    int64_t operator[](size_t c) const {
        assert(c >= firstSoft_);
        if (uniform_) return uniformValue_;
        return wide_ ? wideValues_[c - firstSoft_] : narrow_[c - firstSoft_];
    }

private:
    std::vector<int32_t> narrow_;      // the values, when they differ and every one fits in 32 bits
    std::vector<int64_t> wideValues_;  // the values when they differ otherwise
    int64_t uniformValue_ = 1;         // every value, when they are all the same
    uint32_t firstSoft_ = 0;
    bool uniform_ = false;
    bool wide_ = false;
};
