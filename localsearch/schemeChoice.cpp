// The instances on which SPB gives way to NuWLS's scheme (SchemeChoice.hpp):
// one pass over the clauses, the distinct soft weights in a fixed array.

#include "localsearch/SchemeChoice.hpp"

#include <algorithm>
#include <array>

bool spreadWeightSoftUnits(const MaxSatInstance& instance) {
    std::array<uint64_t, kWeightClassLimit> classes{};
    size_t classCount = 0;
    bool anyHard = false;
    for (const ClauseView clause : instance.clauses) {
        if (instance.isHard(clause)) {
            anyHard = true;
            continue;
        }
        if (clause.literals.size() != 1) return false;
        const auto end = classes.begin() + static_cast<std::ptrdiff_t>(classCount);
        if (std::find(classes.begin(), end, clause.weight) != end) continue;
        if (classCount == kWeightClassLimit) return false;
        classes[classCount++] = clause.weight;
    }
    if (!anyHard || classCount == 0) return false;
    const auto end = classes.begin() + static_cast<std::ptrdiff_t>(classCount);
    const uint64_t smallest = *std::min_element(classes.begin(), end);
    const uint64_t largest = *std::max_element(classes.begin(), end);
    return largest / kSpreadWeightRatio >= smallest;
}
