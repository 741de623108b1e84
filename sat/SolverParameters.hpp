#pragma once
// All tunable constants of the CDCL solver and of its preprocessing
// subclass, with their defaults, in one table. Each field carries the
// option name under which the value is known and the solver member it
// initialises. Nothing parses these values: the solvers copy them into their
// members at construction, so changing `solverParameters` affects only
// solvers constructed afterwards.

#include <cstdint>

namespace Glucose {

struct SolverParameters {
    // Restarts.
    double forceRestartFactor = 0.8;   // K (0, 1): the constant used to force restart
    double blockRestartFactor = 1.4;   // R (1, 5): the constant used to block restart
    int32_t lbdWindowSize = 50;        // szLBDQueue [10, max]: moving average of LBDs
    int32_t trailWindowSize = 5000;    // szTrailQueue [10, max]: moving average of trail sizes

    // Clause-database reduction.
    int32_t firstReduceAt = 2000;          // firstReduceDB [0, max]: conflicts before the first
                                           // reduction (learnt-list size under Chanseok)
    int32_t reduceIncrement = 300;         // incReduceDB [0, max]
    int32_t specialReduceIncrement = 1000; // specialIncReduceDB [0, max]
    int32_t protectLbdBound = 30;          // minLBDFrozenClause [0, max]: protect clauses whose
                                           // LBD decreased to at most this, for one round
    bool chanseokMode = false;             // chanseok: keep all learnts with LBD <= co
    int32_t permanentLbdBound = 5;         // co [2, max]

    // Learnt-clause minimisation by binary clauses.
    int32_t minimizeSizeBound = 30;  // minSizeMinimizingClause [3, max]
    int32_t minimizeLbdBound = 6;    // minLBDMinimizingClause [3, max]

    // Core heuristics.
    double activityDecay = 0.8;             // var-decay (0, 1): starting point
    double activityDecayLimit = 0.95;       // max-var-decay (0, 1)
    double clauseActivityDecay = 0.999;     // cla-decay (0, 1)
    double randomDecisionFrequency = 0.0;   // rnd-freq [0, 1]
    double randomSeed = 91648253.0;         // rnd-seed (0, inf): initial seedState
    int32_t minimizationMode = 2;           // ccmin-mode [0, 2]: 0 none, 1 basic, 2 deep
    int32_t savedPhaseMode = 2;             // phase-saving [0, 2]: 0 none, 1 limited, 2 full
    bool randomInitialActivity = false;     // rnd-init
    double wasteFraction = 0.2;             // gc-frac (0, inf): wasted share before compaction
    bool glucoseReduction = true;           // gr: reduce every reduceInterval conflicts
    bool useLubyRestarts = false;           // luby
    double lubyIncrease = 2.0;              // rinc (1, inf): integer part is lubyBase
    int32_t lubyFactor = 100;               // luby-factor [1, max]
    int32_t phaseRestart = 0;               // phase-restart [0, 3]: non-zero randomises phases
    bool fixedRandomPhase = false;          // fix-phas-rest: first 7 levels at random phase
    bool adaptStrategy = true;              // adapt: one strategy adaptation at 100000 conflicts
    bool forceUnsatPhase = true;            // forceunsat: forced phases after restarts

    // Configuration: 0 as built, 1 with stable and focused modes, target
    // phases and rephasing, three learnt-clause tiers and vivification
    // (ModeState.hpp). Set from the -cdclmode option for every solver a
    // run creates.
    int32_t cdclMode = 0;

    // Preprocessing solver.
    bool asymmetricBranching = false;          // asymm: no such step exists, stays false
    bool impliedClauseCheck = false;           // rcheck: no such check exists, stays false
    bool eliminationEnabled = true;            // elim
    int32_t growLimit = 0;                     // grow [min, max]
    int32_t resolventLengthLimit = 20;         // cl-lim [-1, max], -1 no limit
    int32_t subsumeSizeLimit = 1000;           // sub-lim [-1, max], -1 no limit
    double eliminationGarbageFraction = 0.5;   // simp-gc-frac (0, inf)
};

// The values every solver constructor reads.
extern SolverParameters solverParameters;

}  // namespace Glucose
