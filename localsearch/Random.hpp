#pragma once
// The two random generators of the local search and the helpers built on
// them. Nothing else in the search draws random numbers, so a seed fixes a
// run completely.
//
// searchRng: the minimal standard generator of Park and Miller, a Lehmer
// generator state' = state * 16807 mod (2^31 - 1). Its outputs (1 to
// 2^31 - 2) serve random variable and clause indices, geometric draws and the
// acceptance draw.
//
// walkRandomState: a 32-bit linear congruential generator
// state' = state * 214013 + 2531011 mod 2^32 whose output is bits 16..30 of
// the state (0 to 32767). It drives the shuffled scans and the first literal
// of an improvement step. Since its outputs stay below 32768, an index drawn
// from it in a longer list only reaches the first 32768 positions.

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

constexpr uint64_t kLehmerModulus = 2147483647;  // 2^31 - 1
constexpr uint64_t kLehmerMultiplier = 16807;

// Process-wide state of the shuffle generator; solve seeds it.
inline uint32_t walkRandomState = 1;

inline uint32_t nextWalkRandom() {
    walkRandomState = walkRandomState * 214013u + 2531011u;
    return (walkRandomState >> 16) & 0x7FFFu;
}

// Start state of the Lehmer generator: the seed modulo 2^31 - 1, read as its
// 64-bit two's-complement value, with 0 replaced by 1 (0 is a fixed point).
inline uint64_t lehmerStateFromSeed(int32_t seed) {
    const uint64_t state = static_cast<uint64_t>(static_cast<int64_t>(seed)) % kLehmerModulus;
    return state == 0 ? 1 : state;
}

inline uint64_t nextLehmer(uint64_t& state) {
    state = state * kLehmerMultiplier % kLehmerModulus;
    return state;
}

// Uniform index below n (n > 0): the next output modulo n.
inline uint32_t lehmerIndex(uint64_t& state, uint64_t n) {
    assert(n > 0);
    return static_cast<uint32_t>(nextLehmer(state) % n);
}

// Uniform fraction in (0, 1).
inline double lehmerFraction(uint64_t& state) {
    return static_cast<double>(nextLehmer(state)) / 2147483647.0;
}

// Number of failures before the first success of Bernoulli trials with
// success probability p (0 < p <= 1): P(k) = p (1 - p)^k, by inversion of a
// uniform value u in [0, 1) made of two generator outputs. p = 1 gives 0.
inline int32_t geometricDraw(uint64_t& state, double p) {
    assert(p > 0.0 && p <= 1.0);
    constexpr uint64_t span = kLehmerModulus - 1;  // outputs minus one lie in [0, span)
    for (;;) {
        const uint64_t x1 = nextLehmer(state);
        const uint64_t x2 = nextLehmer(state);
        double u = static_cast<double>((x1 - 1) + (x2 - 1) * span) /
                   (static_cast<double>(span) * static_cast<double>(span));
        if (!(u < 1.0)) u = 1.0 - 0x1p-53;
        const double k = std::floor(std::log(1.0 - u) / std::log(1.0 - p));
        if (k >= 2147483647.5) continue;
        return static_cast<int32_t>(k);
    }
}

// Shuffled scan (a lazy Fisher-Yates shuffle): for i from n - 1 down to 0,
// swap a[i] with a[r mod (i + 1)] (r from the shuffle generator) when i > 0,
// then examine a[i]. Returns the position of the first entry for which
// `qualifies` is true, or -1. The array stays permuted.
template <typename Qualifies>
inline int64_t shuffledScan(uint32_t* a, size_t n, Qualifies&& qualifies) {
    for (size_t i = n; i-- > 0;) {
        if (i > 0) std::swap(a[i], a[nextWalkRandom() % (i + 1)]);
        if (qualifies(a[i])) return static_cast<int64_t>(i);
    }
    return -1;
}
