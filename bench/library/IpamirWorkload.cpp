// An incremental IPAMIR workload of 200 solves, run three times: on one
// solver that keeps its state between solves (the best assignment as the
// next start, and the clauses its solves learnt), on one that keeps the
// start only, and afresh (a new solver given every clause again for each
// solve). Between solves the workload adds hard clauses and soft literals,
// changes weights and assumes activation literals, the way applications
// of the incremental track use the interface.
//
//   ipamir_workload [SOLVES] [SEED] [OUT_PREFIX]
//
// Every answer is checked here: its cost recomputed from the clauses and
// the assumptions, every hard clause satisfied, all runs with the same
// answers. The last solve with a solution has its instance (assumptions as
// unit clauses) and answer, of the run that keeps the learnt clauses,
// written to OUT_PREFIX.wcnf and OUT_PREFIX.out for tools/check-result.
// Prints the total time of each run's solves (with the calls that hand over
// the clauses) and how many clauses the last solve was given.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "api/IpamirLearntClauses.hpp"
#include "ipamir.h"

namespace {

constexpr int32_t kVariables = 60;

struct Step {
    std::vector<std::vector<int32_t>> hard;  // added in this step
    std::vector<std::pair<int32_t, uint64_t>> soft;
    std::vector<int32_t> assumptions;
};

std::vector<Step> workload(int solves, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> variable(1, kVariables);
    const auto literal = [&] { return random() % 2 ? variable(random) : -variable(random); };
    std::vector<Step> steps(static_cast<size_t>(solves));
    for (int32_t v = 1; v <= kVariables; ++v) steps[0].soft.push_back({v, 1 + random() % 5});
    for (int k = 0; k < 80; ++k) steps[0].hard.push_back({literal(), literal(), literal()});
    for (int s = 1; s < solves; ++s) {
        Step& step = steps[static_cast<size_t>(s)];
        // A constraint guarded by an activation literal beyond the instance's
        // variables, assumed in some of the solves.
        const int32_t activation = kVariables + s;
        step.hard.push_back({-activation, literal(), literal()});
        step.hard.push_back({literal(), literal(), literal()});
        step.soft.push_back({literal(), 1 + random() % 5});
        if (random() % 2) step.assumptions.push_back(activation);
        if (random() % 3 == 0) step.assumptions.push_back(literal());
    }
    return steps;
}

struct Answer {
    int code;
    uint64_t cost;
};

// The instance as it stands after step `last`.
struct Instance {
    std::vector<std::vector<int32_t>> hard;
    std::map<int32_t, uint64_t> soft;
};

uint64_t checkedCost(void* solver, const Instance& instance, const std::vector<int32_t>& assumptions) {
    const auto holds = [&](int32_t literal) { return ipamir_val_lit(solver, literal) == literal; };
    for (const auto& clause : instance.hard) {
        bool satisfied = false;
        for (const int32_t l : clause) satisfied = satisfied || holds(l);
        if (!satisfied) {
            std::fprintf(stderr, "WRONG RESULT: a hard clause is falsified\n");
            std::exit(1);
        }
    }
    for (const int32_t l : assumptions)
        if (!holds(l)) {
            std::fprintf(stderr, "WRONG RESULT: an assumption is falsified\n");
            std::exit(1);
        }
    uint64_t cost = 0;
    for (const auto& [l, w] : instance.soft)
        if (holds(l)) cost += w;
    if (cost != ipamir_val_obj(solver)) {
        std::fprintf(stderr, "WRONG RESULT: val_obj %llu, recomputed %llu\n",
                     static_cast<unsigned long long>(ipamir_val_obj(solver)), static_cast<unsigned long long>(cost));
        std::exit(1);
    }
    return cost;
}

void give(void* solver, const Step& step) {
    for (const auto& clause : step.hard) {
        for (const int32_t l : clause) ipamir_add_hard(solver, l);
        ipamir_add_hard(solver, 0);
    }
    for (const auto& [l, w] : step.soft) ipamir_add_soft_lit(solver, l, w);
}

// How a run treats its solver: a new one for each solve, or one for all
// that keeps the start only or also the learnt clauses.
enum class Keep { Nothing, Start, StartAndClauses };

std::vector<Answer> run(const std::vector<Step>& steps, Keep keeping, double& seconds, const std::string& outPrefix,
                        size_t& lastGiven) {
    std::vector<Answer> answers;
    Instance instance;
    const bool keep = keeping != Keep::Nothing;
    void* kept = keep ? ipamir_init() : nullptr;
    if (kept != nullptr) ipamirKeepLearntClauses(kept, keeping == Keep::StartAndClauses);
    seconds = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& clause : steps[s].hard) instance.hard.push_back(clause);
        for (const auto& [l, w] : steps[s].soft) instance.soft[l] = w;
        void* solver = kept;
        if (!keep) {
            solver = ipamir_init();
            ipamirKeepLearntClauses(solver, false);
            for (size_t t = 0; t <= s; ++t) give(solver, steps[t]);
        } else {
            give(solver, steps[s]);
        }
        for (const int32_t l : steps[s].assumptions) ipamir_assume(solver, l);
        const int code = ipamir_solve(solver);
        lastGiven = ipamirClausesGivenToLastSolve(solver);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        uint64_t cost = 0;
        if (code == 30 || code == 20) cost = checkedCost(solver, instance, steps[s].assumptions);
        answers.push_back({code, cost});
        if ((code == 30 || code == 20) && !outPrefix.empty()) {
            std::ofstream wcnf(outPrefix + ".wcnf"), out(outPrefix + ".out");
            uint64_t softSum = 0;
            for (const auto& [l, w] : instance.soft) softSum += w;
            const int32_t vars = kVariables + static_cast<int32_t>(steps.size());
            wcnf << "p wcnf " << vars << " " << instance.hard.size() + steps[s].assumptions.size() + instance.soft.size()
                 << " " << softSum + 1 << "\n";
            for (const auto& clause : instance.hard) {
                wcnf << softSum + 1;
                for (const int32_t l : clause) wcnf << " " << l;
                wcnf << " 0\n";
            }
            for (const int32_t l : steps[s].assumptions) wcnf << softSum + 1 << " " << l << " 0\n";
            for (const auto& [l, w] : instance.soft) wcnf << w << " " << -l << " 0\n";
            out << "o " << cost << "\nv";
            for (int32_t v = 1; v <= vars; ++v) out << " " << (ipamir_val_lit(solver, v) == v ? v : -v);
            out << "\n";
        }
        if (!keep) ipamir_release(solver);
    }
    if (keep) ipamir_release(kept);
    return answers;
}

