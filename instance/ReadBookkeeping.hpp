#pragma once
// What the WCNF reader records while reading, for the preprocessing that
// follows it (labelling and propagation), indexed by the original 0-based
// variable index v = |literal| - 1, plus one literal counter per clause.
//
// Everything that every literal updates lives in one 32-byte record per
// variable, so reading a literal touches one cache line of bookkeeping
// (separate vectors per count cost one cache miss each on large files).
// The records are sized from the declared variable count; label candidates
// are found from them without a second pass over the file.

#include <cstddef>
#include <cstdint>
#include <vector>

// Polarity of a variable over every clause line read (weight 0 included).
enum PolarityState : int32_t {
    kPolarityBoth = 0,
    kPolarityPositive = 1,
    kPolarityNegative = -1,
    kPolarityUnseen = 2,
};

struct VariableRecord {
    // Internal index in the raw instance, -1 before the first clause with
    // it is added; mirrors the raw instance's originalToInternal.
    int32_t internal = -1;
    int32_t polarity = kPolarityUnseen;
    // Literals of the variable in hard / soft clause lines, by sign.
    uint32_t positiveHard = 0;
    uint32_t negativeHard = 0;
    uint32_t positiveSoft = 0;
    uint32_t negativeSoft = 0;
    // Soft unit clauses (v) and (-v) added to the raw instance.
    uint32_t positiveSoftUnits = 0;
    uint32_t negativeSoftUnits = 0;
};
static_assert(sizeof(VariableRecord) == 32, "one record per half cache line");

struct ReadBookkeeping {
    std::vector<VariableRecord> variables;
    // The polarity record covers variables 0 .. seenVariables - 1: the
    // highest variable number used in any clause line.
    int32_t seenVariables = 0;
    // Raw clause index of the last soft unit clause (v) / (-v).
    std::vector<int32_t> positiveSoftUnitClause;
    std::vector<int32_t> negativeSoftUnitClause;
    // Per clause added to the raw instance: its literal count when added.
    // Propagation counts it down (-1 once the clause is satisfied).
    std::vector<int32_t> literalCounters;
    // Fixed values used when no propagation runs: all free, one per original
    // variable (label variables included).
    std::vector<int32_t> initialFixedValues;

    void resizeVariables(size_t count) {
        variables.resize(count);
        positiveSoftUnitClause.resize(count, 0);
        negativeSoftUnitClause.resize(count, 0);
    }
};
