#pragma once
// The two inputs of the proof checker as read: a DIMACS CNF formula and a
// DRAT proof in text form. Both are kept flat (one literal array, one record
// per clause or proof step), with the line each clause starts on so that
// messages can name it. This reader is the checker's own: it shares nothing
// with the solver's readers, so that a fault there cannot hide a fault in a
// proof.

#include <cstdint>
#include <string>
#include <vector>

namespace drat {

// One clause of the formula or one line of the proof: literals
// [begin, begin + size) of the owning literal array, DIMACS numbering.
struct ClauseSpan {
    uint32_t begin = 0;
    uint32_t size = 0;
    int64_t line = 0;        // line of the file the clause starts on
    bool deletion = false;   // proof only: a "d" line
};

struct CnfInput {
    int32_t declaredVariables = 0;
    int64_t declaredClauses = 0;
    std::vector<int32_t> literals;
    std::vector<ClauseSpan> clauses;
};

struct ProofInput {
    int32_t largestVariable = 0;
    std::vector<int32_t> literals;
    std::vector<ClauseSpan> steps;
};

// Proof variables may go beyond the formula's (extended resolution adds
// fresh ones), up to this bound, which keeps the per-variable arrays small.
constexpr int32_t kLargestProofVariable = 1 << 24;

// Both readers accept plain and gzip-compressed files. On malformed input
// they return false with a message naming the file and line in `error`.
bool readCnf(const std::string& path, CnfInput& cnf, std::string& error);
bool readProof(const std::string& path, ProofInput& proof, std::string& error);

}  // namespace drat
