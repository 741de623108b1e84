#pragma once
// The solver's pseudo-random generator: a multiplicative congruential
// generator on a double state (multiplier 1389796, modulus 2^31 - 1).
// Deterministic for a given seed, so runs are reproducible.

#include <cmath>
#include <cstdint>

namespace Glucose {

// One draw in [0, 1); advances `state`.
inline double drawRandom(double& state) {
    state *= 1389796;
    state -= 2147483647.0 * std::trunc(state / 2147483647.0);
    return state / 2147483647.0;
}

// A random index below n.
inline int32_t drawRandomIndex(double& state, int32_t n) {
    return static_cast<int32_t>(drawRandom(state) * n);
}

}  // namespace Glucose
