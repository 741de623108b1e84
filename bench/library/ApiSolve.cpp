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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"

namespace {

// Reads a (gzipped) WCNF file token by token into the solver.
bool loadIntoSolver(const char* path, anymaxsat::Solver& solver) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return false;
    std::string line;
    std::vector<char> buffer(1 << 16);
    uint64_t top = 0;
    bool topStated = false;
    std::vector<int32_t> clause;
    while (gzgets(file, buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
        line = buffer.data();
        while (!line.empty() && line.back() != '\n' && !gzeof(file)) {
            if (gzgets(file, buffer.data(), static_cast<int>(buffer.size())) == nullptr) break;
            line += buffer.data();
        }
        const char* p = line.c_str();
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == 'c' || *p == '\n' || *p == '\0') continue;
        if (*p == 'p') {
            unsigned long long vars = 0, clauses = 0, stated = 0;
            const int n = std::sscanf(p, "p wcnf %llu %llu %llu", &vars, &clauses, &stated);
            if (n == 3) {
                top = stated;
                topStated = true;
            }
            continue;
        }
        bool hard = false;
        uint64_t weight = 0;
        char* end = nullptr;
        if (*p == 'h') {
            hard = true;
            ++p;
        } else {
            weight = std::strtoull(p, &end, 10);
            p = end;
            hard = topStated && weight == top;
        }
        clause.clear();
        for (;;) {
            const long literal = std::strtol(p, &end, 10);
            if (end == p || literal == 0) break;
            clause.push_back(static_cast<int32_t>(literal));
            p = end;
        }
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
        if (std::strcmp(argv[i], "--memory") == 0) memory = true;
        else if (std::strcmp(argv[i], "--flips") == 0 && i + 1 < argc) flips = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--options") == 0 && i + 1 < argc) options = argv[++i];
        else path = argv[i];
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
