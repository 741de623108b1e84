#include "pipeline/ImprovementReport.hpp"

// The anytime output of the run is attached here; without it an improvement
// needs no action.
void reportImprovedCost(uint64_t /*cost*/) {}
