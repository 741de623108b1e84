#pragma once
// The state of the second configuration of the CDCL solver (cdclMode 1).
//
// Mode 1 adds to the search of mode 0:
// - two modes, focused and stable, switched on a geometric schedule of
//   conflicts (modes.cpp). Focused mode restarts when the fast moving
//   average of the learnt clauses' LBD exceeds the slow one by a margin;
//   stable mode restarts on a reluctant-doubling sequence. Each mode has its
//   own variable activities, activity increment and decay; the idle mode's
//   are kept here while the other one searches;
// - target and best phases with rephasing (rephase.cpp, walk.cpp);
// - learnt clauses in three tiers by LBD with use counts (tiers.cpp);
// - vivification of learnt and problem clauses (vivify.cpp).
// With mode 0 none of this state is used and the solver takes exactly the
// steps it takes without it.

#include "sat/SolverVector.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Glucose {

// An exponential moving average whose first values are not biased towards
// its zero start: the step is 1/count until that falls below alpha.
struct MovingAverage {
    double alpha = 0.0;
    double value = 0.0;
    uint64_t count = 0;

    void update(double x) {
        ++count;
        const double step = std::max(alpha, 1.0 / static_cast<double>(count));
        value += step * (x - value);
    }
};

// The rephasing cycle: which phases the saved phases take at a rephase.
enum class Rephase : uint8_t { original, inverted, best, walk, flipped };

struct ModeState {
    bool enabled = false;  // mode 1 is on
    bool stable = false;   // in stable mode (else focused)

    // Mode switching: the current mode ends at switchAt conflicts; the
    // lengths of the phases grow geometrically (a focused and a stable
    // phase of the same length, then both twice as long).
    uint64_t switchAt = 0;
    uint64_t firstModeLength = 1000;
    uint64_t switches = 0;
    // In incremental use (the MaxSAT solver's many short calls under
    // assumptions) the solver stays in focused mode unless this is set:
    // there the calls that decide most are refutations under the bound's
    // assumptions (proofs of optimality), which stable mode's rare restarts
    // and target phases slow down.
    bool stableInIncrementalUse = false;

    // Focused restarts: the glue averages and the margin by which the fast
    // one must exceed the slow one.
    MovingAverage fastGlue{1.0 / 32.0};
    MovingAverage slowGlue{1.0 / 100000.0};
    double restartMargin = 1.1;
    int32_t minimumRestartConflicts = 2;

    // Stable restarts: reluctant doubling (Knuth's pair u, v gives the Luby
    // sequence 1 1 2 1 1 2 4 ...), times reluctantBase conflicts.
    uint64_t reluctantU = 1;
    uint64_t reluctantV = 1;
    uint64_t reluctantBase = 1024;
    uint64_t stableRoundBudget = 1024;  // conflicts of the current stable round

    // The idle mode's decision heuristic.
    SolverVector<double> idleActivity;
    double idleActivityIncrement = 1.0;
    double idleActivityDecay = 0.95;
    double idleActivityDecayLimit = 0.95;

    // Phases per variable: +1 true, -1 false, 0 none. The target phase is
    // the assignment of the longest conflict-free trail since the last
    // restart (targetSize literals), the best phase that of
    // the longest such trail since the last rephase (bestSize). Stable
    // decisions take the target phase when there is one. originalPhase is
    // the saved phase when the solve call began.
    SolverVector<int8_t> targetPhase;
    SolverVector<int8_t> bestPhase;
    SolverVector<uint8_t> originalPhase;
    int32_t targetSize = 0;
    int32_t bestSize = 0;

    // Rephasing at arithmetically growing conflict intervals.
    uint64_t rephaseAt = 0;
    uint64_t rephaseInterval = 300;
    uint64_t rephases = 0;
    double walkEffort = 10.0;            // occurrence visits per search propagation
    double walkEffortLimits[2] = {0.25, 20.0};
    size_t walkPromisingFalsified = 8;
    uint64_t walkFlips = 0;              // flips of all walks so far
    uint64_t propagationsAtWalk = 0;     // search propagations at the last walk

    // Clause-database reduction by tiers: a learnt clause with LBD at most
    // coreLbd is kept for good, one of LBD at most tier2Lbd while it was used
    // in one of the last two reductions' intervals; the rest, once unused
    // since the last reduction, compete by LBD and activity and the worse
    // reduceFraction of them goes. The k-th reduction comes
    // reduceInterval * sqrt(k) conflicts after the one before.
    uint32_t coreLbd = 2;
    uint32_t tier2Lbd = 6;
    uint64_t reduceAt = 300;
    uint64_t reduceInterval = 300;
    uint64_t reductions = 0;
    double reduceFraction = 0.75;

    // Vivification after reductions, within vivifyShare of the search
    // propagations since the last vivification; problem clauses every
    // problemVivifyEvery-th time.
    bool vivifyPending = false;
    double vivifyShare = 0.1;
    uint64_t propagationsAtVivify = 0;
    uint64_t vivifications = 0;
    int32_t problemVivifyEvery = 3;
    uint64_t vivifiedClauses = 0;   // clauses shortened or removed
    uint64_t vivifiedLiterals = 0;  // literals removed

    // Whether the search must leave the round to switch modes or rephase.
    bool maintenanceDue(uint64_t conflicts) const {
        return conflicts >= switchAt || conflicts >= rephaseAt || vivifyPending;
    }
};

}  // namespace Glucose
