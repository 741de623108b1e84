// Search speed and memory of the local search on one instance file.
//
// Reads the file with the WCNF reader (as the pipeline does, without unit
// and pure propagation), starts the search from the all-false assignment
// and runs it for a wall-clock budget. Prints one tab-separated line:
//   file  vars  clauses  occurrences  iterations  clauseVisits  seconds
//   Mvisits/s (wall)  Mvisits/s (user CPU time)  decompressedMiB
//   rssAfterReadMiB  peakRssAfterReadMiB  solverConstructionMiB  peakRssMiB
//   peak/decompressed
// The search's own log lines go to /dev/null while it runs.
//
// Usage: localsearch_speed FILE [SECONDS] [SEED]

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "instance/WcnfReader.hpp"
#include "localsearch/SrSolver.hpp"
#include "run/RunClock.hpp"

namespace {

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
double statusMiB(const char* key) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0.0;
    char line[256];
    double mib = 0.0;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            mib = std::strtod(line + keyLength + 1, nullptr) / 1024.0;
            break;
        }
    }
    std::fclose(status);
    return mib;
}

double decompressedMiB(const std::string& file) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) return 0.0;
    std::vector<char> buffer(1 << 20);
    uint64_t total = 0;
    int got = 0;
    while ((got = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) total += static_cast<uint64_t>(got);
    gzclose(in);
    return static_cast<double>(total) / (1024.0 * 1024.0);
}

// Sends standard output to /dev/null until restored.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

double userSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SECONDS] [SEED]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const int32_t budget = argc > 2 ? std::atoi(argv[2]) : 5;
    const int32_t seed = argc > 3 ? std::atoi(argv[3]) : 0;

    MaxSatInstance working;
    {
        QuietStdout quiet;
        readWcnfFile(file, working, 2147483647);
    }
    const double rssAfterRead = statusMiB("VmRSS");
    const double peakAfterRead = statusMiB("VmHWM");

    SearchParameters parameters;
    parameters.seed = seed;
    parameters.timeoutSeconds = static_cast<int32_t>(elapsedWholeSeconds()) + budget;
    SrSolver solver(working, parameters, nullptr, nullptr);
    const double solverMiB = statusMiB("VmRSS") - rssAfterRead;

    const double cpuStart = userSeconds();
    const auto start = std::chrono::steady_clock::now();
    {
        QuietStdout quiet;
        solver.solve(BitVector());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = userSeconds() - cpuStart;

    const double decompressed = decompressedMiB(file);
    const double peak = statusMiB("VmHWM");
    const char* base = std::strrchr(file.c_str(), '/');
    std::printf("%s\t%d\t%d\t%zu\t%d\t%llu\t%.2f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.2f\n", base ? base + 1 : file.c_str(),
                working.nVars, working.nClauses, solver.occurrenceEntries.size(), solver.iteration,
                static_cast<unsigned long long>(solver.clauseVisits), seconds,
                static_cast<double>(solver.clauseVisits) / seconds / 1e6,
                static_cast<double>(solver.clauseVisits) / cpuSeconds / 1e6, decompressed, rssAfterRead, peakAfterRead, solverMiB, peak,
                decompressed > 0 ? peak / decompressed : 0.0);
    return 0;
}
