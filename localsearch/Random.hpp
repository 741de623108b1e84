#pragma once
// The random generators of the local searches and the helpers built on
// them. Nothing else in either search draws random numbers, so a seed fixes
// a run that no time limit cuts.
//
// The default search (SrSolver) draws from two generators whose streams its
// runs are defined by, so they stay exactly as they are:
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
//
// The weighting search (WeightingSolver) has a generator of its own,
// SearchRandom (xorshift64*), as a member: it needs 64-bit outputs, for
// indices into lists of millions of entries and for probabilities tested
// against one fixed threshold with a single comparison, which neither of
// the two above gives; and being a member, it keeps the two searches'
// streams apart, so that running one never shifts the other's.

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

constexpr uint64_t kLehmerModulus = 2147483647;  // 2^31 - 1
constexpr uint64_t kLehmerMultiplier = 16807;

// Process-wide state of the shuffle generator; solve seeds it.
inline uint32_t walkRandomState = 1;

// Next output of the shuffle generator whose state is `state`. Hot loops work
// on a local copy of walkRandomState and store it back when they are done
// (register-held shuffle state): a global may alias every array the loop
// writes, so the compiler would otherwise store and reload it on every draw.
inline uint32_t nextWalkRandom(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
}
inline uint32_t nextWalkRandom() { return nextWalkRandom(walkRandomState); }

// Reciprocal remainder of a shuffle draw. The draws stay below 2^15, so
//  - a divisor above 32767 leaves the draw itself as the remainder, and
//  - for a divisor d up to 32767, m = ceil(2^31 / d) gives the exact
//    quotient floor(r * m / 2^31) of every draw r: r * m / 2^31 exceeds r / d
//    by r * (m * d - 2^31) / (d * 2^31) < r / 2^31 < 2^-16, while r / d lies
//    at least 1 / d >= 2^-15 below the next integer.
// The table holds m for every d in 1..32767 (128 KiB, of which a scan only
// touches the entries of its own lengths), which replaces a division by a
// multiplication and a shift.
inline constexpr uint32_t kWalkDrawLimit = 0x8000u;  // every shuffle draw is below this
inline constexpr std::array<uint32_t, kWalkDrawLimit> kWalkReciprocals = [] {
    std::array<uint32_t, kWalkDrawLimit> table{};
    for (uint32_t d = 1; d < kWalkDrawLimit; ++d)
        table[d] = static_cast<uint32_t>(((uint64_t{1} << 31) + d - 1) / d);
    return table;
}();

// draw mod divisor, for a shuffle draw (below 2^15) and divisor > 0.
inline uint32_t walkRemainder(uint32_t draw, uint32_t divisor) {
    assert(draw < kWalkDrawLimit && divisor > 0);
    if (divisor >= kWalkDrawLimit) return draw;
    const uint32_t quotient = static_cast<uint32_t>((uint64_t{draw} * kWalkReciprocals[divisor]) >> 31);
    return draw - quotient * divisor;
}

// Start state of the Lehmer generator: the seed modulo 2^31 - 1, read as its
// 64-bit two's-complement value, with 0 replaced by 1 (0 is a fixed point).
inline uint64_t lehmerStateFromSeed(int32_t seed) {
    const uint64_t state = static_cast<uint64_t>(static_cast<int64_t>(seed)) % kLehmerModulus;
    return state == 0 ? 1 : state;
}

// The product is below 2^46, and 2^31 = 1 modulo 2^31 - 1, so adding the
// bits above 31 to the low 31 bits and subtracting the modulus at most once
// gives the remainder without a division.
inline uint64_t nextLehmer(uint64_t& state) {
    const uint64_t product = state * kLehmerMultiplier;
    uint64_t reduced = (product & kLehmerModulus) + (product >> 31);
    if (reduced >= kLehmerModulus) reduced -= kLehmerModulus;
    state = reduced;
    return state;
}

