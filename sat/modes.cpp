// Configuration 1: stable and focused modes (Oh, "Between SAT and UNSAT:
// the fundamental difference in CDCL SAT", 2015; Biere and Fleury,
// "Chasing target phases", 2020).
//
// Focused mode restarts often, whenever the fast moving average of the
// learnt clauses' LBD exceeds the slow one by restartMargin: refutations
// profit from short rounds. Stable mode restarts rarely, after reluctant
// doubling budgets (Luby's sequence times 1024 conflicts), and decides on
// target phases: it keeps the search near the best assignments found,
// which finds models. The modes alternate on a geometric schedule of
// conflicts. Each has its own variable activities, increment and decay
// (stable mode decays slowly); the idle mode's are parked in ModeState and
// swapped in at a switch. In incremental use the solver stays focused
// (ModeState::stableInIncrementalUse).
//
// The maintenance between rounds (mode switch, rephasing, vivification)
// runs at the start of every round of mode 1: the round before left at a
// restart, so nothing above the assumption levels is assigned.

#include "sat/Solver.hpp"

#include <cstdint>
#include <utility>

namespace Glucose {

void Solver::applyMode(int32_t mode) {
    assert(mode == 0 || mode == 1);
    if (mode == 0 || modes.enabled) {
        modes.enabled = mode == 1;
        return;
    }
    modes.enabled = true;
    // Replaced by the mechanisms of this configuration.
    adaptationPending = false;
    useLubyRestarts = false;
    chanseokMode = false;
    randomizePhaseOnRestart = false;
    fixedRandomPhase = false;
    useForcedPhase = false;
    // Focused mode forgets faster than mode 0 ends up doing.
    activityDecay = 0.8;
    activityDecayLimit = 0.9;
    modes.idleActivityDecay = modes.idleActivityDecayLimit = 0.95;

    const int32_t n = numberOfVariables();
    modes.idleActivity.clear();
    for (Variable v = 0; v < n; ++v) modes.idleActivity.push(variableActivity[v]);
    modes.targetPhase.growTo(n, 0);
    modes.bestPhase.growTo(n, 0);
    modes.originalPhase.clear();
    for (Variable v = 0; v < n; ++v) modes.originalPhase.push(phasePreference[v]);
    modes.stable = false;
    modes.switchAt = conflictCount + modes.firstModeLength;
    modes.rephaseAt = conflictCount + modes.rephaseInterval;
    modes.reduceAt = conflictCount + modes.reduceInterval;
}

bool Solver::modeRestartDue(int32_t roundConflicts) const {
    if (roundConflicts > 0 && modes.maintenanceDue(conflictCount)) return true;
    if (modes.stable) return static_cast<uint64_t>(roundConflicts) >= modes.stableRoundBudget;
    return roundConflicts >= modes.minimumRestartConflicts &&
           modes.fastGlue.value > modes.restartMargin * modes.slowGlue.value;
}

void Solver::noteLearntGlue(uint32_t lbd) {
    modes.fastGlue.update(static_cast<double>(lbd));
    modes.slowGlue.update(static_cast<double>(lbd));
}

void Solver::switchMode() {
    if (!modes.stable && modes.switches == 0) {
        // The first stable phase starts from the focused activities rather
        // than from nothing.
        for (Variable v = 0; v < numberOfVariables(); ++v) modes.idleActivity[v] = variableActivity[v];
        modes.idleActivityIncrement = variableActivityIncrement;
    }
    modes.stable = !modes.stable;
    std::swap(variableActivity, modes.idleActivity);
    std::swap(variableActivityIncrement, modes.idleActivityIncrement);
    std::swap(activityDecay, modes.idleActivityDecay);
    std::swap(activityDecayLimit, modes.idleActivityDecayLimit);
    rebuildDecisionHeap();
    ++modes.switches;
    const uint64_t shift = std::min<uint64_t>(modes.switches / 2, 30);
    modes.switchAt = conflictCount + (modes.firstModeLength << shift);
    modes.targetSize = 0;
    if (modes.stable) {
        modes.reluctantU = 1;
        modes.reluctantV = 1;
    }
}

void Solver::runModeMaintenance() {
    if (conflictCount >= modes.switchAt) {
        if (incrementalMode != 0 && !modes.stableInIncrementalUse && !modes.stable)
            modes.switchAt = UINT64_MAX;  // focused for good
        else
            switchMode();
    }
    if (conflictCount >= modes.rephaseAt) rephase();
    if (modes.vivifyPending) {
        backtrackTo(0);
        if (!vivifyClauses()) {
            consistent = false;
            return;
        }
    }
    if (modes.stable) {
        // Knuth's reluctant doubling: v runs through 1 1 2 1 1 2 4 ...
        modes.stableRoundBudget = modes.reluctantV * modes.reluctantBase;
        if ((modes.reluctantU & (~modes.reluctantU + 1)) == modes.reluctantV) {
            ++modes.reluctantU;
            modes.reluctantV = 1;
        } else {
            modes.reluctantV *= 2;
        }
    }
}

}  // namespace Glucose
