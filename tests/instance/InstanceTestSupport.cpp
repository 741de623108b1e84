/*
 * Supplies the instance tests with scratch files, forked children, hand-built clauses and a
 * settable run clock. Scratch files and the captured output of children share one directory per
 * process, created on first use, and a later write under the same name replaces the earlier file.
 * The clock and option helpers change global state that lasts until the next call.
 */
#include "InstanceTestSupport.hpp"

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "options/OptionTable.hpp"
#include "run/RunClock.hpp"

namespace instance_test {

namespace {
std::string scratchDirectory() {
    static const std::string directory = [] {
        std::string pattern = testing::TempDir() + "instance_tests_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        // Removed when the test process ends; children that end through
        // exit() run the handler too and must leave the directory alone.
        static const std::string removeAtExit = pattern;
        static const pid_t owner = getpid();
        // atexit takes a plain function pointer, so the handler cannot capture and reads statics
        // instead. They are initialised before it is registered, so it runs before removeAtExit is
        // destroyed.
        std::atexit([] {
            if (getpid() == owner) std::filesystem::remove_all(removeAtExit);
        });
        return pattern;
    }();
    return directory;
}

std::string readWhole(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}
}  // namespace

std::string scratchPath(const std::string& name) { return scratchDirectory() + "/" + name; }

std::string writeScratchFile(const std::string& name, const std::string& content) {
    const std::string path = scratchPath(name);
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the caller gets the path.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string writeScratchGzipFile(const std::string& name, const std::string& content) {
    const std::string path = scratchPath(name);
    gzFile file = gzopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("gzopen failed");
    gzwrite(file, content.data(), static_cast<unsigned>(content.size()));
    gzclose(file);
    return path;
}

ChildOutcome runInChild(const std::function<void()>& body) {
    static int counter = 0;
    const std::string outPath = scratchPath("child" + std::to_string(++counter) + ".out");
    const std::string errPath = outPath + ".err";
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr))
            _exit(99);
        body();
        // _exit skips the stdio flush and the atexit handlers, so buffered output has to be
        // written here.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    int rawStatus = 0;
    waitpid(child, &rawStatus, 0);
    ChildOutcome outcome;
    // A child killed by a signal reports 128 plus its number, so SIGABRT (6) gives 134.
    outcome.status = WIFEXITED(rawStatus) ? WEXITSTATUS(rawStatus) : 128 + WTERMSIG(rawStatus);
    outcome.out = readWhole(outPath);
    outcome.err = readWhole(errPath);
    return outcome;
}

WeightedClause clauseOf(std::initializer_list<int> literals, uint64_t weight) {
    WeightedClause clause;
    clause.weight = weight;
    // Literal -3 becomes variable 2, negative; 0 is not a valid literal.
    for (const int x : literals)
        clause.literals.push_back(makeModelLiteral(static_cast<uint32_t>(std::abs(x) - 1), x > 0));
    return clause;
}

void setElapsedMilliseconds(int64_t milliseconds) {
    elapsedTimeStamp();  // the first stamp restarts the clock; take it now
    // Moves the start back: 5 ms puts it 5,000,000 ns before now.
    runStartTime = realTimeNanoseconds() - milliseconds * 1000000;
}

void resetReadSettings(bool preproc) {
    Solvers::preproc.value = preproc;
    Solvers::verbose.value = false;
    setElapsedMilliseconds(0);
}

}  // namespace instance_test
