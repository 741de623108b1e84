#pragma once
// The report of every improvement of the best cost found during the run.
//
// A stage that finds an assignment cheaper than the best so far calls
// reportImprovedCost with its cost as the local search counts its gap on the
// working instance: the total weight minus the satisfied weight, the weight
// of the clauses that preprocessing dropped as falsified included.

#include <cstdint>

void reportImprovedCost(uint64_t cost);
