#pragma once
// Per-clause values of the weighting search that depend on nothing but the
// clause's original weight (its initial dynamic weight), held once per
// distinct weight: clause c reads the entry at the table position of its
// weight in a WeightView (ClauseWeights.hpp). Instances carry few distinct
// weights, so the table stays tiny where an array per clause would cost
// 8 bytes a clause.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "instance/ClauseWeights.hpp"

class PerWeightValues {
public:
    // Every value `fill` until set.
    void start(WeightView weights, int64_t fill) {
        weights_ = weights;
        fill_ = fill;
        byPosition_.clear();
    }
    // The value of every clause of clause c's weight.
    void setFor(size_t c, int64_t value) {
        const uint32_t position = weights_.position(c);
        if (position >= byPosition_.size()) byPosition_.resize(position + 1, fill_);
        byPosition_[position] = value;
    }
    int64_t operator[](size_t c) const {
        const uint32_t position = weights_.position(c);
        return position < byPosition_.size() ? byPosition_[position] : fill_;
    }
    size_t size() const { return weights_.size(); }

private:
    WeightView weights_;
    std::vector<int64_t> byPosition_;  // per table position of the weights
    int64_t fill_ = 0;
};
