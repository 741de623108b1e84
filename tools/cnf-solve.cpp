// cnf-solve: the CDCL solver on a DIMACS CNF file (plain or gzip).
//
//   cnf-solve [-timeout=<seconds>] [-quiet] [-simp] [-cdclmode N] [-proof FILE] <file.cnf[.gz]>
//
// -simp solves through the preprocessing solver: subsumption and variable
// elimination first, then the search, then the model extended to the
// eliminated variables. -cdclmode selects the solver's configuration (0 as
// built, 1 with modes, target phases, tiers and vivification; see
// sat/ModeState.hpp). -proof writes a DRAT proof of every step to FILE; an
// unsatisfiable answer ends it with the empty clause, so that it refutes
// the input formula.
//
// Prints "s SATISFIABLE" with one "v ... 0" line, "s UNSATISFIABLE" or
// "s UNKNOWN", and a few statistics as comment lines. Exit status 10
// (satisfiable), 20 (unsatisfiable), 0 (undecided), 1 (bad input or usage).

#include "run/RunClock.hpp"
#include "sat/SimpSolver.hpp"
#include "sat/Solver.hpp"
#include "tools/DimacsReader.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct DriverOptions {
    std::string path;
    int32_t timeoutSeconds = 0;  // 0: no limit
    bool quiet = false;
    bool preprocess = false;
    int32_t cdclMode = 0;
    std::string proofPath;  // empty: no proof
};

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [-timeout=<seconds>] [-quiet] [-simp] [-cdclmode 0|1] [-proof FILE] "
                 "<file.cnf[.gz]>\n",
                 program);
    return 1;
}

// The solver the formula is loaded into. New kinds of solvers (for example
// one that preprocesses first) are chosen here.
std::unique_ptr<Glucose::Solver> makeSolver(const DriverOptions& options) {
    Glucose::SolverParameters parameters = Glucose::solverParameters;
    parameters.cdclMode = options.cdclMode;
    if (options.preprocess) return std::make_unique<Glucose::SimpSolver>(parameters);
    return std::make_unique<Glucose::Solver>(parameters);
}

// The value of an option given as "-name=value" or as "-name value"; null
// (after a message) when it is missing.
const char* optionValue(int argc, char** argv, int& i, const char* name) {
    const size_t length = std::strlen(name);
    const char* arg = argv[i];
    if (arg[length] == '=') return arg + length + 1;
    if (i + 1 < argc) return argv[++i];
    std::fprintf(stderr, "cnf-solve: %s needs a value\n", name);
    return nullptr;
}

bool matchesOption(const char* arg, const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}

// Creates the variables and inserts the clauses; false once the formula is
// known to be unsatisfiable.
bool loadFormula(Glucose::Solver& solver, const CnfFormula& formula) {
    for (int32_t v = 0; v < formula.declaredVariables; ++v) solver.createVariable(true, true);
    Glucose::SolverVector<Glucose::Literal> lits;
    bool consistent = true;
    for (const std::vector<int32_t>& clause : formula.clauses) {
        lits.clear();
        for (int32_t d : clause) lits.push(Glucose::literalFromDimacs(d));
        consistent = solver.insertClause(lits) && consistent;
    }
    return consistent;
}

}  // namespace

