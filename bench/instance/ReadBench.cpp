// Reading speed of the WCNF reader.
//
//   instance_read_bench [-preproc] FILE...
//       for every file: the bare decompression through the same source the
//       reader uses (what `zcat FILE > /dev/null` does), then readWcnfFile
//       as the solver runs it (labelling, propagation with -preproc,
//       building of the working instance), each as seconds and MB/s of
//       decompressed input, and the process's peak resident set size.
//   instance_read_bench --read-only [-preproc] FILE
//       only readWcnfFile, then the process ends without destroying the
//       working instance, as the solver ends its run; a wall-clock timer
//       around the whole process then measures the read as the program
//       pays for it (bench/instance_read.sh does that).
//   instance_read_bench --tokenise FILE...
//       only the tokeniser: every clause line's numbers read as the reader
//       reads them, without building anything (the floor of reading).
//   instance_read_bench --dump [-preproc] FILE...
//       the dump of the working instance instead (used to check that
//       different encodings of one instance read the same and that a change
//       to the reader leaves its result alone); the reader's log lines,
//       which start with "c ", come before it.
//
// Run one file per process to see each file's own peak.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Reads every number of the clause lines of `path` (comment and problem
// lines skipped); returns a checksum so that nothing is optimised away.
uint64_t tokeniseOnly(const std::string& path) {
    BufferedGzipReader input;
    if (!input.open(path)) return 0;
    uint64_t sum = 0;
    while (input.skipWhitespace()) {
        const int first = input.current();
        if (first == 'c' || first == 'p') {
            input.skipLine();
            continue;
        }
        if (first == 'h') input.advance();
        else sum += input.readUnsigned64("weight");
        for (int32_t literal; (literal = input.readSigned32("literal")) != 0;) sum += static_cast<uint32_t>(literal);
    }
    return sum;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    bool dump = false;
    bool readOnly = false;
    bool tokenise = false;
    Solvers::preproc.value = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--dump") == 0) dump = true;
        else if (std::strcmp(argv[first], "--read-only") == 0) readOnly = true;
        else if (std::strcmp(argv[first], "--tokenise") == 0) tokenise = true;
        else if (std::strcmp(argv[first], "-preproc") == 0) Solvers::preproc.value = true;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--dump | --read-only | --tokenise] [-preproc] FILE...\n", argv[0]);
        return 2;
    }
    if (readOnly) {
        // The working instance is never destroyed: the solver's run ends by
        // immediate process termination as well.
        auto* working = new MaxSatInstance;
        const auto start = std::chrono::steady_clock::now();
        readWcnfFile(argv[first], *working, 100000);
        std::fprintf(stderr, "%s: read %.3f s, clauses %d, peak RSS %ld MB\n", argv[first], secondsSince(start),
                     working->nClauses, peakResidentKilobytes() / 1024);
        std::fflush(nullptr);
        std::_Exit(0);
    }
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        if (tokenise) {
            const auto start = std::chrono::steady_clock::now();
            const uint64_t sum = tokeniseOnly(path);
            std::fprintf(stderr, "%s: tokenise %.3f s (checksum %llu)\n", path.c_str(), secondsSince(start),
                         static_cast<unsigned long long>(sum));
            continue;
        }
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
