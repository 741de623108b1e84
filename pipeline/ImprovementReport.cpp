#include "pipeline/ImprovementReport.hpp"

// Nothing is reported yet: the anytime output is attached here.
void reportImprovedCost(uint64_t) {}
