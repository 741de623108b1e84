// The library's side of bench/library/compare.py: one instance solved
// through the C++ API, with the result printed as the program prints it
// ("o COST" and a "v" line) for tools/check-result, and the time of the
// solve call on a "c" line.
//
//   api_solve [--memory] [--flips N] [--options "WORDS"] FILE
//
// Without --memory the file goes through Solver::read. With --memory the
// driver reads it itself (gzip or plain, the "p wcnf N M TOP" and the
// hard-marked forms), frees its own copy and hands the clauses over with
// add_hard and add_soft: the instance loaded from memory.

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"

namespace {

// The lines of a (gzipped) file, read in pieces of a fixed buffer.
class Lines {
public:
    explicit Lines(gzFile file) : file_(file), buffer_(1 << 16) {}
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            if (at_ == filled_) {
                const int got = gzread(file_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
                if (got <= 0) return !line.empty();
                at_ = 0;
                filled_ = static_cast<size_t>(got);
            }
            const size_t start = at_;
            while (at_ < filled_ && buffer_[at_] != '\n') ++at_;
            line.append(buffer_.data() + start, at_ - start);
            if (at_ < filled_) {
                ++at_;
                return true;
            }
        }
    }

private:
    gzFile file_;
    std::vector<char> buffer_;
    size_t at_ = 0, filled_ = 0;
};

void skipSpace(const char*& p) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
}

// The unsigned number at p (false when there is none), p moved past it.
bool readUnsigned(const char*& p, uint64_t& value) {
    skipSpace(p);
    if (*p < '0' || *p > '9') return false;
    value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint64_t>(*p++ - '0');
    return true;
}

bool readLiteral(const char*& p, int32_t& literal) {
    skipSpace(p);
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t magnitude = 0;
    if (!readUnsigned(p, magnitude)) return false;
    literal = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

// Reads a (gzipped) WCNF file line by line into the solver.
bool loadIntoSolver(const char* path, anymaxsat::Solver& solver) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return false;
    Lines lines(file);
    std::string line;
    uint64_t top = 0;
    bool topStated = false;
    std::vector<int32_t> clause;
    while (lines.next(line)) {
        const char* p = line.c_str();
        skipSpace(p);
        if (*p == 'c' || *p == '\0') continue;
        if (*p == 'p') {
            // "p wcnf VARS CLAUSES TOP" states the hard weight.
            p += 1;
            skipSpace(p);
            if (std::strncmp(p, "wcnf", 4) != 0) continue;
            p += 4;
            uint64_t vars = 0, clauses = 0, stated = 0;
            if (readUnsigned(p, vars) && readUnsigned(p, clauses) && readUnsigned(p, stated)) {
                top = stated;
                topStated = true;
            }
            continue;
        }
        bool hard = false;
        uint64_t weight = 0;
        if (*p == 'h') {
            hard = true;
            ++p;
        } else {
            readUnsigned(p, weight);
            hard = topStated && weight == top;
        }
        clause.clear();
        for (int32_t literal = 0; readLiteral(p, literal) && literal != 0;) clause.push_back(literal);
        if (hard)
            solver.add_hard(clause);
        else
            solver.add_soft(clause, weight);
    }
    gzclose(file);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool memory = false;
    uint64_t flips = 0;
    std::string options;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory") == 0) {
            memory = true;
        } else if (std::strcmp(argv[i], "--flips") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            readUnsigned(text, flips);
        } else if (std::strcmp(argv[i], "--options") == 0 && i + 1 < argc) {
            options = argv[++i];
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: api_solve [--memory] [--flips N] [--options WORDS] FILE\n");
        return 2;
    }
    anymaxsat::Solver solver;
    try {
        if (memory) {
            if (!loadIntoSolver(path, solver)) {
                std::fprintf(stderr, "cannot open %s\n", path);
                return 2;
            }
        } else {
            solver.read(path);
        }
        solver.set_options(options);
        solver.set_limits({.seconds = 0, .flips = flips});
    } catch (const anymaxsat::Error& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const anymaxsat::Result result = solver.solve();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("c solve seconds %.3f\n", seconds);
    if (result.status == anymaxsat::Status::Optimum || result.status == anymaxsat::Status::Feasible) {
        std::printf("o %llu\n", static_cast<unsigned long long>(result.cost));
        std::string line = "v";
        for (size_t v = 1; v <= result.model.size(); ++v) {
            line += result.model[v - 1] ? " " : " -";
            line += std::to_string(v);
        }
        std::puts(line.c_str());
    }
    return 0;
}
