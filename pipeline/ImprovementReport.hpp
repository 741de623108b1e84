#pragma once
// The report of an improved solution: a local search calls it whenever it
// records a new best assignment that satisfies every hard clause and costs
// less than the previous best. `cost` is the gap on the working instance as
// the search counts it (total weight minus satisfied weight, the weight of
// the clauses that preprocessing dropped as falsified included), reduced
// modulo 2^64.

#include <cstdint>

void reportImprovedCost(uint64_t cost);
