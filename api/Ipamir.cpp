// The IPAMIR C functions (include/ipamir.h) on top of the library's Solver.
//
// The incremental solver keeps the hard clauses, the soft literals with
// their current weights and the assumptions of the next solve; each solve
// hands them to a fresh Solver: the hard clauses, one soft unit clause -lit
// per soft literal, one hard unit per assumption, with options -satimprove
// and -cores so that the solve can prove its optimum: the core-guided
// phase's lower bound meets the best cost within a few turns, where the
// improvement phase alone proves it only after the search's turns (on
// bench/library/ipamir-workload.sh the 200 solves take about a twentieth
// of the time). The best assignment of the last
// solve becomes the start (option -initsol, through a file in memory)
// when it satisfies every hard clause and assumption of the next.
//
// The CDCL solver itself is not kept from one solve to the next. A solve
// builds its instance from the clauses as they stand: the preprocessing
// numbers the variables and labels the soft clauses anew for each clause
// set (the assumptions, given as hard units, fix variables, which then
// leave the numbering), and the CDCL start may eliminate variables and
// remove their clauses. What it learnt is kept instead, as clauses over the
// caller's variables: the level-0 units and the binary clauses among the
// learnt ones of the solver the phases share, taken out of the solve before
// that solver goes (pipeline/LearntClauseExchange.hpp). A later solve gets
// the kept units as hard clauses, so that the preprocessing fixes their
// variables, and the kept binary clauses as learnt clauses of the phases'
// solver once the CDCL start is over.
//
// Why a kept clause holds in every later solve: each clause C taken out of
// a solve is implied by the clauses that solve's CDCL solver held apart
// from definitions of fresh variables, that is by the hard clauses H, the
// clauses kept before (implied by H, see below) and the assumptions
// a1..ak of that solve, given as hard units (the bounds on the cost are the
// solver's assumptions, not clauses; a solve whose core phase hardened soft
// clauses into unit clauses, which hold below its best cost only, hands on
// nothing). So H implies C | -a1 | ... | -ak, which is the clause kept. The
// hard clauses of a later solve include H, since IPAMIR only ever adds hard
// clauses, so the kept clause is implied there too, whatever that solve
// assumes and however the weights change: it removes no assignment that
// satisfies the hard clauses, which changes neither the optimum nor the
// cost of any model. A solve whose hard clauses and assumptions are refuted keeps
// -a1 | ... | -ak the same way; one without assumptions that refutes the
// hard clauses keeps the empty clause, so to speak: every later solve
// answers 10 at once.
//
// What it gives, on bench/library/ipamir-workload.sh (measured before the
// core phase hardened into unit clauses; since then most of the workload's
// solves hand no clauses on, and the refutation gives most of the gain):
// the units and binary clauses alone, 2 to 12 % less time than with the
// start alone kept (200 and 500 solves, seeds 1 to 3); most of the time
// goes to the budgeted solves of the core minimization, which learnt
// clauses shorten little.
// With the refutation kept as well: 3 to 10 % less with 200 solves, 9 to
// 34 % with 500 and 21 to 63 % with 1,000, as the workload's hard clauses
// become unsatisfiable after about 200 solves. Longer clauses cost more
// than they save there, as every propagation walks them: with learnt
// clauses of up to 3 or 4 literals the solves took up to 14 % more time,
// with up to 12 literals 6 to 16 % more. Given as hard clauses, the binary
// clauses saved less than as learnt ones (on seed 3 nothing). At most
// max(kKeptCountBase, the number of hard clauses) are kept at a time, the
// oldest dropped first, so that they never hold more than the instance
// itself beyond a small base.

#include "ipamir.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <unordered_map>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"
#include "api/IpamirLearntClauses.hpp"
#include "api/KeptClauses.hpp"
#include "api/MemoryFile.hpp"
#include "pipeline/LearntClauseExchange.hpp"

