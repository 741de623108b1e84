// search_trace: runs the CDCL solver on a DIMACS CNF file under a conflict
// limit and prints what the search did, as fingerprints that two builds can
// compare line by line:
//   search_trace [-simp] [-layout-free] [-conflicts=N] FILE.cnf[.gz]
// Lines: the answer; conflicts, decisions, propagations; restarts,
// reductions, compactions; the clause arena's size in words; and FNV-1a
// hashes of the learnt clauses (in list order), of every watch list (in
// order, clause references and blocking literals) and of the model. No
// wall-clock limit is used (the elimination's time budget included), so
// the figures depend on the input and the limit only.
// With -layout-free the figures that depend on how clauses are stored are
// left out (compactions, arena words) and a watch entry counts by the
// literals of its clause instead of its reference: two builds that store
// clauses differently can then show that they search alike.

#include "sat/SimpSolver.hpp"
#include "sat/Solver.hpp"
#include "tools/DimacsReader.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Fingerprint {
    uint64_t value = 1469598103934665603ull;
    void add(uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
};

uint64_t learntFingerprint(const Glucose::Solver& solver) {
    Fingerprint f;
    for (const Glucose::SolverVector<Glucose::ClauseRef>* list : {&solver.learntClauses, &solver.keptLearnts}) {
        for (Glucose::ClauseRef c : *list) {
            const Glucose::Clause& clause = solver.clauseArena[c];
            f.add(clause.size());
            for (Glucose::Literal l : clause) f.add(static_cast<uint32_t>(l));
        }
    }
    return f.value;
}

uint64_t watchFingerprint(const Glucose::Solver& solver, bool layoutFree) {
    Fingerprint f;
    for (const Glucose::WatchTable* table : {&solver.binaryWatches, &solver.longWatches}) {
        for (Glucose::Literal p = 0; p < table->literalCount(); ++p) {
            f.add(0xFFFFFFFFull);
            for (const Glucose::WatchEntry& w : (*table)[p]) {
                if (layoutFree) {
                    const Glucose::Clause& clause = solver.clauseArena[w.clause];
                    f.add(clause.size());
                    for (Glucose::Literal l : clause) f.add(static_cast<uint32_t>(l));
                } else {
                    f.add(w.clause);
                }
                f.add(static_cast<uint32_t>(w.blocker));
            }
        }
    }
    return f.value;
}

}  // namespace

int main(int argc, char** argv) {
    bool preprocess = false;
    bool layoutFree = false;
    uint64_t conflicts = 0;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-simp") == 0) preprocess = true;
        else if (std::strcmp(argv[i], "-layout-free") == 0) layoutFree = true;
        else if (std::strncmp(argv[i], "-conflicts=", 11) == 0) conflicts = std::strtoull(argv[i] + 11, nullptr, 10);
        else path = argv[i];
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s [-simp] [-layout-free] [-conflicts=N] FILE.cnf[.gz]\n", argv[0]);
        return 1;
    }
    CnfFormula formula;
    std::string error;
    if (!readDimacsCnf(path, formula, error)) {
        std::fprintf(stderr, "search_trace: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Glucose::Solver> solver;
    if (preprocess) solver = std::make_unique<Glucose::SimpSolver>();
    else solver = std::make_unique<Glucose::Solver>();
    solver->silentRun = true;
    solver->noTimeLimit = true;
    solver->conflictLimit = conflicts;
    for (int32_t v = 0; v < formula.declaredVariables; ++v) solver->createVariable(true, true);
    Glucose::SolverVector<Glucose::Literal> lits;
    for (const std::vector<int32_t>& clause : formula.clauses) {
        lits.clear();
        for (int32_t d : clause) lits.push(Glucose::literalFromDimacs(d));
        solver->insertClause(lits);
    }
    const Glucose::TruthValue result = solver->solveWithAssumptions(true, false);

    std::printf("answer %d\n", static_cast<int>(result));
    std::printf("conflicts %llu decisions %llu propagations %llu\n",
                static_cast<unsigned long long>(solver->conflictCount),
                static_cast<unsigned long long>(solver->decisionCount),
                static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::propagations]));
    std::printf("restarts %llu reductions %llu\n",
                static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::restarts]),
                static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::reductions]));
    if (!layoutFree) {
        std::printf("compactions %llu\n",
                    static_cast<unsigned long long>(solver->statisticsCounters[Glucose::Statistic::compactions]));
        std::printf("arena words %u wasted %u\n", solver->clauseArena.size, solver->clauseArena.wasted);
    }
    std::printf("learnt clauses %d %d fingerprint %016llx\n", solver->learntClauses.size(),
                solver->keptLearnts.size(), static_cast<unsigned long long>(learntFingerprint(*solver)));
    std::printf("watches fingerprint %016llx\n", static_cast<unsigned long long>(watchFingerprint(*solver, layoutFree)));
    Fingerprint model;
    for (Glucose::TruthValue value : solver->modelValues) model.add(value);
    std::printf("model %d fingerprint %016llx\n", solver->modelValues.size(),
                static_cast<unsigned long long>(model.value));
    return 0;
}
