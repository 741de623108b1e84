#include "api/InstanceModel.hpp"

#include <climits>
#include <string>

#include "anymaxsat/anymaxsat.hpp"
#include "api/MemoryFile.hpp"

namespace {
// The reader's bound: 1 + the soft sum must fit in 64 bits and stay above
// every soft weight.
constexpr uint64_t kMostSoftWeight = UINT64_MAX - 1;
}  // namespace

void InstanceModel::addClause(std::span<const int32_t> clause, uint64_t weight, bool hard) {
    int32_t highest = highestVariable;
    for (const int32_t literal : clause) {
        if (literal == 0) throw anymaxsat::Error("literal 0 inside a clause (0 only ends a clause in a file)");
        if (literal == INT32_MIN)
            throw anymaxsat::Error("literal " + std::to_string(literal) + " is beyond -2147483647");
        const int32_t variable = literal < 0 ? -literal : literal;
        if (variable > highest) highest = variable;
    }
    if (!hard && weight == 0) return;
    if (!hard && weight > kMostSoftWeight - softWeightSum)
        throw anymaxsat::Error(
            "the soft weights sum to more than 18446744073709551614, so no hard weight fits in 64 bits");
    highestVariable = highest;
    literals.insert(literals.end(), clause.begin(), clause.end());
    ends.push_back(literals.size());
    weights.push_back(hard ? kHard : weight);
    if (hard)
        ++hardCount;
    else
        softWeightSum += weight;
}

InstanceModel::Mark InstanceModel::mark() const {
    return {weights.size(), literals.size(), hardCount, highestVariable, softWeightSum, topStated, statedTop};
}

void InstanceModel::rollBack(const Mark& m) {
    weights.resize(m.clauses);
    ends.resize(m.clauses);
    literals.resize(m.literals);
    hardCount = m.hardCount;
    highestVariable = m.highestVariable;
    softWeightSum = m.softWeightSum;
    topStated = m.topStated;
    statedTop = m.statedTop;
}

void InstanceModel::writeWcnf(MemoryFile& file) const {
    const uint64_t top = topStated && statedTop > softWeightSum ? statedTop : softWeightSum + 1;
    MemoryFileWriter out(file);
    out.put("p wcnf ");
    out.putNumber(highestVariable);
    out.put(' ');
    out.putUnsigned(weights.size());
    out.put(' ');
    out.putUnsigned(top);
    out.put('\n');
    size_t begin = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
        out.putUnsigned(weights[k] == kHard ? top : weights[k]);
        for (size_t i = begin; i < ends[k]; ++i) {
            out.put(' ');
            out.putNumber(literals[i]);
        }
        out.put(" 0\n");
        begin = ends[k];
    }
}
