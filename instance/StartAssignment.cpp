#include "instance/StartAssignment.hpp"

#include <cassert>
#include <utility>

#include "instance/BuildInstance.hpp"
#include "instance/CnfFiles.hpp"
#include "instance/EliminationBudget.hpp"
#include "instance/Evaluation.hpp"
#include "instance/PackedClauses.hpp"
#include "instance/PackedVariableMaps.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "options/OptionTable.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"

std::unordered_set<uint32_t> eliminatedVariables;
std::unordered_map<uint32_t, bool> propagatedValues;

namespace {

// The solver's live problem clauses as the hard clauses of a rebuild. Once
// the stage deadline has passed it hands out empty clauses, so that the
// rebuild runs out at once; its caller then discards what was built.
class SolverClauses : public HardClauseSource {
public:
    explicit SolverClauses(const Glucose::Solver& solver) : solver_(solver) {
        for (const Glucose::ClauseRef c : solver.clauseList)
            if (solver.clauseArena[c].mark() != 1) live_.push_back(c);
    }
    int32_t clauseCount() const override { return static_cast<int32_t>(live_.size()); }
    std::span<const int32_t> clauseLiterals(int32_t index) const override {
        if (stageDeadlineReached()) return {};
        const Glucose::Clause& clause = solver_.clauseArena[live_[static_cast<size_t>(index)]];
        return {clause.begin(), clause.size()};
    }

private:
    const Glucose::Solver& solver_;
    std::vector<Glucose::ClauseRef> live_;
};

// The variables the preprocessing solver eliminated, and the level-0
// assignments the solve left on the trail.
void collectSimplification(const Glucose::SimpSolver& solver, int32_t variableCount) {
    for (int32_t v = 0; v < variableCount; ++v)
        if (solver.eliminatedFlags[v] != 0) eliminatedVariables.insert(static_cast<uint32_t>(v));
    logInfo(formatText("eliminated: %lu", static_cast<unsigned long>(eliminatedVariables.size())));
    for (const Glucose::Literal l : solver.assignmentTrail)
        propagatedValues.emplace(static_cast<uint32_t>(Glucose::variableOf(l)), !Glucose::isNegated(l));
    logInfo(formatText("propagated: %lu", static_cast<unsigned long>(propagatedValues.size())));
}

// The working instance without the eliminated and the fixed variables: the
// solver's clauses as hard clauses, the soft clauses reduced by the fixed
// values. The start assignment follows into the new numbering. False, with
// nothing changed, when the stage deadline stopped the rebuild.
bool rebuildWorkingInstance(MaxSatInstance& workingInstance, const Glucose::Solver& solver, BitVector& start,
                            BitVector& startAssignmentOriginal, MaxSatInstance& originalInstance) {
    MaxSatInstance rebuilt;
    startAssignmentOriginal.assign(workingInstance.originalToInternal.size(), false);
    rebuilt.numAddedLabels = workingInstance.numAddedLabels;

    std::vector<int8_t> fixedValues(static_cast<size_t>(workingInstance.nVars), 0);
    for (const auto& [v, value] : propagatedValues) {
        fixedValues[v] = value ? 1 : -1;
        startAssignmentOriginal.set(static_cast<size_t>(workingInstance.internalToOriginal[v]), value);
    }

    // Hard clauses come from the solver; a soft clause counts its free
    // literals, or is satisfied (-1) by a fixed one.
    std::vector<int32_t> counters(workingInstance.clauses.size(), 0);
    for (size_t k = 0; k < workingInstance.clauses.size(); ++k) {
        const ClauseView clause = workingInstance.clauses[k];
        if (clause.weight >= workingInstance.topWeight) continue;
        int32_t count = 0;
        for (const ModelLiteral literal : clause.literals) {
            const int32_t fixed = fixedValues[literalVariable(literal)];
            if (fixed == 0) {
                ++count;
            } else if ((fixed == 1) == literalIsPositive(literal)) {
                count = -1;
                break;
            }
        }
        counters[k] = count;
    }

    const SolverClauses hardClauses(solver);
    buildInstanceFrom(&hardClauses, workingInstance, rebuilt, fixedValues, counters, true);
    if (stageDeadlineReached()) {
        startAssignmentOriginal.clear();
        return false;
    }

    for (int32_t i = 0; i < workingInstance.numInternalVars; ++i)
        startAssignmentOriginal.set(static_cast<size_t>(workingInstance.internalToOriginal[i]), start[i]);
    start.assign(static_cast<size_t>(rebuilt.numInternalVars), false);
    for (int32_t i = 0; i < rebuilt.numInternalVars; ++i)
        start.set(static_cast<size_t>(i), startAssignmentOriginal[static_cast<size_t>(rebuilt.internalToOriginal[i])]);

    logInfo(formatText("remaining variables: %d", rebuilt.nVars));
    logInfo(formatText("remaining clauses: %d", rebuilt.nClauses));
    originalInstance = std::move(workingInstance);
    workingInstance = std::move(rebuilt);
    return true;
}

// The rebuild did not happen: the search works on the instance as it was,
// which holds every hard clause, so nothing is left to restore.
void dropSimplification() {
    logInfo("the CDCL start reached its deadline before the rebuild ended: the search works on the instance as read");
    eliminatedVariables.clear();
    propagatedValues.clear();
}

StartAssignment computeWithoutOccurrences(MaxSatInstance& workingInstance, BitVector& startAssignmentOriginal,
                                          MaxSatInstance& originalInstance, uint64_t conflictBudget,
                                          uint64_t eliminationBudget) {
    StartAssignment result;
    BitVector& start = result.assignment;
    start.assign(static_cast<size_t>(workingInstance.nVars > 0 ? workingInstance.nVars : 0), false);
    if (stageDeadlineReached()) {
        // Reading used up the share: no solver is even built.
        result.stoppedAtDeadline = true;
        logInfo("glucose did not find start solution");
        return result;
    }
    // Simplification pays off only while most of the time limit is left; it
    // stops by itself after one sixth of it.
    const bool useSimpSolver = elapsedMilliseconds() / 1000 < globalTimeLimit / 6;

    Glucose::SolverVector<Glucose::Literal> assumptions;
    SatInstanceLoader loader(Solvers::initsol.text(), workingInstance);
    loader.assumptions = &assumptions;
    // Until the solve ends the clauses are read once, to load them; a large
    // instance holds them packed meanwhile, so that the solver's peak comes
    // without them. Every way out of this function unpacks them.
    const bool large = workingInstance.clauses.literalTotal() >= kPackedStartLiteralThreshold;
    PackedClauseScope packedClauses(workingInstance.clauses, large);
    loader.packedClauses = packedClauses.packed();
    // The variable maps likewise, unless an assignment file is applied
    // (it names original variables).
    PackedVariableMaps packedMaps(workingInstance, large && loader.assignmentFile.empty());
    Glucose::SimpSolver* simp = nullptr;
    if (!useSimpSolver) {
        if (Solvers::verbose.value) logInfo("use normal solver");
        result.solver = createPlainSolver(loader, true);
    } else {
        if (Solvers::verbose.value) logInfo("use simp solver");
        auto owned = std::make_unique<Glucose::SimpSolver>();
        simp = owned.get();
        result.solver = std::move(owned);
        loader.solver = simp;
        loader.freezeSoftVariables = true;
        prepareSolver(loader, true);
    }
    if (stageDeadlineReached()) {
        // Loading stopped part of the way: the solver lacks hard clauses
        // and must not serve the search's repairs.
        result.solver.reset();
        result.stoppedAtDeadline = true;
        logInfo("glucose did not find start solution");
        return result;
    }
    Glucose::Solver& solver = *result.solver;
    activeSatSolver = &solver;
    // Under option mse a stop request ends the stage without a model. (Until
    // the run has an answer the termination handler itself ends the run.)
    if (evaluationOutput.load()) solver.interruptFlag = &runStopRequested;
    solver.conflictLimit = conflictBudget;

    Glucose::TruthValue answer;
    if (simp == nullptr) {
        answer = Glucose::solveWithAssumptionList(solver, {assumptions.begin(), assumptions.end()});
    } else {
        simp->simplifyAtTopLevel();
        const std::vector<Glucose::Variable> heldBack =
            eliminationBudget != 0 ? freezeCandidatesBeyondBudget(*simp, eliminationBudget)
                                   : std::vector<Glucose::Variable>{};
        if (!heldBack.empty())
            logInfo(formatText("elimination within its work budget: %zu variables held back", heldBack.size()));
        simp->eliminateVariables(false);
        releaseFrozenCandidates(*simp, heldBack);
        simp->assumptionLiterals.clear();
        for (const Glucose::Literal a : assumptions) simp->assumptionLiterals.push(a);
        answer = simp->solveWithAssumptions(true, false);
        // Later solves (repairs, restoration) search the simplified clauses
        // without eliminating anything more.
        simp->finishPreprocessing();
    }
    const bool budgetUsedUp =
        conflictBudget != 0 && solver.conflictCount - solver.callStartConflicts >= conflictBudget;
    // Later solves (repairs, the SAT-based phase) set budgets of their own.
    solver.conflictLimit = 0;
    packedClauses.unpack();
    packedMaps.unpack();

    // Unsatisfiable with the solver left inconsistent: refuted without the
    // assumptions of an assignment file, so no assignment satisfies the
    // hard clauses.
    if (answer == Glucose::truthFalse && !solver.consistent) hardClausesRefuted = true;
    if (answer != Glucose::truthTrue) {
        logInfo("glucose did not find start solution");
        result.stoppedAtDeadline = answer == Glucose::truthUndefined && stageDeadlineReached();
        result.stoppedAtBudget = answer == Glucose::truthUndefined && !result.stoppedAtDeadline && budgetUsedUp;
    } else {
        logInfo("glucose found start solution");
        const int32_t covered = std::min(workingInstance.nVars, solver.modelValues.size());
        for (int32_t v = 0; v < covered; ++v)
            if (solver.modelValues[v] != Glucose::truthUndefined)
                start.set(static_cast<size_t>(v), solver.modelValues[v] == Glucose::truthTrue);

        if (Solvers::elim.value && simp != nullptr) collectSimplification(*simp, workingInstance.nVars);
        if (Solvers::verbose.value) {
            logInfo("check solution");
            const uint64_t unsatisfied =
                checkHardClauses(workingInstance, start, AssignmentNumbering::Internal, LogKind::Info);
            logInfo(formatText("num_unsat = %lu", static_cast<unsigned long>(unsatisfied)));
            logInfo(formatText("initsol_size = %lu", static_cast<unsigned long>(start.size())));
            writeSimplifiedCnf(solver, "tmp_simpl.cnf");
        }
        if (Solvers::elim.value && (!eliminatedVariables.empty() || !propagatedValues.empty()) &&
            (stageDeadlineReached() ||
             !rebuildWorkingInstance(workingInstance, solver, start, startAssignmentOriginal, originalInstance)))
            dropSimplification();
    }

    activeSatSolver = nullptr;
    result.simpSolver = simp;
    return result;
}

}  // namespace

StartAssignment computeStartAssignment(MaxSatInstance& workingInstance, BitVector& startAssignmentOriginal,
                                       MaxSatInstance& originalInstance, uint64_t conflictBudget,
                                       uint64_t eliminationBudget) {
    // Loading, simplification, solve and rebuild read the clauses only, so
    // the occurrence lists (4 bytes per literal) are not held meanwhile. A
    // rebuilt instance comes with lists of its own; the instance that stays
    // gets its lists back, exactly as they were. The instance before
    // simplification keeps none: its users compute what they need.
    workingInstance.occurrences.release();
    StartAssignment result = computeWithoutOccurrences(workingInstance, startAssignmentOriginal, originalInstance,
                                                         conflictBudget, eliminationBudget);
    if (workingInstance.occurrences.empty()) workingInstance.rebuildOccurrences();
    return result;
}
