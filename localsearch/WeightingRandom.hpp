#pragma once
// The generator of the weighting search: xorshift64* (Vigna, "An
// experimental exploration of Marsaglia's xorshift generators, scrambled",
// 2016), seeded through one splitmix64 step so that neighbouring seeds give
// unrelated streams. Nothing else in that search draws random numbers, so a
// seed fixes a run that no time limit cuts.

#include <cstdint>

class SearchRandom {
public:
    void seed(uint64_t seedValue) {
        uint64_t z = seedValue + 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        state_ = z != 0 ? z : 0x9E3779B97F4A7C15u;  // 0 is a fixed point
    }

    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Du;
    }

    // Index below n (0 < n < 2^32) by multiply and shift of the high 32 bits
    // (Lemire's method without the rejection: the bias is below n / 2^32).
    uint32_t below(uint32_t n) {
        return static_cast<uint32_t>((static_cast<uint64_t>(next() >> 32) * n) >> 32);
    }

    // True with the probability that `threshold` encodes (see thresholdOf).
    bool chance(uint64_t threshold) { return next() < threshold; }

    // The threshold of probability p: p * 2^64, saturated at both ends.
    static uint64_t thresholdOf(double p) {
        if (!(p > 0.0)) return 0;
        if (p >= 1.0) return UINT64_MAX;
        return static_cast<uint64_t>(p * 18446744073709551616.0);
    }

private:
    uint64_t state_ = 1;
};
