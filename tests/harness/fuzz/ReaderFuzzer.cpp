// Fuzz target for the two input readers: the WCNF reader (readWcnfFile) and
// the starting-assignment reader (readAssignmentFile).
//
// Input layout: the first byte selects the reader and the encoding, the rest
// is the file's content.
//   bit 0: 0 = WCNF instance, 1 = assignment file
//   bit 1: 1 = write the content gzip-compressed (the readers go through
//          zlib's stream interface either way)
//
// The readers end the process on malformed input (status 1 for a wrong
// problem line, 3 for a tokeniser error), so every input runs in a forked
// child: exit statuses 0, 1 and 3 are the readers' defined outcomes, and 4
// reports a declared size too large to allocate; anything else (a sanitizer
// report, which must then use another exit status, a signal, another status)
// is a fault and makes the parent abort, which libFuzzer records as a crash
// with the input.
//
// Coverage from a child would be lost with its copy-on-write pages, so before
// the first fork the pages holding the compiler's coverage counters are
// remapped as shared memory: the child's counter updates then land in the
// parent, and libFuzzer's feedback works as in an in-process target.
//
// Built without libFuzzer (no -fsanitize=fuzzer), the file also provides a
// main that replays the files named on its command line, so that the corpus
// of past findings runs as an ordinary test.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "instance/MaxSatInstance.hpp"
#include "instance/WcnfReader.hpp"
#if __has_include("instance/AssignmentFile.hpp")
#include "instance/AssignmentFile.hpp"
#include "FuzzReplay.hpp"
#define READER_FUZZ_ASSIGNMENT_FILES 1
#endif

namespace {
// Address ranges of the compiler's inline 8-bit coverage counters, as the
// instrumented code announces them to libFuzzer at start-up (one announcement
// per object file, mostly of the same range). Plain arrays: they are filled
// by module constructors, before any dynamic initialisation could run.
struct CounterRange {
    uint8_t* start;
    uint8_t* stop;
};
CounterRange counterRanges[16];
size_t counterRangeCount = 0;
}  // namespace

#ifdef READER_FUZZ_WITH_LIBFUZZER
// The fuzz build links with --wrap for this call, so that the announcement
// passes through here on its way to libFuzzer.
extern "C" void __real___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop) {
    bool known = false;
    for (size_t i = 0; i < counterRangeCount; ++i) {
        known = known || (counterRanges[i].start == start && counterRanges[i].stop == stop);
    }
    if (!known && counterRangeCount < sizeof counterRanges / sizeof counterRanges[0]) {
        counterRanges[counterRangeCount++] = {start, stop};
    }
    __real___sanitizer_cov_8bit_counters_init(start, stop);
}
#endif

namespace {

constexpr int outOfMemoryStatus = 4;

// Copies whole pages, redzones of neighbouring globals included: the copy
// must not be checked by AddressSanitizer.
__attribute__((no_sanitize("address", "undefined"))) void copyPages(volatile uint8_t* to,
                                                                    const volatile uint8_t* from,
                                                                    size_t length) {
    for (size_t i = 0; i < length; ++i) to[i] = from[i];
}

void shareRange(uintptr_t first, uintptr_t last) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = first & ~(page - 1);
    const uintptr_t end = (last + page - 1) & ~(page - 1);
    const size_t length = end - begin;
    auto* original = reinterpret_cast<uint8_t*>(begin);
    const int fd = memfd_create("coverage-counters", 0);
    void* staging = MAP_FAILED;
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(length)) == 0) {
        staging = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    bool shared = false;
    if (staging != MAP_FAILED) {
        copyPages(static_cast<uint8_t*>(staging), original, length);
        munmap(staging, length);
        shared = mmap(original, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) !=
                 MAP_FAILED;
    }
    if (!shared) std::perror("sharing the coverage counters failed; fuzzing goes on without feedback");
    if (fd >= 0) close(fd);
}

void shareCoverageWithChildren() {
    for (size_t i = 0; i < counterRangeCount; ++i) {
        shareRange(reinterpret_cast<uintptr_t>(counterRanges[i].start),
                   reinterpret_cast<uintptr_t>(counterRanges[i].stop));
    }
}

std::string inputPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/reader-fuzz-" + std::to_string(getpid());
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size, bool compressed) {
    if (compressed) {
        gzFile out = gzopen(path.c_str(), "wb");
        if (out == nullptr) return false;
        const bool ok = size == 0 || gzwrite(out, data, static_cast<unsigned>(size)) > 0;
        return gzclose(out) == Z_OK && ok;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

// Runs one reader in the child. Its log lines go to /dev/null; standard error
// stays open for the sanitizer reports.
[[noreturn]] void readInChild(const std::string& path, bool assignmentFile) {
    // The readers end through exit(); libFuzzer's own exit handler would
    // report that as a crash of the target. Registered last, this handler
    // runs first and ends the child with the readers' status unchanged.
    on_exit([](int status, void*) { _exit(status); }, nullptr);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
    }
    try {
        if (assignmentFile) {
#ifdef READER_FUZZ_ASSIGNMENT_FILES
            BitVector values = readAssignmentFile(path.c_str());
            (void)values;
#endif
        } else {
            MaxSatInstance instance;
            (void)readWcnfFile(path.c_str(), instance, 2147483647);
        }
    } catch (const std::bad_alloc&) {
        // The reader sizes its vectors from the counts declared on the
        // problem line; counts too large to allocate are a known limit, not a
        // memory fault.
        _exit(outOfMemoryStatus);
    }
    _exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool shared = (shareCoverageWithChildren(), true);
    (void)shared;
    if (size == 0) return 0;
    const bool assignmentFile = (data[0] & 1) != 0;
    const bool compressed = (data[0] & 2) != 0;
    const std::string path = inputPath();
    if (!writeInput(path, data + 1, size - 1, compressed)) {
        std::perror("cannot write the fuzz input file");
        std::abort();
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::abort();
    }
    if (child == 0) readInChild(path, assignmentFile);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    unlink(path.c_str());
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0 || code == 1 || code == 3 || code == outOfMemoryStatus) return 0;
        std::fprintf(stderr, "reader child ended with exit status %d\n", code);
    } else if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "reader child killed by signal %d\n", WTERMSIG(status));
    }
    std::abort();
}

#ifndef READER_FUZZ_WITH_LIBFUZZER
// Replay mode: each argument is a saved input.
int main(int argc, char** argv) { return replayFuzzInputs(argc, argv, LLVMFuzzerTestOneInput); }
#endif
