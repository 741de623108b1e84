/*
 * Keeps a per-thread mark that decides whether failRun throws or exits the process.
 */
#include "run/RunEnd.hpp"

#include <cstdlib>

namespace {
thread_local bool libraryThread = false;
}  // namespace

bool runEndsByException() { return libraryThread; }

LibraryRunScope::LibraryRunScope() : previous_(libraryThread) { libraryThread = true; }

// Restoring the earlier value, not false, keeps an outer scope in force.
LibraryRunScope::~LibraryRunScope() { libraryThread = previous_; }

void failRun(const std::string& message, int status) {
    if (libraryThread) throw RunFailure(message, status);
    std::exit(status);
}
