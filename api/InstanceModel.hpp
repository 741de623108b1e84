#pragma once
// The instance a library's Solver holds: its clauses as given, in flat
// arrays, and the text of it that the program's reader reads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class MemoryFile;

// Lengths rather than offsets, and weights only for the soft clauses: the
// model lives beside the solve's own instance, so it is kept small.
struct InstanceModel {
    std::vector<int32_t> literals;   // the clauses one after another
    std::vector<uint32_t> lengths;   // per clause
    std::vector<bool> hard;          // per clause
    std::vector<uint64_t> weights;   // per soft clause, in order
    int32_t highestVariable = 0;     // in a clause, or declared by a file
    uint64_t softWeightSum = 0;
    bool topStated = false;          // a file's p line stated the top weight
    uint64_t statedTop = 0;

    // anymaxsat::Error for a 0 or INT32_MIN literal, or a soft sum beyond
    // what a hard weight can exceed in 64 bits; the model is unchanged then.
    // Weight 0 drops a soft clause.
    void addClause(std::span<const int32_t> clause, uint64_t weight, bool hard);

    size_t clauseCount() const { return lengths.size(); }
    size_t hardCount() const { return lengths.size() - weights.size(); }

    // Undoes every clause added after `clauses` clauses were there (a file
    // that failed half-way).
    struct Mark {
        size_t clauses, literals, softCount;
        int32_t highestVariable;
        uint64_t softWeightSum;
        bool topStated;
        uint64_t statedTop;
    };
    Mark mark() const;
    void rollBack(const Mark& mark);

    // The weight of the soft clauses `model` falsifies (model[v - 1] the
    // value of variable v, false beyond its end) into `cost`; false when it
    // falsifies a hard clause.
    bool evaluate(const std::vector<bool>& model, uint64_t& cost) const;

    // "p wcnf VARS CLAUSES TOP" and one line per clause. The hard weight is
    // the one a file stated when it still exceeds the soft sum, else the
    // soft sum plus 1, the one the reader gives such a file.
    void writeWcnf(MemoryFile& file) const;
};