int main(int argc, char** argv) {
    DriverOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "-timeout=", 9) == 0) {
            char* end = nullptr;
            const long seconds = std::strtol(arg + 9, &end, 10);
            if (end == arg + 9 || *end != '\0' || seconds < 0 || seconds > 2147483647L) {
                std::fprintf(stderr, "cnf-solve: bad value in \"%s\"\n", arg);
                return 1;
            }
            options.timeoutSeconds = static_cast<int32_t>(seconds);
        } else if (std::strcmp(arg, "-quiet") == 0) {
            options.quiet = true;
        } else if (std::strcmp(arg, "-simp") == 0) {
            options.preprocess = true;
        } else if (matchesOption(arg, "-cdclmode")) {
            const char* value = optionValue(argc, argv, i, "-cdclmode");
            if (value == nullptr) return 1;
            if (std::strcmp(value, "0") != 0 && std::strcmp(value, "1") != 0) {
                std::fprintf(stderr, "cnf-solve: -cdclmode takes 0 or 1, not \"%s\"\n", value);
                return 1;
            }
            options.cdclMode = value[0] - '0';
        } else if (matchesOption(arg, "-proof")) {
            const char* value = optionValue(argc, argv, i, "-proof");
            if (value == nullptr) return 1;
            if (*value == '\0') {
                std::fprintf(stderr, "cnf-solve: -proof needs a file name\n");
                return 1;
            }
            options.proofPath = value;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "cnf-solve: unknown option \"%s\"\n", arg);
            return usage(argv[0]);
        } else if (options.path.empty()) {
            options.path = arg;
        } else {
            return usage(argv[0]);
        }
    }
    if (options.path.empty()) return usage(argv[0]);
    if (options.timeoutSeconds > 0) globalTimeLimit = options.timeoutSeconds;

    CnfFormula formula;
    std::string error;
    if (!readDimacsCnf(options.path, formula, error)) {
        std::fprintf(stderr, "cnf-solve: %s\n", error.c_str());
        return 1;
    }
    const int64_t startMs = elapsedMilliseconds();

    std::FILE* proofFile = nullptr;
    std::unique_ptr<Glucose::ProofWriter> proof;
    if (!options.proofPath.empty()) {
        proofFile = std::fopen(options.proofPath.c_str(), "w");
        if (proofFile == nullptr) {
            std::fprintf(stderr, "cnf-solve: cannot write the proof to \"%s\"\n", options.proofPath.c_str());
            return 1;
        }
        proof = std::make_unique<Glucose::ProofWriter>(proofFile);
    }

    std::unique_ptr<Glucose::Solver> solver = makeSolver(options);
    solver->silentRun = options.quiet;
    solver->proof = proof.get();
    loadFormula(*solver, formula);
    const Glucose::TruthValue result = solver->solveWithAssumptions(true, false);
    if (proof != nullptr) {
        if (result == Glucose::truthFalse) proof->addEmptyClause();
        proof->flush();
        const bool written = std::ferror(proofFile) == 0;
        if (std::fclose(proofFile) != 0 || !written) {
            std::fprintf(stderr, "cnf-solve: cannot write the proof to \"%s\"\n", options.proofPath.c_str());
            return 1;
        }
    }
    const double seconds = static_cast<double>(elapsedMilliseconds() - startMs) / 1000.0;

    std::printf("c variables %d clauses %zu\n", formula.declaredVariables, formula.clauses.size());
    std::printf("c conflicts %llu decisions %llu propagations %llu\n",
                static_cast<unsigned long long>(solver->conflictCount),
                static_cast<unsigned long long>(solver->decisionCount),
                static_cast<unsigned long long>(
                    solver->statisticsCounters[Glucose::Statistic::propagations]));
    std::printf("c restarts %llu blocked %llu reductions %llu compactions %llu\n",
                static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::restarts]),
                static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::blockedRestarts]),
                static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::reductions]),
                static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::compactions]));
    std::printf("c learnt clauses %d permanent %d\n", solver->learntClauses.size(),
                solver->keptLearnts.size());
    if (solver->cdclMode() == 1) {
        const Glucose::ModeState& modes = solver->modes;
        std::printf("c mode switches %llu rephases %llu walk flips %llu vivified clauses %llu literals %llu\n",
                    static_cast<unsigned long long>(modes.switches),
                    static_cast<unsigned long long>(modes.rephases),
                    static_cast<unsigned long long>(modes.walkFlips),
                    static_cast<unsigned long long>(modes.vivifiedClauses),
                    static_cast<unsigned long long>(modes.vivifiedLiterals));
    }
    std::printf("c solve seconds %.3f\n", seconds);

    if (result == Glucose::truthTrue) {
        std::printf("s SATISFIABLE\nv");
        for (Glucose::Variable v = 0; v < solver->numberOfVariables(); ++v) {
            // Variables the search left open may take either value.
            const bool negative = solver->modelValues[v] == Glucose::truthFalse;
            std::printf(" %d", negative ? -(v + 1) : v + 1);
        }
        std::printf(" 0\n");
        std::fflush(stdout);
        return 10;
    }
    if (result == Glucose::truthFalse) {
        std::printf("s UNSATISFIABLE\n");
        std::fflush(stdout);
        return 20;
    }
    std::printf("s UNKNOWN\n");
    std::fflush(stdout);
    return 0;
}
