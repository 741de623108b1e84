#pragma once
// The run clock and the run's time limit.
//
// Every time check of the system measures wall-clock time (the real-time
// clock, not CPU time) from one start instant, `runStartTime`. It is taken
// during static initialisation and taken again, once, when the first log
// line formats its time stamp, so the first line of a run always reads
// 00:00:00 however long start-up took. A check made before that first line
// therefore counts from process start.

#include <atomic>
#include <cstdint>
#include <string>

// Nanoseconds of the real-time clock at the start of the run. Atomic (and
// lock-free) because the termination handler reads it asynchronously.
extern std::atomic<int64_t> runStartTime;

// The run's time limit in seconds: option `timeout`, set by the command line
// before the pipeline starts. The restoration of eliminated variables adds 2.
extern int32_t globalTimeLimit;

// Nanoseconds of the real-time clock now.
int64_t realTimeNanoseconds();

// (now - runStartTime) / 1,000,000, signed 64-bit division.
int64_t elapsedMilliseconds();

// Whole seconds since runStartTime (truncating division).
int64_t elapsedWholeSeconds();

// Takes the start instant now, as the first time stamp would: the run
// clock of a solve that is not the first of the process.
void restartRunClock();

// "%H:%M:%S" of the elapsed seconds, modulo 24 hours. The first call resets
// runStartTime to now.
std::string elapsedTimeStamp();
