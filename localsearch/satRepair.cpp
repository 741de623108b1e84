// Repair through the CDCL solver.
//
// When the search has stalled for maxStepsPerturbToSat iterations, the
// perturbation asks the CDCL solver for a model of the hard clauses together
// with a few unsatisfied soft clauses (picked by the weighted random choice
// of the random walk). The solver starts its decisions from the current
// assignment (its phases are set to it) and runs under a small restart
// budget, so the model it finds tends to lie close to where the search is;
// the search then moves there by ordinary flips.
//
// The chosen clauses must not stay in the solver: clauses of two or more
// literals are inserted for this one solve and discarded right after it,
// and unit clauses are passed as assumptions, which leave no trace. Only a
// clause that the solver itself shortens to a unit at level 0 becomes a
// lasting fact (the warning below says so when it cannot be taken back).
//
// A search that started without the SAT-based start has no solver; the first
// repair then loads the hard clauses of satInstance into a plain solver of
// its own and keeps it for later repairs.

#include <algorithm>
#include <cassert>

#include "instance/SatInstanceLoader.hpp"
#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"
#include "pipeline/LogLine.hpp"
#include "pipeline/StageDeadline.hpp"
#include "sat/Solver.hpp"

namespace {

Glucose::Literal toSolverLiteral(int32_t solverVariable, ModelLiteral literal) {
    return Glucose::makeLiteral(solverVariable, !literalIsPositive(literal));
}

bool sameLiterals(const Glucose::Clause& clause, const Glucose::Literal* sorted, uint32_t count,
                  std::vector<Glucose::Literal>& scratch) {
    if (clause.size() != count) return false;
    scratch.assign(clause.begin(), clause.end());
    std::sort(scratch.begin(), scratch.end());
    return std::equal(scratch.begin(), scratch.end(), sorted);
}

}  // namespace

// Takes the clauses of this repair out of the solver again. Their references
// cannot be kept across the solve: a compaction of the arena during the
// search moves every clause, and the top-level simplification may already
// have discarded one that became satisfied. Nothing appends problem clauses
// during a solve and the simplification keeps their order, so the clauses
// still present are the last entries of clauseList, in insertion order; they
// are recognised there by their literals (a clause with the same literals is
// interchangeable with them) and removed from the list as well, so that the
// list keeps holding only live clauses.
void SrSolver::discardRepairClauses() {
    Glucose::Solver& solver = *satSolver;
    Glucose::SolverVector<Glucose::ClauseRef>& list = solver.clauseList;
    int32_t position = list.size();
    int32_t firstRemoved = list.size();
    for (size_t j = repairClauseStarts.size() - 1; j-- > 0;) {
        if (position == 0) break;
        const uint32_t start = repairClauseStarts[j];
        const uint32_t count = repairClauseStarts[j + 1] - start;
        const Glucose::ClauseRef c = list[position - 1];
        const Glucose::Clause& clause = solver.clauseArena[c];
        if (clause.mark() == 1 || !sameLiterals(clause, repairClauseLiterals.data() + start, count, repairScratch))
            continue;  // this one was discarded during the solve
        solver.discardClause(c);
        list[position - 1] = Glucose::noClause;
        --position;
        firstRemoved = position;
    }
    int32_t kept = firstRemoved;
    for (int32_t i = firstRemoved; i < list.size(); ++i)
        if (list[i] != Glucose::noClause) list[kept++] = list[i];
    list.truncate(kept);
}