namespace {

constexpr uint32_t kKeptLengthLimit = 2;
constexpr size_t kKeptCountBase = 1000;

enum class IpamirState { Input, Sat, Optimal, Unsat, Error };

struct IpamirSolver {
    IpamirState state = IpamirState::Input;
    std::vector<int32_t> hardLiterals;
    std::vector<size_t> hardEnds;
    size_t clauseStart = 0;  // of the clause being built in hardLiterals
    std::vector<int32_t> softOrder;                   // soft literals in order of declaration
    std::unordered_map<int32_t, uint64_t> softWeight;  // current weight (0: removed)
    std::vector<int32_t> assumptions;
    bool badLiteral = false;  // a literal that no call may take
    std::vector<bool> occurs;  // per variable
    void* terminateState = nullptr;
    int (*terminate)(void*) = nullptr;
    // The last solution, and the best assignment kept as the next start.
    uint64_t cost = 0;
    std::vector<bool> model;
    bool haveModel = false;
    // The clauses kept from the solves (see the top of the file).
    bool keepLearnt = true;
    KeptClauses kept;
    size_t givenToLastSolve = 0;
    // A solve without assumptions refuted the hard clauses: so is every
    // later one, as hard clauses are only ever added.
    bool hardClausesRefuted = false;

    void note(int32_t literal) {
        if (literal == 0 || literal == INT32_MIN) {
            badLiteral = true;
            return;
        }
        const size_t v = static_cast<size_t>(literal < 0 ? -literal : literal);
        if (v >= occurs.size()) occurs.resize(v + 1, false);
        occurs[v] = true;
    }
    bool value(int32_t literal) const {
        const size_t v = static_cast<size_t>(literal < 0 ? -literal : literal);
        const bool variable = v <= model.size() && v > 0 && model[v - 1];
        return literal > 0 ? variable : !variable;
    }
    bool modelSatisfiesHardClausesAndAssumptions() const {
        size_t begin = 0;
        for (const size_t end : hardEnds) {
            bool satisfied = false;
            for (size_t i = begin; i < end && !satisfied; ++i) satisfied = value(hardLiterals[i]);
            if (!satisfied) return false;
            begin = end;
        }
        for (const int32_t literal : assumptions)
            if (!value(literal)) return false;
        return true;
    }
    int solve();
};

int IpamirSolver::solve() {
    if (clauseStart != hardLiterals.size() || badLiteral) {
        state = IpamirState::Error;
        assumptions.clear();
        return 40;
    }
    if (hardClausesRefuted) {
        givenToLastSolve = 0;
        assumptions.clear();
        state = IpamirState::Unsat;
        return 10;
    }
    anymaxsat::Solver solver;
    size_t begin = 0;
    for (const size_t end : hardEnds) {
        solver.add_hard(std::span<const int32_t>(hardLiterals.data() + begin, end - begin));
        begin = end;
    }
    for (const int32_t literal : softOrder) {
        const uint64_t weight = softWeight[literal];
        if (weight > 0) solver.add_soft({-literal}, weight);
    }
    for (const int32_t literal : assumptions) solver.add_hard({literal});
    // The kept units as hard clauses, the other kept clauses through the
    // exchange, which also takes what this solve learns.
    givenToLastSolve = kept.size();
    std::vector<int32_t> given;
    kept.forEach([&](const std::vector<int32_t>& clause) {
        if (clause.size() == 1) {
            solver.add_hard(clause);
            return;
        }
        given.insert(given.end(), clause.begin(), clause.end());
        given.push_back(0);
    });
    struct Taking {
        KeptClauses& kept;
        std::vector<int32_t> assumed;
        size_t countLimit;
    } taking{kept, assumptions, std::max(kKeptCountBase, hardEnds.size())};
    LearntClauseExchange exchange;
    exchange.given = given;
    exchange.lengthLimit = kKeptLengthLimit;
    exchange.lbdLimit = kKeptLengthLimit;
    exchange.take = [](void* context, std::span<const int32_t> clause) {
        Taking& taking = *static_cast<Taking*>(context);
        taking.kept.keep(clause, taking.assumed, kKeptLengthLimit, taking.countLimit);
    };
    exchange.context = &taking;
    struct ExchangeScope {
        explicit ExchangeScope(const LearntClauseExchange* exchange) { setLearntClauseExchange(exchange); }
        ~ExchangeScope() { setLearntClauseExchange(nullptr); }
    } exchangeScope(keepLearnt ? &exchange : nullptr);
    std::string options = "-satimprove -cores";
    MemoryFile start;
    if (haveModel && modelSatisfiesHardClausesAndAssumptions()) {
        MemoryFileWriter out(start);
        out.put('v');
        for (size_t v = 1; v <= model.size(); ++v) {
            out.put(' ');
            out.putNumber(model[v - 1] ? static_cast<long long>(v) : -static_cast<long long>(v));
        }
        out.put('\n');
        out.flush();
        options += " -initsol " + start.path();
    }
    solver.set_options(options);
    if (terminate != nullptr) {
        int (*callback)(void*) = terminate;
        void* callbackState = terminateState;
        solver.set_terminate([callback, callbackState] { return callback(callbackState) != 0; });
    }
    assumptions.clear();
    anymaxsat::Result result;
    try {
        result = solver.solve();
    } catch (const std::exception&) {
        state = IpamirState::Error;
        return 40;
    }
    switch (result.status) {
        case anymaxsat::Status::Optimum:
        case anymaxsat::Status::Feasible:
            cost = result.cost;
            model = std::move(result.model);
            haveModel = true;
            state = result.status == anymaxsat::Status::Optimum ? IpamirState::Optimal : IpamirState::Sat;
            return state == IpamirState::Optimal ? 30 : 20;
        case anymaxsat::Status::Infeasible:
            // The assumptions cannot hold together under the hard clauses.
            if (keepLearnt) {
                kept.keep({}, taking.assumed, kKeptLengthLimit, taking.countLimit);
                hardClausesRefuted = taking.assumed.empty();
            }
            state = IpamirState::Unsat;
            return 10;
        case anymaxsat::Status::Unknown: break;
    }
    state = IpamirState::Input;
    return 0;
}

IpamirSolver& solverOf(void* s) { return *static_cast<IpamirSolver*>(s); }

}  // namespace

