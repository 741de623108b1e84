// simp_bench: the preprocessing solver against the plain solver.
//
//   simp_bench [-timeout=<seconds>] [-no-plain] [-freeze-soft] <file or directory>...
//   simp_bench -scaling
//
// For every DIMACS CNF file and every WCNF file (its hard clauses only;
// plain or gzip) it prints one line with the elimination time, the live
// variables and clauses before and after elimination, and the total solve
// times (loading included) through SimpSolver (simplify, eliminate, solve,
// extend the model) and through the plain Solver. Every model is checked
// against the clauses as read. The time limit (default 60 s) is the
// globalTimeLimit of each run, so elimination has a budget of a sixth of it.
// With -freeze-soft the variables of a WCNF file's soft clauses are frozen,
// as the MaxSAT solver's loader does; by default nothing is frozen.
//
// -scaling eliminates on random 3-CNF formulas (3 clauses per variable,
// fixed seed) of doubling size and prints the time per clause, to show
// that elimination stays near linear.

#include "HardClauseReader.hpp"
#include "run/RunClock.hpp"
#include "sat/SimpSolver.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Glucose;

namespace {

// Starts the run clock afresh, so that every measured run gets the whole
// time limit and elimination the whole budget.
void restartClock() { runStartTime.store(realTimeNanoseconds()); }

double secondsSince(int64_t startNs) { return static_cast<double>(realTimeNanoseconds() - startNs) / 1e9; }

void load(Solver& solver, const HardClauseSet& set) {
    for (int v = 0; v < set.variableCount; ++v) solver.createVariable(true, true);
    SolverVector<Literal> lits;
    for (const auto& clause : set.clauses) {
        lits.clear();
        for (int d : clause) lits.push(literalFromDimacs(d));
        solver.insertClause(lits);
    }
}

bool modelSatisfies(const Solver& solver, const HardClauseSet& set) {
    for (const auto& clause : set.clauses) {
        bool satisfied = false;
        for (int d : clause) {
            const Literal l = literalFromDimacs(d);
            if (literalValue(solver.modelValues[variableOf(l)], l) == truthTrue) {
                satisfied = true;
                break;
            }
        }
        if (!satisfied) return false;
    }
    return true;
}

// Live clauses and the variables they mention (level-0 facts and eliminated
// variables no longer count).
void countLive(const Solver& solver, int& variables, int& clauses) {
    std::vector<char> used(solver.numberOfVariables(), 0);
    clauses = 0;
    for (ClauseRef c : solver.clauseList) {
        const Clause& clause = solver.clauseArena[c];
        if (clause.mark() != 0) continue;
        ++clauses;
        for (Literal l : clause) used[variableOf(l)] = 1;
    }
    variables = static_cast<int>(std::count(used.begin(), used.end(), 1));
}

const char* answerText(TruthValue r) { return r == truthTrue ? "SAT" : r == truthFalse ? "UNSAT" : "UNKNOWN"; }

std::string checkText(const Solver& solver, TruthValue result, const HardClauseSet& set) {
    if (result != truthTrue) return "-";
    return modelSatisfies(solver, set) ? "ok" : "WRONG";
}

void benchmarkFile(const std::string& path, int32_t timeLimit, bool runPlain, bool freezeSoft) {
    HardClauseSet set;
    std::string error;
    if (!readHardClauses(path, set, error)) {
        std::fprintf(stderr, "simp_bench: %s\n", error.c_str());
        return;
    }
    globalTimeLimit = timeLimit;

    // Through the preprocessing solver, as the SAT-based start uses it.
    restartClock();
    const int64_t simpStart = realTimeNanoseconds();
    auto simp = std::make_unique<SimpSolver>();
    simp->silentRun = true;
    load(*simp, set);
    if (freezeSoft) {
        for (size_t v = 0; v < set.softVariable.size(); ++v)
            if (set.softVariable[v] != 0) simp->setFrozen(static_cast<Variable>(v), true);
    }
    int varsBefore = 0, clausesBefore = 0;
    countLive(*simp, varsBefore, clausesBefore);
    const int64_t elimStart = realTimeNanoseconds();
    simp->simplifyAtTopLevel();
    simp->eliminateVariables(false);
    const double elimSeconds = secondsSince(elimStart);
    const bool interrupted = !simp->noTimeLimit && elapsedWholeSeconds() >= globalTimeLimit / 6;
    int varsAfter = 0, clausesAfter = 0;
    countLive(*simp, varsAfter, clausesAfter);
    int eliminated = 0;
    for (Variable v = 0; v < simp->numberOfVariables(); ++v) eliminated += simp->isEliminated(v) ? 1 : 0;
    const TruthValue simpResult = simp->solveWithAssumptions(true, false);
    const double simpSeconds = secondsSince(simpStart);
    const std::string simpCheck = checkText(*simp, simpResult, set);
    simp.reset();

    std::string plainTime = "-", plainAnswer = "-", plainCheck = "-";
    if (runPlain) {
        restartClock();
        const int64_t plainStart = realTimeNanoseconds();
        auto plain = std::make_unique<Solver>();
        plain->silentRun = true;
        load(*plain, set);
        const TruthValue plainResult = plain->solveWithAssumptions(true, false);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", secondsSince(plainStart));
        plainTime = text;
        plainAnswer = answerText(plainResult);
        plainCheck = checkText(*plain, plainResult, set);
    }

    std::printf("%-48s %9.3f%s %8d %8d %8d %9d %9d %9.3f %-7s %-5s %9s %-7s %-5s\n",
                std::filesystem::path(path).filename().string().c_str(), elimSeconds, interrupted ? "*" : " ",
                eliminated, varsBefore, varsAfter, clausesBefore, clausesAfter, simpSeconds,
                answerText(simpResult), simpCheck.c_str(), plainTime.c_str(), plainAnswer.c_str(),
                plainCheck.c_str());
    std::fflush(stdout);
}

void scalingRun() {
    std::printf("%10s %10s %10s %10s %12s %14s\n", "vars", "clauses", "elimVars", "clsAft", "elim_s", "us_per_clause");
    globalTimeLimit = 2147483647;
    for (int n = 25000; n <= 1600000; n *= 2) {
        HardClauseSet set;
        set.variableCount = n;
        std::mt19937_64 next(static_cast<uint64_t>(n));
        for (int i = 0; i < 3 * n; ++i) {
            std::vector<int> clause;
            while (clause.size() < 3) {
                const int v = static_cast<int>(next() % static_cast<uint64_t>(n)) + 1;
                bool repeated = false;
                for (int d : clause) repeated |= (d > 0 ? d : -d) == v;
                if (!repeated) clause.push_back(next() % 2 == 0 ? v : -v);
            }
            set.clauses.push_back(clause);
        }
        restartClock();
        SimpSolver simp;
        simp.silentRun = true;
        load(simp, set);
        const int64_t start = realTimeNanoseconds();
        simp.eliminateVariables(false);
        const double seconds = secondsSince(start);
        int eliminated = 0, varsAfter = 0, clausesAfter = 0;
        for (Variable v = 0; v < simp.numberOfVariables(); ++v) eliminated += simp.isEliminated(v) ? 1 : 0;
        countLive(simp, varsAfter, clausesAfter);
        std::printf("%10d %10zu %10d %10d %12.3f %14.3f\n", n, set.clauses.size(), eliminated, clausesAfter, seconds,
                    seconds * 1e6 / static_cast<double>(set.clauses.size()));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int32_t timeLimit = 60;
    bool runPlain = true;
    bool freezeSoft = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-scaling") == 0) {
            scalingRun();
            return 0;
        } else if (std::strncmp(argv[i], "-timeout=", 9) == 0) {
            timeLimit = std::atoi(argv[i] + 9);
        } else if (std::strcmp(argv[i], "-no-plain") == 0) {
            runPlain = false;
        } else if (std::strcmp(argv[i], "-freeze-soft") == 0) {
            freezeSoft = true;
        } else if (std::filesystem::is_directory(argv[i])) {
            std::vector<std::string> inDirectory;
            for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
                const std::string name = entry.path().string();
                if (name.find(".cnf") != std::string::npos || name.find(".wcnf") != std::string::npos)
                    inDirectory.push_back(name);
            }
            std::sort(inDirectory.begin(), inDirectory.end());
            files.insert(files.end(), inDirectory.begin(), inDirectory.end());
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [-timeout=<seconds>] [-no-plain] [-freeze-soft] <file or directory>...\n", argv[0]);
        return 1;
    }
    std::printf("%-48s %10s %8s %8s %8s %9s %9s %9s %-7s %-5s %9s %-7s %-5s\n", "file", "elim_s", "elimVars",
                "vars", "varsAft", "clauses", "clsAft", "simp_s", "answer", "model", "plain_s", "answer",
                "model");
    for (const std::string& file : files) benchmarkFile(file, timeLimit, runPlain, freezeSoft);
    return 0;
}