// state * multiplier mod (2^31 - 1) for any multiplier below the modulus:
// the high part of the product is below the multiplier, so one subtraction
// completes the reduction.
inline uint64_t jumpLehmer(uint64_t state, uint64_t multiplier) {
    const uint64_t product = state * multiplier;
    uint64_t reduced = (product & kLehmerModulus) + (product >> 31);
    if (reduced >= kLehmerModulus) reduced -= kLehmerModulus;
    return reduced;
}

constexpr uint64_t lehmerMultiplierPower(int exponent) {
    uint64_t power = 1;
    for (int i = 0; i < exponent; ++i) power = power * kLehmerMultiplier % kLehmerModulus;
    return power;
}

// The next `count` outputs of the generator, in order, handed to visit(output),
// which returns true to stop early. Afterwards the state is that of the last
// output handed over, exactly as if the outputs had been drawn one by one.
// Long runs of draws are bound by the latency of the serial chain, so the
// outputs are computed in eight interleaved chains that each jump eight steps
// (multiplier 16807^8); ahead(output) is called for the outputs of the next
// block, for prefetching what visit will read.
template <typename Ahead, typename Visit>
inline void lehmerDraws(uint64_t& state, int64_t count, Ahead&& ahead, Visit&& visit) {
    constexpr int kLanes = 8;
    constexpr uint64_t kJump = lehmerMultiplierPower(kLanes);
    if (count <= 0) return;
    uint64_t lanes[kLanes];
    uint64_t chain = state;
    for (int j = 0; j < kLanes; ++j) {
        lanes[j] = nextLehmer(chain);
        ahead(lanes[j]);
    }
    int64_t done = 0;
    for (;;) {
        uint64_t following[kLanes];
        for (int j = 0; j < kLanes; ++j) following[j] = jumpLehmer(lanes[j], kJump);
        if (done + kLanes < count)
            for (int j = 0; j < kLanes; ++j) ahead(following[j]);
        for (int j = 0; j < kLanes; ++j) {
            ++done;
            if (visit(lanes[j]) || done == count) {
                state = lanes[j];
                return;
            }
        }
        for (int j = 0; j < kLanes; ++j) lanes[j] = following[j];
    }
}

// Uniform index below n (n > 0): the next output modulo n. Outputs fit in
// 31 bits, so a 32-bit remainder suffices whenever n does.
inline uint32_t lehmerIndex(uint64_t& state, uint64_t n) {
    assert(n > 0);
    const uint64_t value = nextLehmer(state);
    if (n > 0xFFFFFFFFu) return static_cast<uint32_t>(value);
    return static_cast<uint32_t>(value) % static_cast<uint32_t>(n);
}

// Remainder by a fixed divisor without a division instruction (Lemire,
// Kaser and Kurz, "Faster remainder by direct computation", 2019): exact for
// every 32-bit dividend and divisor.
class FastModulo {
public:
    explicit FastModulo(uint32_t divisor) : divisor_(divisor), inverse_(~uint64_t{0} / divisor + 1) {
        assert(divisor > 0);
    }
    uint32_t operator()(uint32_t value) const {
        const uint64_t low = inverse_ * value;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * divisor_) >> 64);
    }

private:
    uint64_t divisor_;
    uint64_t inverse_;
};