void SrSolver::attachRepairSolver() {
    assert(satInstance != nullptr);
    if (satSolver == nullptr) {
        SatInstanceLoader loader("", *satInstance);
        ownedSatSolver = createPlainSolver(loader, true);
        // Loading stops at the stage deadline (the end of the search): a
        // solver that lacks clauses must not repair anything.
        if (stageDeadlineReached()) {
            ownedSatSolver.reset();
            return;
        }
        satSolver = ownedSatSolver.get();
    }
    // Local variable -> original index -> variable of satInstance, which is
    // the solver's variable.
    satVariableOf.resize(numVars());
    for (uint32_t v = 0; v < numVars(); ++v) {
        const auto original = static_cast<size_t>(instance.internalToOriginal[v]);
        const int32_t solverVariable = satInstance->originalToInternal[original];
        assert(solverVariable >= 0 && solverVariable < satSolver->numberOfVariables());
        satVariableOf[v] = solverVariable;
    }
}

void SrSolver::repairThroughSat() {
    iterationsWithoutImprovement = 0;
    if (satVariableOf.size() != numVars()) attachRepairSolver();
    if (satSolver == nullptr) return;
    Glucose::Solver& solver = *satSolver;

    const int64_t draws = 1 + int64_t{geometricDraw(searchRng, geomParameter)};
    repairSelection.clear();
    for (int64_t d = 0; d < draws; ++d) {
        const uint32_t c = pickUnsatClause();
        if (c == kNoClause || isHard(c)) continue;
        bool chosen = false;
        for (const uint32_t s : repairSelection) chosen = chosen || s == c;
        if (!chosen) repairSelection.push_back(c);
    }
    if (verbose) logInfo(std::to_string(repairSelection.size()));

    bool solved = false;
    if (!repairSelection.empty()) {
        solver.restartLimit = iterLimitGlucose;
        Glucose::SolverVector<Glucose::Literal> units;
        Glucose::SolverVector<Glucose::Literal> buffer;
        repairClauseLiterals.clear();
        repairClauseStarts.assign(1, 0);
        for (const uint32_t c : repairSelection) {
            const uint32_t length = literalCount(c);
            if (length == 1) {
                const ModelLiteral literal = *literalsBegin(c);
                units.push(toSolverLiteral(satVariableOf[literalVariable(literal)], literal));
                continue;
            }
            buffer.clear();
            for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l)
                buffer.push(toSolverLiteral(satVariableOf[literalVariable(*l)], *l));
            const int32_t before = solver.clauseList.size();
            if (!solver.insertClause(buffer)) {
                if (length >= 2)
                    logWarning("this clause cannot be removed any more, because it is shrinked to 1 literal "
                               "and has been propagated in glucose :-(");
            } else if (solver.clauseList.size() == before + 1) {
                // insertClause left the stored literals, sorted, in the buffer.
                repairClauseLiterals.insert(repairClauseLiterals.end(), buffer.begin(), buffer.end());
                repairClauseStarts.push_back(static_cast<uint32_t>(repairClauseLiterals.size()));
            }
        }
        const size_t addedCount = repairClauseStarts.size() - 1;
        if (verbose) logInfo("added clauses: " + std::to_string(addedCount));

        for (uint32_t v = 0; v < numVars(); ++v)
            solver.phasePreference[satVariableOf[v]] = currentAssignment[v] ? 0 : 1;
        solver.silentRun = true;
        solver.seedState = satSeed;
        solver.noTimeLimit = false;
        satSeed += 1.0;
        solver.assumptionLiterals.clear();
        for (const Glucose::Literal unit : units) solver.assumptionLiterals.push(unit);

        const Glucose::TruthValue result = solver.solveWithAssumptions(true, false);

        solver.silentRun = false;
        if (addedCount > 0) discardRepairClauses();
        solved = result == Glucose::truthTrue;
        satModel.clear();
        if (solved)
            for (uint32_t v = 0; v < numVars(); ++v)
                satModel.push_back(solver.modelValues[satVariableOf[v]] == Glucose::truthTrue);
        solver.restartLimit = 0;
    }
    if (verbose) logInfo(std::string("satsolver perturb solved=") + (solved ? "1" : "0"));

    if (solved)
        for (uint32_t v = 0; v < satModel.size(); ++v)
            if (satModel[v] != currentAssignment[v]) flipVariable(v, true);
}
