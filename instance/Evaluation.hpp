#pragma once
// Judging an assignment against an instance: clause truth, satisfied weight
// (the cost is totalWeight - satisfiedWeight), the report of violated hard
// clauses, and the one-line text of a clause that every diagnostic prints.
//
// An assignment is a bit vector (1 = true) in one of two numberings:
// internal (bit i is internal variable i) or original (bit o is the input
// variable o, 0-based; a literal's variable is translated through
// internalToOriginal first). In the original numbering the vector must cover
// every original index that the clauses use.

#include <cstdint>
#include <string>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "run/LogLine.hpp"

enum class AssignmentNumbering { Original = 0, Internal = 1 };

// True when some literal is true; a clause without literals never is.
bool clauseSatisfied(const MaxSatInstance& instance, const ClauseView& clause, const BitVector& assignment,
                     AssignmentNumbering numbering);

// Sum of the weights of the satisfied clauses, hard ones included.
uint64_t satisfiedWeight(const MaxSatInstance& instance, const BitVector& assignment,
                         AssignmentNumbering numbering);

// Logs (as a line of kind `kind`) the text of every clause with weight at
// least topWeight that the assignment falsifies; returns their number.
uint64_t checkHardClauses(const MaxSatInstance& instance, const BitVector& assignment,
                          AssignmentNumbering numbering, LogKind kind);

// Each literal in original numbering ("%d"), with "(0)" or "(1)" for its
// value when the assignment is not empty, then a space; then "w=" and the
// weight. Example: "3(1) -5(1) w=10"; without an assignment "3 -5 w=10".
std::string formatClause(const MaxSatInstance& instance, const ClauseView& clause, const BitVector& assignment,
                         AssignmentNumbering numbering);
