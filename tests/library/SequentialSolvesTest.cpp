// Many solves one after another hold no more memory than the first ones:
// each solve frees its run. The count is ANYMAXSAT_SEQUENTIAL_SOLVES (1000
// by default; the sanitizer build runs 100, and there its leak checker
// watches every allocation instead of the resident set, which its
// quarantine of freed memory grows). And a solve holds its instance text
// only while the reader reads it.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "LibraryTestSupport.hpp"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

TEST(LibrarySequentialSolves, DoNotGrowTheResidentSet) {
    const char* configured = std::getenv("ANYMAXSAT_SEQUENTIAL_SOLVES");
    const int solves = configured != nullptr ? std::atoi(configured) : kSanitized ? 100 : 1000;
    std::mt19937 random(8);
    const TestInstance instance = randomInstance(random, 60, 40, 200, 50);
    const auto solveOnce = [&](const char* options) {
        anymaxsat::Solver solver;
        addTo(solver, instance);
        solver.set_options(options);
        solver.set_limits({.seconds = 0, .flips = 2000});
        const anymaxsat::Result result = solver.solve();
        ASSERT_EQ(result.status == anymaxsat::Status::Feasible || result.status == anymaxsat::Status::Optimum, true);
        ASSERT_EQ(costOf(instance, result.model), result.cost);
    };
    const char* optionSets[] = {"-seed 1", "-search 1 -seed 2", "-satimprove -seed 3"};
    const int warmUp = solves / 10;
    for (int i = 0; i < warmUp; ++i) solveOnce(optionSets[i % 3]);
    const long before = residentKilobytes();
    for (int i = warmUp; i < solves; ++i) solveOnce(optionSets[i % 3]);
    const long after = residentKilobytes();
    if (!kSanitized) {
        EXPECT_LT(after - before, 2048) << before << " kB before, " << after << " kB after";
    }
}

// The bytes in the process's files in memory (memfd), where a solve hands
// its instance text to the reader.
long memoryFileBytes() {
    long total = 0;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    while (const dirent* entry = readdir(folder)) {
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        char target[256];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        target[length] = 0;
        struct stat status;
        if (std::string(target).find("memfd:") != std::string::npos && stat(path.c_str(), &status) == 0)
            total += status.st_size;
    }
    closedir(folder);
    return total;
}

// The text is needed only while the reader builds the solve's instance:
// from the first log line after reading on, it takes no memory.
TEST(LibrarySequentialSolves, TheInstanceTextLeavesMemoryOnceRead) {
    std::mt19937 random(9);
    const TestInstance instance = randomInstance(random, 300, 200, 2000, 100);
    anymaxsat::Solver solver;
    addTo(solver, instance);
    long largestBeforeReading = 0;
    long largestAfterReading = -1;
    bool read = false;
    solver.on_log([&](std::string_view line) {
        read = read || line.find("model has nClauses") != std::string_view::npos;
        long& largest = read ? largestAfterReading : largestBeforeReading;
        largest = std::max(largest, memoryFileBytes());
    });
    solver.set_limits({.seconds = 0, .flips = 2000});
    solver.solve();
    ASSERT_TRUE(read);
    EXPECT_GT(largestBeforeReading, 10000) << "the text was not in a file in memory while it was read";
    EXPECT_EQ(largestAfterReading, 0);
}

}  // namespace
