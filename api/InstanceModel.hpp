#pragma once
// The instance a library's Solver holds: its clauses as given, in one
// compact byte stream, and the text of it that the program's reader reads.
//
// The model lives beside the solve's own instance for the whole solve, so
// it is kept small: each clause is its weight (0 for a hard clause; a soft
// clause of weight 0 is dropped, so 0 never stands for a soft one), then
// its literals, then a 0 byte, each number in the variable-length form of
// 7 bits a byte, low bits first, the high bit saying that more follow.
// Literals are stored zigzagged (2v for v, 2v - 1 for -v), so they are
// never 0. A literal of a variable below 64 takes one byte, below 8192 two,
// below a million three; the bytes sit in blocks of fixed size, which grow
// without copying and without the slack of a doubling array.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class MemoryFile;

// Bytes appended in blocks of kBlockBytes; read back by a cursor.
class ByteBlocks {
public:
    static constexpr size_t kBlockBytes = size_t{1} << 16;

    void push(uint8_t byte) {
        if (size_ == blocks_.size() * kBlockBytes)
            blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes));
        blocks_[size_ / kBlockBytes][size_ % kBlockBytes] = byte;
        ++size_;
    }
    uint8_t at(size_t position) const { return blocks_[position / kBlockBytes][position % kBlockBytes]; }
    size_t size() const { return size_; }
    // Drops every byte from `size` on (and the blocks that then hold none).
    void truncate(size_t size);

private:
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    size_t size_ = 0;
};

struct InstanceModel {
    ByteBlocks clauses;              // the clauses one after another, as above
    size_t clauseCount = 0;
    size_t softCount = 0;
    int32_t highestVariable = 0;     // in a clause, or declared by a file
    uint64_t softWeightSum = 0;
    bool topStated = false;          // a file's p line stated the top weight
    uint64_t statedTop = 0;

    // anymaxsat::Error for a 0 or INT32_MIN literal, or a soft sum beyond
    // what a hard weight can exceed in 64 bits; the model is unchanged then.
    // Weight 0 drops a soft clause.
    void addClause(std::span<const int32_t> clause, uint64_t weight, bool hard);

    size_t hardCount() const { return clauseCount - softCount; }

    // Undoes every clause added after the mark (a file that failed
    // half-way).
    struct Mark {
        size_t bytes, clauses, softCount;
        int32_t highestVariable;
        uint64_t softWeightSum;
        bool topStated;
        uint64_t statedTop;
    };
    Mark mark() const;
    void rollBack(const Mark& mark);

    // Calls visit(weight, hard, literals) for every clause in order.
    template <typename Visit>
    void forEachClause(Visit&& visit) const;

    // The weight of the soft clauses `model` falsifies (model[v - 1] the
    // value of variable v, false beyond its end) into `cost`; false when it
    // falsifies a hard clause.
    bool evaluate(const std::vector<bool>& model, uint64_t& cost) const;

    // "p wcnf VARS CLAUSES TOP" and one line per clause. The hard weight is
    // the one a file stated when it still exceeds the soft sum, else the
    // soft sum plus 1, the one the reader gives such a file.
    void writeWcnf(MemoryFile& file) const;
};

template <typename Visit>
void InstanceModel::forEachClause(Visit&& visit) const {
    std::vector<int32_t> literals;
    size_t position = 0;
    const auto number = [&] {
        uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t byte = clauses.at(position++);
            value |= uint64_t{byte & 0x7fu} << shift;
            if ((byte & 0x80u) == 0) return value;
        }
    };
    for (size_t k = 0; k < clauseCount; ++k) {
        const uint64_t weight = number();
        literals.clear();
        for (uint64_t code = number(); code != 0; code = number()) {
            const auto variable = static_cast<int32_t>((code + 1) / 2);
            literals.push_back(code % 2 == 0 ? variable : -variable);
        }
        visit(weight, weight == 0, std::span<const int32_t>(literals));
    }
}
