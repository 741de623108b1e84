#pragma once
// The report of an improved solution: every stage that finds an assignment
// satisfying every hard clause calls reportImprovedCost with its cost (the
// weight of the falsified soft clauses, in the file's weights). Under option
// mse the line "o COST" is printed and flushed at once when the cost is lower
// than every cost reported before, so the "o" lines of a run strictly
// decrease; without it nothing happens (the default output has its one "o"
// line at the end). The caller must be able to print that assignment at the
// end of the run, since the final "v" line is checked against the last "o".

#include <cstdint>

void reportImprovedCost(uint64_t cost);