// Uniform index below the divisor of `modulo`: the next output modulo it.
inline uint32_t lehmerIndex(uint64_t& state, const FastModulo& modulo) {
    return modulo(static_cast<uint32_t>(nextLehmer(state)));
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
// swap a[i] with a[r mod (i + 1)] (r the next output of the shuffle
// generator with state `state`) when i > 0, then examine a[i]. Returns the
// position of the first entry for which `qualifies` is true, or -1. The array
// stays permuted. Arrays hold fewer than 2^32 entries, so the remainder is
// taken in 32 bits.
template <typename Qualifies>
inline int64_t shuffledScan(uint32_t& state, uint32_t* a, size_t n, Qualifies&& qualifies) {
    assert(n <= 0xFFFFFFFFu);
    for (uint32_t i = static_cast<uint32_t>(n); i-- > 0;) {
        if (i > 0) std::swap(a[i], a[walkRemainder(nextWalkRandom(state), i + 1)]);
        if (qualifies(a[i])) return static_cast<int64_t>(i);
    }
    return -1;
}

// The shuffled scan of a scratch copy of a read-only array, for callers that
// throw the permuted copy away: the same draws and the same sequence of
// examined entries as copying source[0..n) into a buffer and scanning that.
//
// Virtual copy: a scan usually stops after one or two entries, so instead of
// copying the whole of a longer array (above kSmallCopy entries) it keeps a
// tiny overlay of the positions that the swaps have changed (position and
// the entry now there); every other position still holds its source entry.
// Position i, once examined, is never touched again (later swaps stay below
// it). After kOverlaySteps steps without a qualifying entry the scan copies
// the remaining prefix into `scratch`, applies the overlay and goes on as a
// plain shuffled scan.
// Returns true and sets `found` to the first qualifying entry, or false.
template <typename Qualifies>
inline bool shuffledScanOfCopy(uint32_t& state, const uint32_t* source, size_t n, std::vector<uint32_t>& scratch,
                               uint32_t& found, Qualifies&& qualifies) {
    assert(n <= 0xFFFFFFFFu);
    // Small copy: most clauses hold two or three literals, and copying a
    // short array to the stack costs less than the overlay's bookkeeping
    // (its lookups are loops with branches of their own); the copy is then
    // scanned by the plain shuffled scan.
    constexpr size_t kSmallCopy = 8;
    if (n <= kSmallCopy) {
        uint32_t local[kSmallCopy];
        std::copy(source, source + n, local);
        const int64_t position = shuffledScan(state, local, n, qualifies);
        if (position < 0) return false;
        found = local[static_cast<size_t>(position)];
        return true;
    }
    constexpr uint32_t kOverlaySteps = 8;
    uint32_t positions[kOverlaySteps];
    uint32_t entries[kOverlaySteps];
    uint32_t overlaid = 0;  // each step adds at most one position
    const auto entryAt = [&](uint32_t position) {
        for (uint32_t s = 0; s < overlaid; ++s)
            if (positions[s] == position) return entries[s];
        return source[position];
    };
    uint32_t i = static_cast<uint32_t>(n);
    for (uint32_t step = 0; i-- > 0; ++step) {
        if (step == kOverlaySteps) {
            // Real copy of positions 0..i with the overlay applied (each
            // changed position is listed once, with its latest entry).
            scratch.assign(source, source + i + 1);
            for (uint32_t s = 0; s < overlaid; ++s)
                if (positions[s] <= i) scratch[positions[s]] = entries[s];
            const int64_t position = shuffledScan(state, scratch.data(), i + 1, qualifies);
            if (position < 0) return false;
            found = scratch[static_cast<size_t>(position)];
            return true;
        }
        const uint32_t here = entryAt(i);
        uint32_t examined = here;
        if (i > 0) {
            const uint32_t j = walkRemainder(nextWalkRandom(state), i + 1);
            if (j != i) {
                examined = entryAt(j);
                // Position j now holds the entry that was at i.
                uint32_t s = 0;
                while (s < overlaid && positions[s] != j) ++s;
                if (s == overlaid) positions[overlaid++] = j;
                entries[s] = here;
            }
        }
        if (qualifies(examined)) {
            found = examined;
            return true;
        }
    }
    return false;
}

// The generator of the weighting search: xorshift64* (Vigna, "An
// experimental exploration of Marsaglia's xorshift generators, scrambled",
// 2016), seeded through one splitmix64 step so that neighbouring seeds give
// unrelated streams.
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
