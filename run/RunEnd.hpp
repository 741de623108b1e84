#pragma once
// How a run ends where the program ends the process.
//
// The program ends the process at the end of a run (status 0, or the
// status of its answer) and on a fault it reports (bad input, a file it
// cannot write: status 1, the tokeniser's complaint: status 3). A library
// must never end its caller's process: a thread that runs a solve for a
// library marks itself (LibraryRunScope), and on that thread the same
// places throw instead. RunEnded carries the status of a normal end,
// RunFailure the message the program would have printed.

#include <stdexcept>
#include <string>

struct RunEnded {
    int status = 0;
};

class RunFailure : public std::runtime_error {
public:
    RunFailure(const std::string& message, int status) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// True on a thread inside a LibraryRunScope.
bool runEndsByException();

// Marks the calling thread while it lives.
class LibraryRunScope {
public:
    LibraryRunScope();
    ~LibraryRunScope();
    LibraryRunScope(const LibraryRunScope&) = delete;
    LibraryRunScope& operator=(const LibraryRunScope&) = delete;

private:
    bool previous_;
};

// A fault the program reports and ends with `status`: after its message has
// gone out, the program exits (std::exit, so that exit handlers run); a
// library thread gets RunFailure(message, status) instead.
[[noreturn]] void failRun(const std::string& message, int status);
