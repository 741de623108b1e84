#pragma once
// Small random CNF formulas and a brute-force oracle for them. Literals are
// in the solver encoding (2 × variable + sign, sign 1 = negated).

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace simptest {

using ClauseList = std::vector<std::vector<int>>;

// A random formula over variableCount variables. Clause lengths are drawn
// uniformly between 2 and maxLength, with one clause in twenty a unit; no
// clause repeats a variable.
inline ClauseList randomFormula(std::mt19937& random, int variableCount, int clauseCount, int maxLength) {
    ClauseList clauses;
    std::uniform_int_distribution<int> pickVariable(0, variableCount - 1);
    std::uniform_int_distribution<int> pickLength(2, std::max(2, maxLength));
    std::uniform_int_distribution<int> pickUnit(0, 19);
    std::uniform_int_distribution<int> pickSign(0, 1);
    for (int i = 0; i < clauseCount; ++i) {
        int length = pickUnit(random) == 0 ? 1 : pickLength(random);
        length = std::min(length, variableCount);
        std::vector<int> clause;
        while (static_cast<int>(clause.size()) < length) {
            int v = pickVariable(random);
            bool repeated = false;
            for (int l : clause) repeated |= (l >> 1) == v;
            if (!repeated) clause.push_back(2 * v + pickSign(random));
        }
        clauses.push_back(clause);
    }
    return clauses;
}

// Whether the assignment (bit v of bits = value of variable v, 1 = true)
// satisfies every clause.
inline bool satisfiesAll(const ClauseList& clauses, uint32_t bits) {
    for (const auto& clause : clauses) {
        bool satisfied = false;
        for (int l : clause) {
            bool value = (bits >> (l >> 1)) & 1u;
            if (value != static_cast<bool>(l & 1)) { satisfied = true; break; }
        }
        if (!satisfied) return false;
    }
    return true;
}

// Brute force over all assignments that make every literal of assumptions true.
inline bool bruteForceSatisfiable(const ClauseList& clauses, int variableCount,
                                  const std::vector<int>& assumptions = {}) {
    for (uint32_t bits = 0; bits < (1u << variableCount); ++bits) {
        bool agrees = true;
        for (int a : assumptions) agrees &= (((bits >> (a >> 1)) & 1u) != static_cast<uint32_t>(a & 1));
        if (agrees && satisfiesAll(clauses, bits)) return true;
    }
    return false;
}

}  // namespace simptest
