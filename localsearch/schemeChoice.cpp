// The instances on which SPB gives way to NuWLS's scheme (SchemeChoice.hpp):
// one pass over the clauses, without allocation.

#include "localsearch/SchemeChoice.hpp"

#include <algorithm>

bool spreadWeightSoftUnits(const MaxSatInstance& instance) {
    uint64_t smallest = UINT64_MAX;
    uint64_t largest = 0;
    bool anyHard = false;
    bool anySoft = false;
    for (const ClauseView clause : instance.clauses) {
        if (instance.isHard(clause)) {
            anyHard = true;
            continue;
        }
        if (clause.literals.size() != 1) return false;
        anySoft = true;
        smallest = std::min(smallest, clause.weight);
        largest = std::max(largest, clause.weight);
    }
    return anyHard && anySoft && largest / kSpreadWeightRatio >= smallest;
}
