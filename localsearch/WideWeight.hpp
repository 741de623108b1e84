#pragma once
// Sums of clause weights that cannot wrap.
//
// A clause weight is an unsigned 64-bit value, and a hard clause weighs
// topWeight, which many instances set to 2^63 - 1: two satisfied hard clauses
// already exceed 64 bits. A wrapped sum makes the objective of an assignment
// that satisfies every hard clause compare below one that breaks some, so the
// search would leave a solution for a non-solution. Every sum of weights the
// search adds or compares (objective, best and accepted levels, the hard
// weight, the total, flip deltas and step gains) is therefore kept in 128
// bits: fewer than 2^32 clauses of weight below 2^64 sum to less than 2^96,
// and the difference of two such sums fits a signed 128-bit value with room
// to spare. Single clause weights stay 64-bit in the flat arrays; the hot
// loops only widen the accumulator.
//
// Printed sums are reduced modulo 2^64, the value a 64-bit sum would have
// held, so the output of every instance whose sums fit in 64 bits is the
// same as with 64-bit arithmetic.

#include <cstdint>
#include <string>

__extension__ typedef unsigned __int128 WideWeight;  // a sum of clause weights
__extension__ typedef __int128 WeightDelta;          // the difference of two sums

// The sum reduced modulo 2^64, for output and for 64-bit readers.
inline uint64_t lowWord(WideWeight value) { return static_cast<uint64_t>(value); }

// Exact unsigned decimal text of a wide sum.
inline std::string wideDecimal(WideWeight value) {
    char digits[40];
    size_t position = sizeof digits;
    do {
        digits[--position] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    return std::string(digits + position, sizeof digits - position);
}
