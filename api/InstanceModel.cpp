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
    if (clause.size() > UINT32_MAX) throw anymaxsat::Error("a clause of more than 4294967295 literals");
    highestVariable = highest;
    literals.insert(literals.end(), clause.begin(), clause.end());
    lengths.push_back(static_cast<uint32_t>(clause.size()));
    this->hard.push_back(hard);
    if (!hard) {
        weights.push_back(weight);
        softWeightSum += weight;
    }
}

InstanceModel::Mark InstanceModel::mark() const {
    return {lengths.size(), literals.size(), weights.size(), highestVariable, softWeightSum, topStated, statedTop};
}

void InstanceModel::rollBack(const Mark& m) {
    lengths.resize(m.clauses);
    hard.resize(m.clauses);
    weights.resize(m.softCount);
    literals.resize(m.literals);
    highestVariable = m.highestVariable;
    softWeightSum = m.softWeightSum;
    topStated = m.topStated;
    statedTop = m.statedTop;
}

bool InstanceModel::evaluate(const std::vector<bool>& model, uint64_t& cost) const {
    cost = 0;
    size_t literal = 0;
    size_t soft = 0;
    for (size_t k = 0; k < lengths.size(); ++k) {
        bool satisfied = false;
        for (const size_t end = literal + lengths[k]; literal < end; ++literal) {
            const int32_t l = literals[literal];
            const auto variable = static_cast<size_t>(l < 0 ? -static_cast<int64_t>(l) : l);
            const bool value = variable <= model.size() && model[variable - 1];
            satisfied = satisfied || value == (l > 0);
        }
        if (hard[k]) {
            if (!satisfied) return false;
        } else {
            if (!satisfied) cost += weights[soft];
            ++soft;
        }
    }
    return true;
}

void InstanceModel::writeWcnf(MemoryFile& file) const {
    const uint64_t top = topStated && statedTop > softWeightSum ? statedTop : softWeightSum + 1;
    MemoryFileWriter out(file);
    out.put("p wcnf ");
    out.putNumber(highestVariable);
    out.put(' ');
    out.putUnsigned(lengths.size());
    out.put(' ');
    out.putUnsigned(top);
    out.put('\n');
    size_t literal = 0;
    size_t soft = 0;
    for (size_t k = 0; k < lengths.size(); ++k) {
        out.putUnsigned(hard[k] ? top : weights[soft++]);
        for (const size_t end = literal + lengths[k]; literal < end; ++literal) {
            out.put(' ');
            out.putNumber(literals[literal]);
        }
        out.put(" 0\n");
    }
}
