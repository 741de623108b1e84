#include "instance/SatInstanceLoader.hpp"

#include <cassert>

#include "instance/AssignmentFile.hpp"
#include "instance/CnfFiles.hpp"
#include "options/OptionTable.hpp"
#include "run/LogLine.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"
#include "sat/SimpSolver.hpp"

namespace {

Glucose::Literal solverLiteral(ModelLiteral literal) {
    return Glucose::makeLiteral(static_cast<Glucose::Variable>(literalVariable(literal)),
                                !literalIsPositive(literal));
}

// The assignment file's values as phases and, with an assumption list,
// as assumptions. Values of original variables the instance does not use
// (no internal index, or beyond its variables) are ignored.
void applyAssignmentFile(SatInstanceLoader& loader) {
    const BitVector values = readAssignmentFile(loader.assignmentFile);
    Glucose::Solver& solver = *loader.solver;
    forEachInternalValue(loader.instance, values, [&](int32_t internal, bool value) {
        if (internal >= solver.numberOfVariables()) return;
        solver.phasePreference[internal] = value ? 0 : 1;
        if (loader.assumptions != nullptr) loader.assumptions->push(Glucose::makeLiteral(internal, !value));
    });
}

}  // namespace

bool loadingStopped(const SatInstanceLoader& loader) {
    return stageDeadlineReached() || (loader.stopOnRequest && runStopRequested.load(std::memory_order_relaxed));
}

std::unique_ptr<Glucose::Solver> createPlainSolver(SatInstanceLoader& loader, bool incremental) {
    auto solver = std::make_unique<Glucose::Solver>();
    loader.solver = solver.get();
    loader.freezeSoftVariables = false;
    prepareSolver(loader, incremental);
    return solver;
}

void prepareSolver(SatInstanceLoader& loader, bool incremental) {
    assert(loader.solver != nullptr);
    Glucose::Solver& solver = *loader.solver;
    if (incremental) solver.incrementalMode = 1;
    solver.reserveVariables(loader.instance.numInternalVars);
    for (int32_t v = 0; v < loader.instance.numInternalVars; ++v) {
        // Stopped here, the caller discards the solver.
        if (loadingStopped(loader)) return;
        solver.createVariable(true, true);
    }
    if (!loader.assignmentFile.empty()) applyAssignmentFile(loader);
    loadHardClauses(loader);
}

void loadHardClauses(SatInstanceLoader& loader) {
    const MaxSatInstance& instance = loader.instance;
    Glucose::Solver& solver = *loader.solver;
    Glucose::SimpSolver* const freezing =
        loader.freezeSoftVariables ? dynamic_cast<Glucose::SimpSolver*>(loader.solver) : nullptr;
    assert(!loader.freezeSoftVariables || freezing != nullptr);

    // The arena takes every hard clause in one allocation (two header
    // words, the literals and an extra word at most): grown clause by clause,
    // each regrowth would hold the old and the new arena at once.
    // The clause lists likewise take room for every hard clause at once.
    uint64_t words = solver.clauseArena.size;
    int64_t hardClauses = 0;
    if (loader.packedClauses != nullptr) {
        const PackedClauses::ClauseTally hard = loader.packedClauses->tallyOfWeightsAtLeast(instance.topWeight);
        words += hard.literals + 3 * hard.clauses;
        hardClauses = static_cast<int64_t>(hard.clauses);
    } else {
        for (const ClauseView clause : instance.clauses) {
            if (clause.weight < instance.topWeight) continue;
            words += clause.literals.size() + 3;
            ++hardClauses;
        }
    }
    if (words <= UINT32_MAX) solver.clauseArena.reserve(static_cast<uint32_t>(words));
    if (hardClauses <= INT32_MAX / 2) solver.reserveProblemClauses(static_cast<int32_t>(hardClauses));

    // One literal buffer for every clause; insertClause sorts and shortens
    // it in place.
    Glucose::SolverVector<Glucose::Literal> buffer;
    forEachClause(instance.clauses, loader.packedClauses, [&](const ClauseView clause) {
        if (clause.weight >= instance.topWeight) {
            if (loadingStopped(loader)) return false;
            buffer.clear();
            for (const ModelLiteral literal : clause.literals) buffer.push(solverLiteral(literal));
            solver.insertClause(buffer);
        } else if (freezing != nullptr) {
            // The flag itself tells whether the variable is marked already,
            // so each variable is marked once.
            Glucose::SolverVector<uint8_t>& frozen = freezing->frozenFlags;
            for (const ModelLiteral literal : clause.literals) {
                const auto v = static_cast<int32_t>(literalVariable(literal));
                if (frozen[v] == 0) frozen[v] = 1;
            }
        }
        return true;
    });
    solver.tightenLists();

    if (Solvers::verbose.value) {
        logInfo(std::to_string(solver.numberOfVariables()));
        logInfo(std::to_string(solver.numberOfProblemClauses()));
        writeHardClauseCnf(instance, "tmp.cnf", loader.packedClauses);
    }
}
