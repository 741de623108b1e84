// The driver of bench/library/improve-model.py: api_solve (ApiSolve.cpp)
// with an improvement callback. It is a program of its own so that the
// callback's code leaves the resident pages of api_solve, whose peak RSS
// bench/library/compare.py sets against the program's, as they were.
//
//   api_improve [--flips N] [--options "WORDS"] --improve omitted|given FILE
//
// The callback has ImproveModel Omitted or Given, and every improvement
// delivered is printed as an "o" line before the result, which is printed
// in the MaxSAT Evaluation form then (so tools/check-result checks that the
// costs fall and that the last one is the result's). "c improvements N
// models M" says how many came and how many carried a model; "c last
// improvement is the result" is printed when the last one delivered has
// the result's cost. The time of the solve call is on a "c" line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"

int main(int argc, char** argv) {
    uint64_t flips = 0;
    std::string options;
    const char* path = nullptr;
    const char* improve = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flips") == 0 && i + 1 < argc) flips = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--options") == 0 && i + 1 < argc) options = argv[++i];
        else if (std::strcmp(argv[i], "--improve") == 0 && i + 1 < argc) improve = argv[++i];
        else path = argv[i];
    }
    if (path == nullptr || improve == nullptr) {
        std::fprintf(stderr, "usage: api_improve [--flips N] [--options WORDS] --improve omitted|given FILE\n");
        return 2;
    }
    anymaxsat::Solver solver;
    std::vector<uint64_t> improvements;
    size_t modelsSeen = 0;
    {
        const bool given = std::strcmp(improve, "given") == 0;
        if (!given && std::strcmp(improve, "omitted") != 0) {
            std::fprintf(stderr, "--improve takes omitted or given\n");
            return 2;
        }
        solver.on_improve(
            [&](const anymaxsat::Improvement& improvement) {
                improvements.push_back(improvement.cost);
                if (improvement.model != nullptr) ++modelsSeen;
            },
            given ? anymaxsat::ImproveModel::Given : anymaxsat::ImproveModel::Omitted);
    }
    // The limits first, then the file: an error of either ends the driver.
    anymaxsat::Result result;
    double seconds = 0;
    try {
        solver.set_limits({.seconds = 0, .flips = flips});
        solver.set_options(options);
        solver.read(path);
        const auto begin = std::chrono::steady_clock::now();
        result = solver.solve();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    } catch (const anymaxsat::Error& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
    std::printf("c solve seconds %.3f\n", seconds);
    std::printf("c improvements %zu models %zu\n", improvements.size(), modelsSeen);
    for (const uint64_t cost : improvements) std::printf("o %llu\n", static_cast<unsigned long long>(cost));
    // The MaxSAT Evaluation form, whose rules check a run of o lines.
    const bool solved = result.status == anymaxsat::Status::Optimum || result.status == anymaxsat::Status::Feasible;
    if (!solved) {
        std::puts(result.status == anymaxsat::Status::Infeasible ? "s UNSATISFIABLE" : "s UNKNOWN");
        return 0;
    }
    if (!improvements.empty() && improvements.back() == result.cost)
        std::puts("c last improvement is the result");
    else
        std::printf("o %llu\n", static_cast<unsigned long long>(result.cost));
    std::puts(result.status == anymaxsat::Status::Optimum ? "s OPTIMUM FOUND" : "s SATISFIABLE");
    std::string line = "v ";
    for (size_t v = 1; v <= result.model.size(); ++v) line += result.model[v - 1] ? '1' : '0';
    std::puts(line.c_str());
    return 0;
}
