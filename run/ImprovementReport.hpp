#pragma once
// The report of an improved solution: every stage that finds an assignment
// satisfying every hard clause calls reportImprovedCost with its cost (the
// weight of the falsified soft clauses, in the file's weights). Under option
// mse the line "o COST" is printed and flushed at once when the cost is lower
// than every cost reported before, so the "o" lines of a run strictly
// decrease; without it nothing is printed (the default output has its one
// "o" line at the end). The caller must be able to print that assignment at
// the end of the run, since the final "v" line is checked against the last
// "o".
//
// A library's solve may watch the improvements: its observer is called, on
// the thread of the solve, with each cost lower than every cost reported
// before in the run (whatever the output form).

#include <cstdint>

void reportImprovedCost(uint64_t cost);

using ImprovementObserver = void (*)(void* context, uint64_t cost);

// Installs `observer` (null: none) for the runs to come; main flow only.
// resetRunState clears what it has seen, not the observer itself.
void setImprovementObserver(ImprovementObserver observer, void* context);

// Whether an observer watches the improvements: a stage that reports only
// under option mse, since finding out costs it a scan, reports then too.
bool improvementsWatched();
