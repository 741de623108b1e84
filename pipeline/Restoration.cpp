#include "pipeline/Restoration.hpp"

#include <cstdint>

#include <cassert>

#include "instance/Evaluation.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "options/OptionTable.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"

namespace {

// The solver variable (a variable of originalInstance) of an internal
// variable of workingInstance, through its original index.
Glucose::Variable solverVariableOf(const MaxSatInstance& workingInstance, const MaxSatInstance& originalInstance,
                                   size_t internal) {
    const auto original = static_cast<size_t>(workingInstance.internalToOriginal[internal]);
    // The working instance was rebuilt from originalInstance, so every one
    // of its variables is a variable there too.
    assert(originalInstance.originalToInternal[original] >= 0);
    return originalInstance.originalToInternal[original];
}

// The eliminated variables take the values of the solver's model.
void takeEliminatedValues(const MaxSatInstance& originalInstance, const Glucose::Solver& solver,
                          BitVector& originalAssignment) {
    for (const uint32_t v : eliminatedVariables) {
        const auto original = static_cast<size_t>(originalInstance.internalToOriginal[v]);
        originalAssignment.set(original, solver.modelValues[static_cast<int32_t>(v)] == Glucose::truthTrue);
    }
}

void setResultBit(const MaxSatInstance& workingInstance, size_t original, bool value, BitVector& result) {
    if (original >= workingInstance.originalToInternal.size()) return;
    const int32_t internal = workingInstance.originalToInternal[original];
    if (internal >= 0 && static_cast<size_t>(internal) < result.size())
        result.set(static_cast<size_t>(internal), value);
}

// A label is true to satisfy its hard clause C ∨ b in place of C, which costs
// the weight of its soft clause ¬b. When C holds through another literal the
// label is not needed: it is set false. Label variables are the last
// numAddedLabels variables of originalInstance.
void repairLabels(const MaxSatInstance& workingInstance, const MaxSatInstance& originalInstance, BitVector& result,
                  BitVector& originalAssignment) {
    const int32_t n = originalInstance.nVars;
    const int32_t labels = workingInstance.numAddedLabels;
    if (labels <= 0 || labels > n) return;
    // The instance before simplification holds no occurrence lists.
    const OccurrenceTable computed =
        originalInstance.occurrences.empty() ? occurrenceListsOf(originalInstance) : OccurrenceTable{};
    const OccurrenceTable& occurrences = originalInstance.occurrences.empty() ? computed : originalInstance.occurrences;
    for (int32_t b = n - labels; b < n; ++b) {
        if (static_cast<size_t>(b) >= occurrences.size()) break;
        bool hasSoft = false;
        bool softPolarity = false;
        ClauseView hard;
        bool hasHard = false;
        for (const OccurrenceEntry entry : occurrences[static_cast<size_t>(b)]) {
            const ClauseView clause = originalInstance.clauses[occurrenceClause(entry)];
            if (clause.weight < originalInstance.topWeight) {
                hasSoft = true;
                softPolarity = occurrenceIsPositive(entry);
            } else {
                hard = clause;
                hasHard = true;
            }
        }
        if (!hasSoft || !hasHard) continue;

        const auto original = static_cast<size_t>(originalInstance.internalToOriginal[static_cast<size_t>(b)]);
        if (originalAssignment[original] == softPolarity) continue;
        int32_t satisfied = 0;
        for (const ModelLiteral literal : hard.literals) {
            const auto o = static_cast<size_t>(originalInstance.internalToOriginal[literalVariable(literal)]);
            if (originalAssignment[o] == literalIsPositive(literal)) ++satisfied;
        }
        if (satisfied > 1) {
            const bool value = !originalAssignment[original];
            originalAssignment.set(original, value);
            setResultBit(workingInstance, original, value, result);
        }
    }
}

// A fresh plain solver over the hard clauses of the instance before
// simplification, guided by the result's values as phases.
void restoreWithExtraSolver(const MaxSatInstance& workingInstance, const MaxSatInstance& originalInstance,
                            BitVector& result, BitVector& originalAssignment) {
    SatInstanceLoader loader("", originalInstance);
    std::unique_ptr<Glucose::Solver> extra = createPlainSolver(loader, false);
    if (evaluationOutput.load()) extra->interruptFlag = &runStopRequested;
    // Two more seconds for this solve; the default limit is the largest
    // 32-bit value, so the addition saturates there instead of wrapping.
    globalTimeLimit = globalTimeLimit > INT32_MAX - 2 ? INT32_MAX : globalTimeLimit + 2;
    extra->noTimeLimit = false;
    logWarning(formatText("Could not restore eliminated clauses! Restore via extra Satsolver with clauses: %d nvars: %d",
                          extra->numberOfProblemClauses(), extra->numberOfVariables()));
    logWarning(formatText("OldModel has nClauses: %d nVars: %d", originalInstance.nClauses, originalInstance.nVars));

    // Past the stage deadline the loading may have stopped part of the way;
    // such a solver is not asked.
    Glucose::TruthValue answer = Glucose::truthUndefined;
    if (!stageDeadlineReached()) {
        for (size_t i = 0; i < result.size(); ++i)
            extra->phasePreference[solverVariableOf(workingInstance, originalInstance, i)] = result[i] ? 0 : 1;
        answer = Glucose::solveWithAssumptionList(*extra, {});
    }

    const bool restored = answer == Glucose::truthTrue;
    if (restored) {
        logInfo("Could restore via polarities in SatSolver");
        for (int32_t v = 0; v < originalInstance.nVars && v < extra->modelValues.size(); ++v) {
            if (extra->modelValues[v] == Glucose::truthUndefined) continue;
            const bool value = extra->modelValues[v] == Glucose::truthTrue;
            const auto original = static_cast<size_t>(originalInstance.internalToOriginal[static_cast<size_t>(v)]);
            originalAssignment.set(original, value);
            setResultBit(workingInstance, original, value, result);
        }
    } else {
        logError("Could NOT restore via polarities, use init sol as fallback");
        for (size_t i = 0; i < result.size(); ++i)
            result.set(i, originalAssignment[static_cast<size_t>(workingInstance.internalToOriginal[i])]);
    }

    repairLabels(workingInstance, originalInstance, result, originalAssignment);

    if (restored) {
        takeEliminatedValues(originalInstance, *extra, originalAssignment);
    } else {
        logError("Could not restore eliminated clauses, the solution might be wrong! Has been resetted to initsol");
    }
}

// The preprocessing solver's model extension applied to the result itself:
// when the result satisfies every hard clause of the working instance, which
// are the solver's clauses after simplification, it is a model of them, and
// walking the elimination record extends it to the eliminated variables so
// that the removed clauses hold too. Linear in the record, no search. False
// when the result breaks a hard clause (then no extension can help).
bool extendResult(const MaxSatInstance& workingInstance, const MaxSatInstance& originalInstance,
                  Glucose::SimpSolver& solver, const BitVector& result, BitVector& originalAssignment) {
    for (const auto clause : workingInstance.clauses)
        if (clause.weight >= workingInstance.topWeight &&
            !clauseSatisfied(workingInstance, clause, result, AssignmentNumbering::Internal))
            return false;
    // Variables outside the working instance (fixed at level 0, eliminated)
    // start from the start assignment; the extension then sets every
    // eliminated one.
    const int32_t variables = solver.numberOfVariables();
    solver.modelValues.clear();
    solver.modelValues.growTo(variables, Glucose::truthFalse);
    for (int32_t v = 0; v < variables && v < originalInstance.numInternalVars; ++v) {
        const auto original = static_cast<size_t>(originalInstance.internalToOriginal[static_cast<size_t>(v)]);
        if (original < originalAssignment.size() && originalAssignment[original])
            solver.modelValues[v] = Glucose::truthTrue;
    }
    for (size_t i = 0; i < result.size(); ++i)
        solver.modelValues[solverVariableOf(workingInstance, originalInstance, i)] =
            result[i] ? Glucose::truthTrue : Glucose::truthFalse;
    solver.completeModel();
    takeEliminatedValues(originalInstance, solver, originalAssignment);
    return true;
}

}  // namespace

