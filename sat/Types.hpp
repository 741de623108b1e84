#pragma once
// Value types of the CDCL solver: variables, literals, truth values and
// clause references.
//
// A literal is 2 * variable + sign, sign 1 meaning the negation, so that
// negation is one bit flip and literal codes index per-literal tables
// directly. A truth value byte is 0 (true), 1 (false) or 2 (undefined); the
// value of a literal is the value of its variable XOR its sign.

#include <cstdint>

namespace Glucose {

using Variable = int32_t;    // 0-based; -1 means no variable
using Literal = int32_t;     // 2 * variable + sign
using TruthValue = uint8_t;  // 0 true, 1 false, 2 undefined; also a solve result
using ClauseRef = uint32_t;  // word offset into the clause arena

inline constexpr Variable noVariable = -1;
inline constexpr Literal undefinedLiteral = -2;
inline constexpr ClauseRef noClause = 0xFFFFFFFFu;

inline constexpr TruthValue truthTrue = 0;
inline constexpr TruthValue truthFalse = 1;
inline constexpr TruthValue truthUndefined = 2;

inline constexpr Literal makeLiteral(Variable v, bool negated = false) {
    return 2 * v + (negated ? 1 : 0);
}
inline constexpr Variable variableOf(Literal l) { return l >> 1; }
inline constexpr bool isNegated(Literal l) { return (l & 1) != 0; }
inline constexpr Literal negate(Literal l) { return l ^ 1; }

// The literal as people write it: +-(variable + 1), negative for sign 1.
inline constexpr int32_t dimacsOf(Literal l) {
    return isNegated(l) ? -(variableOf(l) + 1) : variableOf(l) + 1;
}
// Inverse of dimacsOf for a non-zero DIMACS literal.
inline constexpr Literal literalFromDimacs(int32_t d) {
    return d > 0 ? makeLiteral(d - 1, false) : makeLiteral(-d - 1, true);
}

// Value of a literal given the value byte of its variable: an assigned
// variable's byte XOR the sign, undefined stays undefined.
inline constexpr TruthValue literalValue(TruthValue variableValue, Literal l) {
    return variableValue == truthUndefined
               ? truthUndefined
               : static_cast<TruthValue>(variableValue ^ static_cast<TruthValue>(l & 1));
}

// Per-variable assignment data: the clause that implied the value (none for
// decisions, assumptions, reasonless level-0 facts and unassigned
// variables) and the decision level of the assignment.
struct VariableInfo {
    ClauseRef reason = noClause;
    int32_t level = 0;
};

}  // namespace Glucose
