/*
 * Encodes clauses into the byte stream and reads them back to price an assignment or to print the
 * instance as WCNF text. addClause is the one method here that extends the stream, and it moves
 * the counters along with it; evaluate and writeWcnf then walk the stream through forEachClause.
 * That walk stops after clauseCount clauses rather than at the end of the bytes, so bytes and
 * counters must change together, which is why rollBack restores both from one Mark.
 */
#include "api/InstanceModel.hpp"

#include <climits>
#include <string>

#include "anymaxsat/anymaxsat.hpp"
#include "api/MemoryFile.hpp"

namespace {

// The reader's bound: 1 + the soft sum must fit in 64 bits and stay above
// every soft weight.
constexpr uint64_t kMostSoftWeight = UINT64_MAX - 1;

// The cast keeps the low eight bits and the OR sets the top one, so 300 becomes 0xAC, 0x02.
void pushNumber(ByteBlocks& bytes, uint64_t value) {
    while (value >= 0x80u) {
        bytes.push(static_cast<uint8_t>(value | 0x80u));
        value >>= 7;
    }
    bytes.push(static_cast<uint8_t>(value));
}

}  // namespace

void ByteBlocks::truncate(size_t size) {
    if (size >= size_) return;
    size_ = size;
    // Rounds up: 65537 bytes keep two blocks, 65536 keep one, 0 none.
    blocks_.resize((size_ + kBlockBytes - 1) / kBlockBytes);
}

void InstanceModel::addClause(std::span<const int32_t> clause, uint64_t weight, bool hard) {
    int32_t highest = highestVariable;
    for (const int32_t literal : clause) {
        if (literal == 0) throw anymaxsat::Error("literal 0 inside a clause (0 only ends a clause in a file)");
        // Must come before the negation below, which would overflow for INT32_MIN.
        if (literal == INT32_MIN)
            throw anymaxsat::Error("literal " + std::to_string(literal) + " is beyond -2147483647");
        const int32_t variable = literal < 0 ? -literal : literal;
        if (variable > highest) highest = variable;
    }
    // Returns before highestVariable is updated, so a dropped clause does not raise it.
    if (!hard && weight == 0) return;
    // Compares by subtraction, since adding the weight first could wrap around.
    if (!hard && weight > kMostSoftWeight - softWeightSum)
        throw anymaxsat::Error(
            "the soft weights sum to more than 18446744073709551614, so no hard weight fits in 64 bits");
    highestVariable = highest;
    pushNumber(clauses, hard ? 0 : weight);
    for (const int32_t literal : clause) {
        const uint64_t variable = literal < 0 ? static_cast<uint64_t>(-int64_t{literal}) : uint64_t(literal);
        // 3 is stored as 6 and -3 as 5.
        pushNumber(clauses, literal > 0 ? 2 * variable : 2 * variable - 1);
    }
    clauses.push(0);
    ++clauseCount;
    if (!hard) {
        ++softCount;
        softWeightSum += weight;
    }
}

InstanceModel::Mark InstanceModel::mark() const {
    return {clauses.size(), clauseCount, softCount, highestVariable, softWeightSum, topStated, statedTop};
}

void InstanceModel::rollBack(const Mark& m) {
    clauses.truncate(m.bytes);
    clauseCount = m.clauses;
    softCount = m.softCount;
    highestVariable = m.highestVariable;
    softWeightSum = m.softWeightSum;
    topStated = m.topStated;
    statedTop = m.statedTop;
}

bool InstanceModel::evaluate(const std::vector<bool>& model, uint64_t& cost) const {
    cost = 0;
    bool hardSatisfied = true;
    forEachClause([&](uint64_t weight, bool hard, std::span<const int32_t> literals) {
        bool satisfied = false;
        for (const int32_t l : literals) {
            const auto variable = static_cast<size_t>(l < 0 ? -static_cast<int64_t>(l) : l);
            // The variable's value is compared with the literal's sign, so -5 holds under a model
            // of three values. An empty clause is never satisfied.
            satisfied = satisfied || (variable <= model.size() && model[variable - 1]) == (l > 0);
        }
        if (satisfied) return;
        if (hard)
            hardSatisfied = false;
        else
            cost += weight;
    });
    return hardSatisfied;
}

void InstanceModel::writeWcnf(MemoryFile& file) const {
    // With a soft sum of 10, a stated top of 11 stays and one of 10 becomes 11.
    const uint64_t top = topStated && statedTop > softWeightSum ? statedTop : softWeightSum + 1;
    MemoryFileWriter out(file);
    out.put("p wcnf ");
    out.putNumber(highestVariable);
    out.put(' ');
    out.putUnsigned(clauseCount);
    out.put(' ');
    out.putUnsigned(top);
    out.put('\n');
    forEachClause([&](uint64_t weight, bool hard, std::span<const int32_t> literals) {
        out.putUnsigned(hard ? top : weight);
        for (const int32_t literal : literals) {
            out.put(' ');
            out.putNumber(literal);
        }
        out.put(" 0\n");
    });
}
