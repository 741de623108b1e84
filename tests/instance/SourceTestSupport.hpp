#pragma once
// Helpers for the tests of the decompressing sources: text that does not
// compress to a run of repeats, the same text in every compression, and a
// record of everything a source yields.

#include <cstdint>
#include <string>

#include "instance/DecompressingSource.hpp"

namespace instance_test {

enum class Compression { Plain, Gzip, Xz, Bzip2 };

// Clause lines with varied numbers, `bytes` or a little more.
std::string clauseText(size_t bytes);
// `text` compressed as xz or as bzip2 with 100 kB blocks (so that a few
// hundred kilobytes make several blocks).
std::string compressed(Compression compression, const std::string& text);
// `text` as scratch file `name` in `compression`; returns its path.
std::string writeCompressed(const std::string& name, Compression compression, const std::string& text);
std::string fileBytes(const std::string& path);

// Everything a source yields: its bytes, then how it stopped.
struct Drained {
    std::string bytes;
    int32_t last = 1;  // 0 at the end, -1 on a failure
    std::string failure;
    bool operator==(const Drained&) const = default;
};
// Reads `source` to its end or failure in calls of `capacity` bytes, and
// checks that the end or the failure stays.
Drained drain(DecompressingSource& source, int32_t capacity);

}  // namespace instance_test
