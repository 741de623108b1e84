#pragma once
// Ending the process at the end of a run.
//
// A finished run ends with status 0 (under option mse the status of its
// answer) by immediate termination: no
// destructors and no exit handlers run (the run's objects are never torn
// down). Every line has been flushed at its end already; the streams are
// flushed once more so that nothing can be lost. Failures (status 1) leave
// through the normal exit path instead. A library's solve (run/RunEnd.hpp)
// throws RunEnded with the status instead, and its run is torn down by the
// caller.

#include <cstdio>
#include <unistd.h>

#include "run/RunEnd.hpp"

[[noreturn]] inline void endRunImmediately(int status = 0) {
    if (runEndsByException()) throw RunEnded{status};
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}
