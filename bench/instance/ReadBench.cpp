// Reading speed of the WCNF reader.
//
// For every file named on the command line, in this order:
//   decode   the bare decompression through the same buffered reader
//            (what `zcat FILE > /dev/null` does),
//   read     readWcnfFile as the solver runs it (labelling, propagation
//            with -preproc, building of the working instance),
// each as MB/s of decompressed input, and the process's peak resident set
// size. Run one file per process to see each file's own peak.
//
// With --dump, prints the dump of the working instance instead (used to
// check that different encodings of one instance read the same); the
// reader's log lines, which start with "c ", come before it.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "instance/BufferedGzipReader.hpp"
#include "instance/DecompressingSource.hpp"
#include "instance/InstanceDump.hpp"
#include "instance/WcnfReader.hpp"
#include "options/OptionTable.hpp"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Decompressed size of `path`, read in the reader's blocks.
uint64_t decodeOnly(const std::string& path) {
    static uint8_t block[BufferedGzipReader::kBlockSize];
    const std::unique_ptr<DecompressingSource> source = openDecompressingSource(path);
    if (source == nullptr) return 0;
    uint64_t bytes = 0;
    for (int32_t n; (n = source->read(block, sizeof block)) > 0;) bytes += static_cast<uint64_t>(n);
    return bytes;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    bool dump = false;
    Solvers::preproc.value = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--dump") == 0) dump = true;
        else if (std::strcmp(argv[first], "-preproc") == 0) Solvers::preproc.value = true;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--dump] [-preproc] FILE...\n", argv[0]);
        return 2;
    }
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        if (dump) {
            // The reader's own log lines start with "c "; the dump's never do.
            MaxSatInstance working;
            readWcnfFile(path, working, 100000);
            std::fputs(dumpInstance(working).c_str(), stdout);
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        const uint64_t bytes = decodeOnly(path);
        const double decodeSeconds = secondsSince(start);

        start = std::chrono::steady_clock::now();
        MaxSatInstance working;
        readWcnfFile(path, working, 100000);
        const double readSeconds = secondsSince(start);

        const double megabytes = static_cast<double>(bytes) / 1e6;
        std::fprintf(stderr,
                     "%s: %.1f MB, decode %.3f s (%.0f MB/s), read %.3f s (%.0f MB/s), read/decode %.2f, "
                     "clauses %d, peak RSS %ld MB\n",
                     path.c_str(), megabytes, decodeSeconds, megabytes / decodeSeconds, readSeconds,
                     megabytes / readSeconds, readSeconds / decodeSeconds, working.nClauses,
                     peakResidentKilobytes() / 1024);
    }
    return 0;
}
