// Finding the labels the weighting search folds back into their clauses
// (LabelFolding.hpp). Two passes over the clauses: the first counts each
// variable's occurrences (saturating at 3) and notes the soft unit it forms,
// the second finds, per hard clause, the first literal whose variable
// occurs only there and, with the opposite sign, in its soft unit.

#include "localsearch/LabelFolding.hpp"

#include <algorithm>

std::vector<LabelFold> foldableLabels(const MaxSatInstance& instance) {
    std::vector<LabelFold> folds;
    const auto nVars = instance.nVars > 0 ? static_cast<size_t>(instance.nVars) : size_t{0};
    const size_t nClauses = instance.clauses.size();
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint8_t> occurrenceCount(nVars, 0);
    std::vector<uint32_t> unitOf(nVars, kNone);
    bool anyUnit = false;
    for (size_t k = 0; k < nClauses; ++k) {
        const auto clause = instance.clauses[k];
        for (const ModelLiteral literal : clause.literals) {
            uint8_t& count = occurrenceCount[literalVariable(literal)];
            if (count < 3) ++count;
        }
        if (clause.literals.size() == 1 && clause.weight != instance.topWeight) {
            unitOf[literalVariable(clause.literals[0])] = static_cast<uint32_t>(k);
            anyUnit = true;
        }
    }
    if (!anyUnit) return folds;
    for (size_t k = 0; k < nClauses; ++k) {
        const auto clause = instance.clauses[k];
        if (clause.weight != instance.topWeight || clause.literals.size() < 2) continue;
        for (const ModelLiteral literal : clause.literals) {
            const uint32_t v = literalVariable(literal);
            if (occurrenceCount[v] != 2 || unitOf[v] == kNone) continue;
            if (v < instance.fixedValues.size() && instance.fixedValues[v] != 0) continue;
            const ModelLiteral unit = instance.clauses[unitOf[v]].literals[0];
            if (literalIsPositive(unit) == literalIsPositive(literal)) continue;
            folds.push_back({unitOf[v], static_cast<uint32_t>(k), v});
            break;
        }
    }
    std::sort(folds.begin(), folds.end(),
              [](const LabelFold& a, const LabelFold& b) { return a.unitClause < b.unitClause; });
    return folds;
}
