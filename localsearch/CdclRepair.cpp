// The repair solve through the CDCL solver (CdclRepair.hpp describes it).

#include "localsearch/CdclRepair.hpp"

#include <algorithm>
#include <cassert>

#include "instance/SatInstanceLoader.hpp"
#include "run/LogLine.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"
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

CdclRepair::CdclRepair(Glucose::Solver* solver, MaxSatInstance* satInstanceIn)
    : satSolver(solver), satInstance(satInstanceIn) {}

// Out of line: the owned solver is an incomplete type in the header.
CdclRepair::~CdclRepair() = default;

// Takes the clauses of this repair out of the solver again. Their references
// cannot be kept across the solve: a compaction of the arena during the
// search moves every clause, and the top-level simplification may already
// have discarded one that became satisfied. Nothing appends problem clauses
// during a solve and the simplification keeps their order, so the clauses
// still present are the last entries of clauseList, in insertion order; they
// are recognised there by their literals (a clause with the same literals is
// interchangeable with them) and removed from the list as well, so that the
// list keeps holding only live clauses.
void CdclRepair::discardRepairClauses() {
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

void CdclRepair::attach(const std::vector<int32_t>& internalToOriginal, uint32_t numVars) {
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
    // Search variable -> original index -> variable of satInstance, which is
    // the solver's variable.
    satVariableOf.resize(numVars);
    for (uint32_t v = 0; v < numVars; ++v) {
        const auto original = static_cast<size_t>(internalToOriginal[v]);
        const int32_t solverVariable = satInstance->originalToInternal[original];
        assert(solverVariable >= 0 && solverVariable < satSolver->numberOfVariables());
        satVariableOf[v] = solverVariable;
    }
}

bool CdclRepair::solve(const std::vector<LiteralSpan>& clauses, const BitVector& phases, int32_t restartLimit,
                       bool verbose) {
    if (satSolver == nullptr) return false;
    Glucose::Solver& solver = *satSolver;
    solver.restartLimit = restartLimit;
    Glucose::SolverVector<Glucose::Literal> units;
    Glucose::SolverVector<Glucose::Literal> buffer;
    repairClauseLiterals.clear();
    repairClauseStarts.assign(1, 0);
    for (const LiteralSpan& clause : clauses) {
        const auto length = static_cast<uint32_t>(clause.end - clause.begin);
        if (length == 1) {
            const ModelLiteral literal = *clause.begin;
            units.push(toSolverLiteral(satVariableOf[literalVariable(literal)], literal));
            continue;
        }
        buffer.clear();
        for (const ModelLiteral* l = clause.begin; l != clause.end; ++l)
            buffer.push(toSolverLiteral(satVariableOf[literalVariable(*l)], *l));
        const int32_t before = solver.clauseList.size();
        ++insertedClauseCount;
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

    const auto numVars = static_cast<uint32_t>(satVariableOf.size());
    for (uint32_t v = 0; v < numVars; ++v) solver.phasePreference[satVariableOf[v]] = phases[v] ? 0 : 1;
    solver.silentRun = true;
    solver.seedState = satSeed;
    solver.noTimeLimit = false;
    // A stop request ends the repair's solve without a model.
    if (evaluationOutput) solver.interruptFlag = &runStopRequested;
    satSeed += 1.0;
    solver.assumptionLiterals.clear();
    for (const Glucose::Literal unit : units) solver.assumptionLiterals.push(unit);

    const Glucose::TruthValue result = solver.solveWithAssumptions(true, false);

    solver.silentRun = false;
    if (addedCount > 0) discardRepairClauses();
    const bool solved = result == Glucose::truthTrue;
    satModel.clear();
    if (solved)
        for (uint32_t v = 0; v < numVars; ++v) satModel.push_back(solver.modelValues[satVariableOf[v]] == Glucose::truthTrue);
    solver.restartLimit = 0;
    return solved;
}
