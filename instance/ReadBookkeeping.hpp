#pragma once
// What the WCNF reader records while reading, for the preprocessing that
// follows it (labelling and propagation). Everything is indexed by the
// original 0-based variable index v = |literal| - 1, except the per-clause
// literal counters. The per-variable counts are sized from the declared
// variable count, so preprocessing can find label candidates without a
// second pass over the file.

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

// Occurrence counts that decide which soft unit clauses already behave like
// label clauses. "Hard" and "soft" refer to the clause line the literal is in.
struct LabelCandidateCounts {
    std::vector<uint32_t> positiveHard;
    std::vector<uint32_t> negativeHard;
    std::vector<uint32_t> positiveSoft;
    std::vector<uint32_t> negativeSoft;
    std::vector<uint32_t> positiveSoftUnits;  // soft unit clauses (v) added
    std::vector<uint32_t> negativeSoftUnits;  // soft unit clauses (-v) added
    std::vector<int32_t> positiveSoftUnitClause;  // raw clause index of the last (v)
    std::vector<int32_t> negativeSoftUnitClause;  // raw clause index of the last (-v)

    void resize(size_t variables) {
        positiveHard.resize(variables, 0);
        negativeHard.resize(variables, 0);
        positiveSoft.resize(variables, 0);
        negativeSoft.resize(variables, 0);
        positiveSoftUnits.resize(variables, 0);
        negativeSoftUnits.resize(variables, 0);
        positiveSoftUnitClause.resize(variables, 0);
        negativeSoftUnitClause.resize(variables, 0);
    }
    size_t size() const { return positiveHard.size(); }
};

struct ReadBookkeeping {
    // Per original variable, a PolarityState; as long as the highest variable
    // used in any clause line.
    std::vector<int32_t> polarityRecord;
    LabelCandidateCounts labelCandidates;
    // Per clause added to the raw instance: its literal count when added.
    // Propagation counts it down (-1 once the clause is satisfied).
    std::vector<int32_t> literalCounters;
    // Fixed values used when no propagation runs: all free, one per original
    // variable (label variables included).
    std::vector<int32_t> initialFixedValues;
};
