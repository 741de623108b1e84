#pragma once
// The SIGTERM handler. What it does depends on the phase of the run:
//  - before any solver runs: the process ends at once, silently, status 0;
//  - while the CDCL solver of the SAT-based start runs (activeSatSolver set):
//    "plan exit satsolver", then the process ends at once, status 0;
//  - from the local search on (activeLocalSearch set): "plan exit srsolver"
//    and the search's stop flag is set; the run then finishes normally and
//    still prints its best result. Once the result output has begun the
//    notice is left out, so it cannot land inside a result line.
// In every phase it first sets runStopRequested (RunState.hpp), which the
// SAT-based improvement polls.
// "At once" means _exit: no exit handlers, no destructors.
//
// The handler may interrupt any instruction of the main flow, a log line or
// a memory allocation included, so it uses async-signal-safe operations
// only: it reads the two run-state pointers, sets one lock-free atomic flag,
// reads the clock with clock_gettime, formats the time stamp by integer
// arithmetic into a stack buffer and writes the line with one write(2). It
// never takes the log or stamp locks.

#include <cstddef>
#include <cstdint>

void onTerminationSignal(int signalNumber);

// Installs onTerminationSignal for SIGTERM (interrupted system calls are
// restarted, so a signal during the local search cannot cut an output line).
void installTerminationHandler();

// Formats "c HH:MM:SS <message>\n" for `elapsedSeconds` (modulo 24 hours,
// like every other log line) into `buffer` without allocating or calling
// any library function. Returns the length, or 0 when it does not fit.
size_t formatSignalLogLine(int64_t elapsedSeconds, const char* message, char* buffer,
                           size_t capacity);
