#pragma once
// The search side of the alternation's tests: a search that never improves
// by itself. It stalls at once every round (the stall limit must never fall
// below the first one) and takes whatever the phase hands back.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "instance/BitVector.hpp"
#include "satsearch/SearchRounds.hpp"

class StandingSearch : public SearchRounds {
public:
    explicit StandingSearch(BitVector start) : best_(std::move(start)) {}
    bool runRound(int64_t stallLimit) override {
        ++rounds;
        EXPECT_GE(stallLimit, kFirstStallLimit);
        return rounds < 50;
    }
    BitVector bestAssignment() const override { return best_; }
    void continueFrom(const BitVector& improved) override {
        ++resumes;
        best_ = improved;
    }
    int rounds = 0;
    int resumes = 0;

private:
    BitVector best_;
};
