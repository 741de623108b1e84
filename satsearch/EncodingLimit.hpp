#pragma once
// How many clauses an encoding of the SAT-based phases may add to the run's
// solver: a fixed allowance plus the size of the hard part, at most
// kMaximumEncodingClauses; and on a large instance (kLargeInstanceLiterals
// literals or more, as read) at most one clause per
// kLiteralsPerEncodingClause literals of the instance. A clause of an
// encoding costs about 100 bytes with its share of output variables,
// watches and plan, a literal of the input file about 5, so such a bound
// adds at most about a third of the input's size to the run's memory (whose
// peak is to stay within five times the input).

#include <algorithm>
#include <cstdint>

inline constexpr uint64_t kEncodingAllowance = 1000000;
inline constexpr uint64_t kMaximumEncodingClauses = 4000000;
inline constexpr uint64_t kLargeInstanceLiterals = 500000;
inline constexpr uint64_t kLiteralsPerEncodingClause = 64;

// The allowance for a solver of `problemClauses` clauses.
inline uint64_t encodingAllowance(uint64_t problemClauses) {
    return std::min(kMaximumEncodingClauses, kEncodingAllowance + problemClauses);
}

// The size rule for an instance of `literals` literals (UINT64_MAX: none).
inline uint64_t encodingSizeLimit(uint64_t literals) {
    return literals >= kLargeInstanceLiterals ? literals / kLiteralsPerEncodingClause : UINT64_MAX;
}
