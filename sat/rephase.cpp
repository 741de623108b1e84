// Configuration 1: target and best phases, and rephasing (Biere and
// Fleury, "Chasing target phases", 2020).
//
// The target phase is the assignment of the longest trail that propagated
// without conflict since the last restart; stable-mode
// decisions take it when it is set. The best phase is the assignment of the
// longest such trail since the last rephase. At growing intervals (the k-th
// rephase comes k * rephaseInterval conflicts after the one before) the
// saved phases are reset, in the cycle best, walk, original, best, walk,
// inverted, best, walk, flipped: the best phases, a local-search walk from
// the saved phases (walk.cpp), the phases the solve call began with (for a
// repair of the local search, the search's own assignment), their
// inversion, or the saved phases flipped.

#include "sat/Solver.hpp"

namespace Glucose {

void Solver::updateTargetPhases(int32_t consistentSize) {
    const auto takeTrail = [this, consistentSize](SolverVector<int8_t>& phases, int32_t& size) {
        if (consistentSize <= size) return;
        for (int32_t i = 0; i < consistentSize; ++i) {
            const Literal l = assignmentTrail[i];
            phases[variableOf(l)] = isNegated(l) ? -1 : 1;
        }
        size = consistentSize;
    };
    if (modes.stable) takeTrail(modes.targetPhase, modes.targetSize);
    takeTrail(modes.bestPhase, modes.bestSize);
}

void Solver::rephase() {
    static constexpr Rephase cycle[] = {Rephase::best, Rephase::walk,     Rephase::original,
                                        Rephase::best, Rephase::walk,     Rephase::inverted,
                                        Rephase::best, Rephase::walk,     Rephase::flipped};
    const Rephase kind = cycle[modes.rephases % (sizeof cycle / sizeof cycle[0])];
    backtrackTo(0);
    const int32_t n = numberOfVariables();
    switch (kind) {
        case Rephase::original:
            for (Variable v = 0; v < n; ++v) phasePreference[v] = modes.originalPhase[v];
            break;
        case Rephase::inverted:
            for (Variable v = 0; v < n; ++v) phasePreference[v] = modes.originalPhase[v] ^ 1;
            break;
        case Rephase::flipped:
            for (Variable v = 0; v < n; ++v) phasePreference[v] ^= 1;
            break;
        case Rephase::best:
            for (Variable v = 0; v < n; ++v) {
                if (modes.bestPhase[v] != 0) phasePreference[v] = modes.bestPhase[v] < 0 ? 1 : 0;
            }
            break;
        case Rephase::walk: walkPhases(); break;
    }
    for (Variable v = 0; v < n; ++v) modes.targetPhase[v] = 0;
    modes.targetSize = 0;
    modes.bestSize = 0;
    ++modes.rephases;
    modes.rephaseAt = conflictCount + modes.rephaseInterval * (modes.rephases + 1);
}

}  // namespace Glucose