void restoreEliminated(const MaxSatInstance& workingInstance, const MaxSatInstance& originalInstance,
                       Glucose::SimpSolver* preprocessingSolver, BitVector& result,
                       BitVector& originalAssignment) {
    if (!Solvers::elim.value || eliminatedVariables.empty()) return;
    assert(preprocessingSolver != nullptr);

    // Every remaining variable that occurs in a clause keeps the result's value.
    Glucose::SolverVector<Glucose::Literal> fixing;
    for (size_t i = 0; i < result.size(); ++i) {
        if (i >= workingInstance.occurrences.size() || workingInstance.occurrences[i].empty()) continue;
        fixing.push(Glucose::makeLiteral(solverVariableOf(workingInstance, originalInstance, i), !result[i]));
    }
    logInfo(formatText("find eliminated vars solution, fixed=%d", fixing.size()));

    Glucose::SimpSolver& solver = *preprocessingSolver;
    solver.noTimeLimit = true;
    // This solve is not interrupted by a stop request: every variable left
    // in the solver is assumed, so it only propagates and extends the model
    // to the eliminated variables. The fallback below can search for long;
    // under option mse a stop request skips it or ends it, the eliminated
    // variables then keep the start model's values, and the check of the
    // answer decides whether the assignment can still be printed. (The
    // repairs of the search may have left the interrupt flag set.)
    solver.interruptFlag = nullptr;
    solver.assumptionLiterals.clear();
    for (const Glucose::Literal l : fixing) solver.assumptionLiterals.push(l);
    const Glucose::TruthValue answer = solver.solveWithAssumptions(true, false);
    if (answer == Glucose::truthTrue) {
        takeEliminatedValues(originalInstance, solver, originalAssignment);
        return;
    }
    // Out of time, or asked to stop under option mse: the extension of the
    // result needs no search.
    const bool stopRequested = evaluationOutput.load() && runStopRequested.load();
    if ((answer == Glucose::truthUndefined && stageDeadlineReached()) || stopRequested) {
        if (extendResult(workingInstance, originalInstance, solver, result, originalAssignment)) {
            logInfo("restoration reached its deadline: the eliminated variables take the values that extend the result");
            return;
        }
    }
    if (stopRequested) {
        logWarning("eliminated variables not restored: the run was asked to stop");
        return;
    }
    restoreWithExtraSolver(workingInstance, originalInstance, result, originalAssignment);
}
