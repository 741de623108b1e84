#pragma once
// Helpers shared by the instance tests: files in a scratch directory, a
// child process that runs code which may end the process, instances from
// literal lists, and control over the run clock.

#include <functional>
#include <initializer_list>
#include <string>

#include "instance/MaxSatInstance.hpp"

namespace instance_test {

// Path of `name` inside a scratch directory owned by this test process.
std::string scratchPath(const std::string& name);
// Writes `content` to scratch file `name` (plain) and returns its path.
std::string writeScratchFile(const std::string& name, const std::string& content);
// Writes `content` gzip-compressed to scratch file `name`, returns its path.
std::string writeScratchGzipFile(const std::string& name, const std::string& content);

// Exit status and output of `body` run in a forked child. A body that
// returns counts as status 0.
struct ChildOutcome {
    int status = -1;
    std::string out;
    std::string err;
};
ChildOutcome runInChild(const std::function<void()>& body);

// A clause from signed 1-based literals, with 0-based variable indices and
// the sign in bit 31, as the reader passes them to addClause.
WeightedClause clauseOf(std::initializer_list<int> literals, uint64_t weight);

// Makes the run clock read `milliseconds` as elapsed from now on.
void setElapsedMilliseconds(int64_t milliseconds);

// Options and clock for a plain read: preprocessing as given, not verbose,
// the run just started.
void resetReadSettings(bool preproc);

// A time limit far beyond anything a test takes.
constexpr int32_t kAmpleTimeLimit = 100000;

}  // namespace instance_test
