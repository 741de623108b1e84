#pragma once
// The deadline of the current stage of the run.
//
// The time limit is a promise: every run ends, with its result lines, by
// the limit plus one second, in whatever stage it is. The stages whose work
// cannot be bounded beforehand (the CDCL start with its simplification, the
// repairs of the search, the restoration of eliminated variables) each get
// a deadline, and their loops stop at the next check point once it has
// passed. A watchdog thread sleeps until the deadline and then raises one
// flag, so that a check point is one relaxed load of that flag: no loop
// reads the clock. The CDCL solver checks the flag at every conflict and
// every decision of a search round, per candidate in variable elimination
// and per clause in subsumption, and stops every solve call whatever its
// own limits (noTimeLimit, restartLimit) say.
//
// Only one deadline is armed at a time; arming replaces the previous one.
// Unarmed (the initial state) the flag stays down and nothing changes.

#include <atomic>
#include <cstdint>

// Raised once the armed deadline has passed; lowered by arming and
// disarming. Lock-free: it is read in the solver's inner loops.
extern std::atomic<bool> stageDeadlinePassed;

// Arms the deadline at `milliseconds` after runStartTime (the run clock).
// A deadline already passed raises the flag at once.
void armStageDeadline(int64_t milliseconds);

// No deadline; the flag goes down.
void disarmStageDeadline();

// The flag, for the check points.
inline bool stageDeadlineReached() { return stageDeadlinePassed.load(std::memory_order_relaxed); }
