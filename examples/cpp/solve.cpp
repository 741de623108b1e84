// A program on the anymaxsat library: a small instance given clause by
// clause (or a WCNF file named on the command line), solved with a flip
// limit, each improvement printed as it comes, then the result.
//
//   solve [INSTANCE.wcnf] [OPTION WORDS...]

#include <anymaxsat/anymaxsat.hpp>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    anymaxsat::Solver solver;
    try {
        if (argc > 1) {
            solver.read(argv[1]);
        } else {
            // At least one of 1, 2, 3; each costs its weight when true, and
            // 1 with 3 together costs 4 more.
            solver.add_hard({1, 2, 3});
            solver.add_soft({-1}, 3);
            solver.add_soft({-2}, 5);
            solver.add_soft({-3}, 2);
            solver.add_soft({-1, -3}, 4);
        }
        std::string options = "-satimprove";
        for (int i = 2; i < argc; ++i) options += std::string(" ") + argv[i];
        solver.set_options(options);
    } catch (const anymaxsat::Error& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
    solver.set_limits({.seconds = 10, .flips = 100000});
    solver.on_improve([](const anymaxsat::Improvement& improvement) {
        std::printf("improved to %llu after %.3f s\n", static_cast<unsigned long long>(improvement.cost),
                    improvement.seconds);
    });
    const anymaxsat::Result result = solver.solve();
    const char* status = result.status == anymaxsat::Status::Optimum    ? "optimum"
                         : result.status == anymaxsat::Status::Feasible ? "feasible"
                         : result.status == anymaxsat::Status::Infeasible ? "infeasible"
                                                                          : "unknown";
    std::printf("status %s\n", status);
    if (result.status == anymaxsat::Status::Optimum || result.status == anymaxsat::Status::Feasible) {
        std::printf("o %llu\nv", static_cast<unsigned long long>(result.cost));
        for (size_t v = 1; v <= result.model.size(); ++v) std::printf(" %s%zu", result.model[v - 1] ? "" : "-", v);
        std::printf("\n");
    }
    return 0;
}
