/*
 * Turns the assignment held by whichever stage is reporting into one bit per original variable. A
 * snapshot first copies the bits from the stage named by the holder; the conversion then lays them
 * over the start's values and recomputes the eliminated variables. Both steps read the shared
 * improvementSources, so a snapshot must be converted before clearImprovementSources resets it.
 * Results that arrive by hand-over take the same conversion and go to an observer.
 */
#include "pipeline/ImprovedAssignment.hpp"

#include <vector>

#include "instance/StartAssignment.hpp"
#include "localsearch/SrSolver.hpp"
#include "localsearch/WeightingSolver.hpp"
#include "pipeline/ResultOutput.hpp"
#include "sat/SimpSolver.hpp"
#include "satsearch/SoftLiterals.hpp"

ImprovementSources improvementSources;

namespace {

// Null means that nobody watches; noteHandOver then returns at once.
HandOverObserver handOverObserver = nullptr;
void* handOverContext = nullptr;
SourcesEndObserver sourcesEndObserver = nullptr;
void* sourcesEndContext = nullptr;

// Model extension to the eliminated variables, as the preprocessing solver
// does it after a solve, but into values of its own. The record holds per
// removed clause its literals, the eliminated variable's literal first,
// then the clause's length; walked from the last record to the first, a
// clause that no other literal satisfies makes its first literal true.
// Values are indexed by solver variable, a variable of `original`.
void extendToEliminated(const Glucose::SimpSolver& solver, std::vector<uint8_t>& values) {
    const auto& record = solver.eliminationRecord;
    // Points at the length entry of the last clause. An empty record gives -1 and the loop does
    // not run.
    int32_t i = record.size() - 1;
    while (i > 0) {
        const auto length = static_cast<int32_t>(record[i]);
        // For a record of two clauses with two literals each, lengths at indexes 2 and 5, i = 5
        // gives first = 3 and only index 4 is tested; the next i is 2, then -1 ends the walk.
        const int32_t first = i - length;
        bool satisfied = false;
        for (int32_t j = first + 1; j < i && !satisfied; ++j) {
            const auto literal = static_cast<Glucose::Literal>(record[j]);
            // The lowest bit of a literal marks negation, so the literal is true when the value
            // and that bit differ.
            satisfied = (values[static_cast<size_t>(Glucose::variableOf(literal))] != 0) != ((literal & 1) != 0);
        }
        if (!satisfied) {
            const auto literal = static_cast<Glucose::Literal>(record[first]);
            // Clauses recorded earlier may contain this variable and read the value set here,
            // which is why the walk must go backwards.
            values[static_cast<size_t>(Glucose::variableOf(literal))] = (literal & 1) == 0;
        }
        i = first - 1;
    }
}

void restoreEliminatedValues(BitVector& originalAssignment) {
    const ImprovementSources& s = improvementSources;
    if (s.preprocessing == nullptr || s.original == nullptr || eliminatedVariables.empty()) return;
    const MaxSatInstance& original = *s.original;
    const auto variables = static_cast<size_t>(s.preprocessing->numberOfVariables());
    std::vector<uint8_t> values(variables, 0);
    for (size_t v = 0; v < variables && v < original.internalToOriginal.size(); ++v) {
        const auto file = static_cast<size_t>(original.internalToOriginal[v]);
        // A negative map entry becomes a huge number in the cast and fails this test, as does one
        // beyond the assignment; the value then stays 0.
        if (file < originalAssignment.size()) values[v] = originalAssignment[file] ? 1 : 0;
    }
    extendToEliminated(*s.preprocessing, values);
    // Only the eliminated variables are copied back; the others keep the values they came with.
    for (const uint32_t v : eliminatedVariables) {
        if (v >= values.size() || v >= original.internalToOriginal.size()) continue;
        const auto file = static_cast<size_t>(original.internalToOriginal[v]);
        if (file < originalAssignment.size()) originalAssignment.set(file, values[v] != 0);
    }
}

}  // namespace

void setSourcesEndObserver(SourcesEndObserver observer, void* context) {
    sourcesEndObserver = observer;
    sourcesEndContext = context;
}

void clearImprovementSources() {
    // A null working instance means that no run is set up, so clearing twice calls the observer
    // once.
    if (sourcesEndObserver != nullptr && improvementSources.working != nullptr) sourcesEndObserver(sourcesEndContext);
    improvementSources = ImprovementSources{};
}

void originalAssignmentOf(const BitVector& internal, BitVector& originalAssignment) {
    const ImprovementSources& s = improvementSources;
    // The order matters: the start's values fill the gaps, the mapping overwrites what the working
    // instance knows, and the restoration needs both to evaluate the removed clauses.
    // originalStart and working must be set, and `internal` must not be the output object, which
    // is overwritten before `internal` is read.
    originalAssignment = *s.originalStart;
    mapResultToOriginal(*s.working, internal, originalAssignment);
    restoreEliminatedValues(originalAssignment);
}

bool snapshotImprovedAssignment(ImprovementSnapshot& snapshot) {
    const ImprovementSources& s = improvementSources;
    // Each case dereferences only its own holder's pointers, without a null test, so they must be
    // set before an improvement is read under that holder.
    switch (s.holder) {
        case ImprovementHolder::Start:
            snapshot.bits = *s.start;
            snapshot.internal = false;
            return true;
        case ImprovementHolder::SrSearch:
            snapshot.bits = s.srSearch->currentAssignment;
            snapshot.internal = true;
            return true;
        case ImprovementHolder::WeightingSearch:
            snapshot.bits = s.weightingSearch->bestAssignment();
            snapshot.internal = true;
            return true;
        case ImprovementHolder::SolverModel:
            // Reads the model from the solver, so the snapshot has to be taken before another
            // solve replaces it.
            snapshot.bits = s.softLiterals->modelOf(*s.working, *s.phaseSolver);
            snapshot.internal = true;
            return true;
        case ImprovementHolder::None:
        case ImprovementHolder::HandOver:
            break;
    }
    return false;
}

void originalAssignmentOf(const ImprovementSnapshot& snapshot, BitVector& originalAssignment) {
    // Bits from the start are already per original variable and are copied as they are, with no
    // restoration of eliminated variables.
    if (snapshot.internal)
        originalAssignmentOf(snapshot.bits, originalAssignment);
    else
        originalAssignment = snapshot.bits;
}

bool readImprovedAssignment(BitVector& originalAssignment) {
    ImprovementSnapshot snapshot;
    if (!snapshotImprovedAssignment(snapshot)) return false;
    originalAssignmentOf(snapshot, originalAssignment);
    return true;
}

void setHandOverObserver(HandOverObserver observer, void* context) {
    handOverObserver = observer;
    handOverContext = context;
}

bool improvedAssignmentsWatched() { return handOverObserver != nullptr; }

void noteHandOver(const BitVector& improved) {
    // Under any other holder the call does nothing; those assignments are read through a snapshot
    // instead.
    if (handOverObserver == nullptr || improvementSources.holder != ImprovementHolder::HandOver) return;
    BitVector originalAssignment;
    originalAssignmentOf(improved, originalAssignment);
    handOverObserver(handOverContext, originalAssignment);
}