void ipamirKeepLearntClauses(void* s, bool keep) {
    IpamirSolver& solver = solverOf(s);
    solver.keepLearnt = keep;
    if (!keep) {
        solver.kept.clear();
        solver.hardClausesRefuted = false;
    }
}

std::vector<std::vector<int32_t>> ipamirKeptClauses(void* s) {
    std::vector<std::vector<int32_t>> clauses;
    solverOf(s).kept.forEach([&clauses](const std::vector<int32_t>& clause) { clauses.push_back(clause); });
    return clauses;
}

size_t ipamirClausesGivenToLastSolve(void* s) { return solverOf(s).givenToLastSolve; }

extern "C" {

const char* ipamir_signature(void) { return "anymaxsat 0.1.0"; }

void* ipamir_init(void) { return new IpamirSolver; }

void ipamir_release(void* s) { delete static_cast<IpamirSolver*>(s); }

void ipamir_add_hard(void* s, int32_t lit_or_zero) {
    IpamirSolver& solver = solverOf(s);
    if (solver.state == IpamirState::Error) return;
    solver.state = IpamirState::Input;
    if (lit_or_zero == 0) {
        solver.hardEnds.push_back(solver.hardLiterals.size());
        solver.clauseStart = solver.hardLiterals.size();
        return;
    }
    solver.note(lit_or_zero);
    solver.hardLiterals.push_back(lit_or_zero);
}

void ipamir_add_soft_lit(void* s, int32_t lit, uint64_t weight) {
    IpamirSolver& solver = solverOf(s);
    if (solver.state == IpamirState::Error) return;
    solver.state = IpamirState::Input;
    solver.note(lit);
    if (solver.badLiteral) return;
    if (solver.softWeight.find(lit) == solver.softWeight.end()) solver.softOrder.push_back(lit);
    solver.softWeight[lit] = weight;
}

void ipamir_assume(void* s, int32_t lit) {
    IpamirSolver& solver = solverOf(s);
    if (solver.state == IpamirState::Error) return;
    solver.state = IpamirState::Input;
    solver.note(lit);
    if (!solver.badLiteral) solver.assumptions.push_back(lit);
}

int ipamir_solve(void* s) {
    IpamirSolver& solver = solverOf(s);
    if (solver.state == IpamirState::Error) return 40;
    return solver.solve();
}

uint64_t ipamir_val_obj(void* s) { return solverOf(s).cost; }

int32_t ipamir_val_lit(void* s, int32_t lit) {
    const IpamirSolver& solver = solverOf(s);
    if (lit == 0 || lit == INT32_MIN) return 0;
    const size_t v = static_cast<size_t>(lit < 0 ? -lit : lit);
    if (v >= solver.occurs.size() || !solver.occurs[v]) return 0;
    return solver.value(lit) ? lit : -lit;
}

void ipamir_set_terminate(void* s, void* state, int (*terminate)(void* state)) {
    IpamirSolver& solver = solverOf(s);
    solver.terminateState = state;
    solver.terminate = terminate;
}

}  // extern "C"