bool sameAnswers(const std::vector<Answer>& a, const std::vector<Answer>& b, const char* name) {
    for (size_t s = 0; s < a.size(); ++s) {
        if (a[s].code != b[s].code || (a[s].code == 30 && a[s].cost != b[s].cost)) {
            std::fprintf(stderr, "WRONG RESULT: solve %zu: %s %d/%llu, afresh %d/%llu\n", s, name, a[s].code,
                         static_cast<unsigned long long>(a[s].cost), b[s].code,
                         static_cast<unsigned long long>(b[s].cost));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int solves = argc > 1 ? std::atoi(argv[1]) : 200;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const std::string outPrefix = argc > 3 ? argv[3] : "";
    const std::vector<Step> steps = workload(solves, seed);
    double clausesSeconds = 0, startSeconds = 0, freshSeconds = 0;
    size_t given = 0, unused = 0;
    const std::vector<Answer> fresh = run(steps, Keep::Nothing, freshSeconds, "", unused);
    const std::vector<Answer> start = run(steps, Keep::Start, startSeconds, "", unused);
    const std::vector<Answer> clauses = run(steps, Keep::StartAndClauses, clausesSeconds, outPrefix, given);
    if (!sameAnswers(start, fresh, "start kept") || !sameAnswers(clauses, fresh, "clauses kept")) return 1;
    int optimal = 0, unsat = 0;
    for (const Answer& answer : clauses) {
        optimal += answer.code == 30;
        unsat += answer.code == 10;
    }
    std::printf("%d solves (%d optimal, %d unsatisfiable), the same answers every way\n", solves, optimal, unsat);
    std::printf("start and learnt clauses kept: %.2f s, start kept: %.2f s, afresh: %.2f s (clauses/start %.3f)\n",
                clausesSeconds, startSeconds, freshSeconds, clausesSeconds / startSeconds);
    std::printf("the last solve was given %zu kept clauses\n", given);
    return 0;
}
