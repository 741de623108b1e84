// The SIGTERM handler in its three phases (the local search of either kind),
// the stop request it sets, and the time stamp it formats
// without library calls.

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "localsearch/SrSolver.hpp"
#include "pipeline/TerminationSignal.hpp"
#include "run/RunState.hpp"
#include "tests/pipeline/InstanceBuilder.hpp"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

std::string calendarStamp(int64_t seconds) {
    const time_t value = static_cast<time_t>(seconds);
    tm calendar{};
    gmtime_r(&value, &calendar);
    char text[16];
    strftime(text, sizeof text, "%H:%M:%S", &calendar);
    return text;
}

// True when `text` is `count` lines "c HH:MM:SS <message>".
bool isStampedLines(const std::string& text, const std::string& message, int count) {
    const std::string shape = "c 00:00:00 " + message + "\n";
    if (text.size() != shape.size() * static_cast<size_t>(count)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char expected = shape[i % shape.size()];
        const bool digit = expected == '0' && i % shape.size() < 10;
        if (digit ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != expected)
            return false;
    }
    return true;
}

TEST(TerminationSignal, StampReadsLikeEveryOtherLogLine) {
    for (const int64_t seconds : {0L, 7L, 90L, 3723L, 86399L, 86400L, 25L * 3600 + 5, 1000000L}) {
        SCOPED_TRACE(seconds);
        char line[64];
        const size_t length = formatSignalLogLine(seconds, "plan exit srsolver", line, sizeof line);
        EXPECT_EQ(std::string(line, length), "c " + calendarStamp(seconds) + " plan exit srsolver\n");
    }
    char tiny[8];
    EXPECT_EQ(formatSignalLogLine(0, "plan exit srsolver", tiny, sizeof tiny), 0u);
}

TEST(TerminationSignal, DuringTheLocalSearchEverySignalOnlyAsksTheSearchToStop) {
    const MaxSatInstance instance = buildInstance(1, 2, {{1, {1}}});
    SrSolver search(instance, SearchParameters{}, nullptr, nullptr);
    installTerminationHandler();
    activeLocalSearch = &search;
    CaptureStdout();
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    const std::string output = GetCapturedStdout();
    activeLocalSearch = nullptr;
    EXPECT_TRUE(search.stopRequested.load());
    EXPECT_TRUE(runStopRequested.exchange(false));
    EXPECT_TRUE(isStampedLines(output, "plan exit srsolver", 2)) << output;
}

TEST(TerminationSignal, DuringTheWeightingSearchTheSignalSetsTheRunStopRequest) {
    // The weighting search registers no object: the flag of the started
    // search keeps the process alive, and the search polls the stop request.
    installTerminationHandler();
    localSearchStarted = true;
    CaptureStdout();
    std::raise(SIGTERM);
    const std::string output = GetCapturedStdout();
    localSearchStarted = false;
    EXPECT_TRUE(runStopRequested.load());
    runStopRequested = false;
    EXPECT_TRUE(isStampedLines(output, "plan exit srsolver", 1)) << output;
}

TEST(TerminationSignal, OnceTheResultOutputHasBegunTheSignalWritesNothing) {
    const MaxSatInstance instance = buildInstance(1, 2, {{1, {1}}});
    SrSolver search(instance, SearchParameters{}, nullptr, nullptr);
    installTerminationHandler();
    activeLocalSearch = &search;
    resultOutputStarted = true;
    CaptureStdout();
    std::raise(SIGTERM);
    const std::string output = GetCapturedStdout();
    resultOutputStarted = false;
    activeLocalSearch = nullptr;
    runStopRequested.store(false);
    EXPECT_TRUE(search.stopRequested.load());
    EXPECT_EQ(output, "");
}

// The death tests fork (gtest's default style), so the child shares the
// parent's file name.

// Runs in the death-test child: stdout goes to `path`, then SIGTERM.
void raiseWithStdoutIn(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    std::raise(SIGTERM);
}

// The child's stdout; the file must exist, since the child created it.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.is_open()) << path;
    std::stringstream text;
    text << file.rdbuf();
    unlink(path.c_str());
    return text.str();
}

TEST(TerminationSignal, BeforeAnySolverRunsTheProcessEndsSilently) {
    const std::string path = testing::TempDir() + "signal_silent_" + std::to_string(getpid());
    EXPECT_EXIT(
        {
            installTerminationHandler();
            raiseWithStdoutIn(path.c_str());
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(contentsOf(path), "");
}

TEST(TerminationSignal, DuringTheSatBasedStartTheProcessEndsWithANotice) {
    const std::string path = testing::TempDir() + "signal_sat_" + std::to_string(getpid());
    EXPECT_EXIT(
        {
            installTerminationHandler();
            // The handler only tests the pointer; it never uses the solver.
            static char solverStandIn;
            activeSatSolver = reinterpret_cast<Glucose::Solver*>(&solverStandIn);
            raiseWithStdoutIn(path.c_str());
        },
        testing::ExitedWithCode(0), "");
    const std::string output = contentsOf(path);
    EXPECT_TRUE(isStampedLines(output, "plan exit satsolver", 1)) << output;
}

// Under option mse. Before the run has an answer, either signal prints
// "s UNKNOWN" and ends the process at once; afterwards it only asks the
// stages to stop and writes nothing.
TEST(TerminationSignal, EvaluationFormWithoutAnswerEndsWithUnknown) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        const std::string path = testing::TempDir() + "signal_unknown_" + std::to_string(getpid());
        EXPECT_EXIT(
            {
                installTerminationHandler();
                installInterruptHandler();
                evaluationOutput.store(true);
                const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(fd, STDOUT_FILENO);
                std::raise(signalNumber);
            },
            testing::ExitedWithCode(0), "");
        EXPECT_EQ(contentsOf(path), "s UNKNOWN\n");
    }
}

TEST(TerminationSignal, EvaluationFormWithAnAnswerAsksTheRunToStop) {
    const MaxSatInstance instance = buildInstance(1, 2, {{1, {1}}});
    SrSolver search(instance, SearchParameters{}, nullptr, nullptr);
    installTerminationHandler();
    installInterruptHandler();
    evaluationOutput.store(true);
    answerAvailable.store(true);
    activeLocalSearch = &search;
    CaptureStdout();
    std::raise(SIGTERM);
    std::raise(SIGINT);
    const std::string output = GetCapturedStdout();
    activeLocalSearch = nullptr;
    evaluationOutput.store(false);
    answerAvailable.store(false);
    signal(SIGINT, SIG_DFL);
    EXPECT_TRUE(search.stopRequested.load());
    EXPECT_TRUE(runStopRequested.load());
    runStopRequested.store(false);
    EXPECT_EQ(output, "");
}

}  // namespace
