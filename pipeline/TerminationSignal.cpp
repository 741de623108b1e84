#include "pipeline/TerminationSignal.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "localsearch/SrSolver.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"

static_assert(decltype(SrSolver::stopRequested)::is_always_lock_free,
              "the stop flag is set from a signal handler");
static_assert(decltype(localSearchStarted)::is_always_lock_free,
              "the search phase is read from a signal handler");
static_assert(decltype(resultOutputStarted)::is_always_lock_free,
              "the output phase is read from a signal handler");
static_assert(decltype(runStartTime)::is_always_lock_free,
              "the run start is read from a signal handler");
static_assert(decltype(runStopRequested)::is_always_lock_free && decltype(answerAvailable)::is_always_lock_free &&
                  decltype(evaluationOutput)::is_always_lock_free,
              "the run flags are used from a signal handler");

size_t formatSignalLogLine(int64_t elapsedSeconds, const char* message, char* buffer,
                           size_t capacity) {
    constexpr int64_t kDaySeconds = 24 * 3600;
    // The same wrap as a UTC calendar conversion: modulo one day, and a
    // negative difference counts back from midnight.
    int64_t daySeconds = elapsedSeconds % kDaySeconds;
    if (daySeconds < 0) daySeconds += kDaySeconds;
    const int fields[3] = {static_cast<int>(daySeconds / 3600),
                           static_cast<int>(daySeconds / 60 % 60),
                           static_cast<int>(daySeconds % 60)};

    size_t length = 0;
    auto put = [&](char c) {
        if (length < capacity) buffer[length] = c;
        ++length;
    };
    put('c');
    put(' ');
    for (int i = 0; i < 3; ++i) {
        if (i > 0) put(':');
        put(static_cast<char>('0' + fields[i] / 10));
        put(static_cast<char>('0' + fields[i] % 10));
    }
    put(' ');
    for (const char* c = message; *c != '\0'; ++c) put(*c);
    put('\n');
    return length <= capacity ? length : 0;
}

namespace {

void writeSignalLogLine(const char* message) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    const int64_t elapsedSeconds =
        (nanoseconds - runStartTime.load(std::memory_order_relaxed)) / 1000000 / 1000;
    char line[64];
    const size_t length = formatSignalLogLine(elapsedSeconds, message, line, sizeof line);
    if (length > 0) {
        // One write: nothing to do if it fails, the handler cannot report.
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, length);
    }
}

// Under option mse. Before the run has an answer the answer is "s UNKNOWN",
// whatever stage runs (reading, the CDCL start, ...): the handler prints it
// and ends the process, which no stage can delay. Once there is an answer,
// or the output has begun, the stages are asked to stop and the main flow
// checks and prints the answer; a later signal changes nothing.
void onEvaluationSignal() {
    runStopRequested.store(true);
    if (SrSolver* search = activeLocalSearch) search->stopRequested.store(true, std::memory_order_relaxed);
    if (answerAvailable.load() || resultOutputStarted.load()) return;
    static const char kUnknown[] = "s UNKNOWN\n";
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, kUnknown, sizeof kUnknown - 1);
    _exit(0);
}

}  // namespace

void onTerminationSignal(int) {
    if (evaluationOutput.load(std::memory_order_relaxed)) {
        onEvaluationSignal();
        return;
    }
    runStopRequested.store(true, std::memory_order_relaxed);
    SrSolver* search = activeLocalSearch;
    if (search != nullptr || localSearchStarted.load(std::memory_order_relaxed)) {
        if (!resultOutputStarted.load(std::memory_order_relaxed)) writeSignalLogLine("plan exit srsolver");
        if (search != nullptr) search->stopRequested.store(true, std::memory_order_relaxed);
        return;
    }
    if (activeSatSolver != nullptr) {
        writeSignalLogLine("plan exit satsolver");
        _exit(0);
    }
    _exit(0);
}

namespace {

void installFor(int signalNumber) {
    struct sigaction action{};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Either signal waits while the handler runs for the other one.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installTerminationHandler() { installFor(SIGTERM); }

void installInterruptHandler() { installFor(SIGINT); }
