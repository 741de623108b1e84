// The clauses a library's solve exchanges with its caller
// (LearntClauseExchange.hpp).

#include "pipeline/LearntClauseExchange.hpp"

#include <algorithm>
#include <vector>

#include "instance/MaxSatInstance.hpp"
#include "sat/SimpSolver.hpp"
#include "sat/Solver.hpp"

namespace {

thread_local const LearntClauseExchange* currentExchange = nullptr;

// Translates between solver literals and the file's numbering.
class FileNumbering {
public:
    explicit FileNumbering(const MaxSatInstance& instance) : instance_(instance) {
        const auto mapped = static_cast<int64_t>(instance.originalToInternal.size());
        fileVariables_ = mapped - instance.numAddedLabels;
    }
    // False when a literal has no variable of a file line.
    bool toFile(const Glucose::Literal* begin, const Glucose::Literal* end, std::vector<int32_t>& out) const {
        out.clear();
        for (const Glucose::Literal* p = begin; p != end; ++p) {
            const Glucose::Variable v = Glucose::variableOf(*p);
            if (v < 0 || static_cast<size_t>(v) >= instance_.internalToOriginal.size()) return false;
            const int32_t original = instance_.internalToOriginal[static_cast<size_t>(v)];
            if (original < 0 || original >= fileVariables_) return false;
            out.push_back(Glucose::isNegated(*p) ? -(original + 1) : original + 1);
        }
        return true;
    }
    // The solver variable of file literal `literal`, or noVariable.
    Glucose::Variable solverVariableOf(int32_t literal) const {
        const int64_t original = (literal < 0 ? -static_cast<int64_t>(literal) : literal) - 1;
        if (original < 0 || original >= fileVariables_) return Glucose::noVariable;
        return instance_.originalToInternal[static_cast<size_t>(original)];
    }

private:
    const MaxSatInstance& instance_;
    int64_t fileVariables_ = 0;
};

// Stores `lits` (at least two, none assigned) as a learnt clause.
void storeLearnt(Glucose::Solver& solver, const Glucose::SolverVector<Glucose::Literal>& lits) {
    const auto size = static_cast<uint32_t>(lits.size());
    const Glucose::ClauseRef c = solver.clauseArena.storeClause(lits.data(), size, true, true);
    // The distance it may have now: every literal at a level of its own.
    solver.clauseArena[c].setLbd(size);
    if (solver.modes.enabled) solver.clauseArena[c].setUsed(1);
    solver.learntClauses.push(c);
    solver.attachClause(c);
    solver.proofAdd(lits.data(), size);
}

}  // namespace

void setLearntClauseExchange(const LearntClauseExchange* exchange) { currentExchange = exchange; }

const LearntClauseExchange* learntClauseExchange() { return currentExchange; }

void giveLearntClauses(Glucose::Solver& solver, const MaxSatInstance& solverInstance,
                       const LearntClauseExchange& exchange) {
    // Clauses are added at level 0 only (a stage that left the solver above
    // it gets none).
    if (solver.decisionLevel() != 0) return;
    const FileNumbering numbering(solverInstance);
    const auto* simp = dynamic_cast<const Glucose::SimpSolver*>(&solver);
    Glucose::SolverVector<Glucose::Literal> lits;
    size_t begin = 0;
    for (size_t end = 0; end < exchange.given.size() && solver.consistent; ++end) {
        if (exchange.given[end] != 0) continue;
        const std::span<const int32_t> clause = exchange.given.subspan(begin, end - begin);
        begin = end + 1;
        lits.clear();
        bool usable = true;
        bool satisfied = false;
        for (const int32_t literal : clause) {
            const Glucose::Variable v = numbering.solverVariableOf(literal);
            if (v < 0 || v >= solver.numberOfVariables() || (simp != nullptr && simp->isEliminated(v))) {
                usable = false;
                break;
            }
            const Glucose::Literal l = Glucose::makeLiteral(v, literal < 0);
            if (solver.isTrue(l)) satisfied = true;
            if (solver.isUndefined(l)) lits.push(l);
        }
        if (!usable || satisfied) continue;
        std::sort(lits.begin(), lits.end());
        const auto last = std::unique(lits.begin(), lits.end());
        lits.truncate(static_cast<int32_t>(last - lits.begin()));
        // x and -x lie side by side once sorted.
        bool tautology = false;
        for (int32_t i = 1; i < lits.size(); ++i) tautology = tautology || lits[i] == Glucose::negate(lits[i - 1]);
        if (tautology) continue;
        // A unit, or the empty clause, is what a problem clause would be.
        if (lits.size() < 2)
            solver.insertClause(lits);
        else
            storeLearnt(solver, lits);
    }
}

void takeLearntClauses(const Glucose::Solver& solver, const MaxSatInstance& solverInstance,
                       const LearntClauseExchange& exchange) {
    if (exchange.take == nullptr) return;
    if (!solver.consistent) {
        exchange.take(exchange.context, {});
        return;
    }
    const FileNumbering numbering(solverInstance);
    std::vector<int32_t> literals;
    // The units: the trail up to the first decision, if the solver was left
    // above level 0.
    const int32_t units = solver.decisionLevel() > 0 ? solver.levelStart[0] : solver.numberOfAssigned();
    for (int32_t i = 0; i < units; ++i) {
        const Glucose::Literal unit = solver.assignmentTrail[i];
        if (numbering.toFile(&unit, &unit + 1, literals)) exchange.take(exchange.context, literals);
    }
    const auto takeFrom = [&](const Glucose::SolverVector<Glucose::ClauseRef>& list) {
        for (const Glucose::ClauseRef c : list) {
            const Glucose::Clause& clause = solver.clauseArena[c];
            if (clause.mark() == 1 || clause.size() > exchange.lengthLimit || clause.lbd() > exchange.lbdLimit)
                continue;
            if (numbering.toFile(clause.begin(), clause.end(), literals)) exchange.take(exchange.context, literals);
        }
    };
    takeFrom(solver.learntClauses);
    takeFrom(solver.keptLearnts);
}
