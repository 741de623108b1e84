// The one-time strategy adaptation (Audemard and Simon, "Glucose 2.1:
// aggressive, but reactive, clause database management, dynamic restarts",
// and the SAT Competition 2014 version): after 100000 conflicts the solver
// looks at a few counters and switches to settings known to suit such
// problems: the Chanseok Oh reduction for few decisions per conflict, Luby
// restarts and slow decay for few conflicts before the first decision of a
// round, more randomness for many of them, fast decay for many glue
// clauses.

#include "sat/Solver.hpp"

#include <cstdio>

#include "run/OutputSink.hpp"

namespace Glucose {

bool Solver::adaptStrategy() {
    if (timeLimitReached()) return false;

    backtrackTo(0);
    printOutput("c\n");
    printOutput("c Try to adapt solver strategies\n");
    printOutput("c \n");

    bool adjusted = false;
    bool reinit = false;
    const float decisionsPerConflict =
        static_cast<float>(decisionCount) / static_cast<float>(conflictCount);
    if (decisionsPerConflict <= 1.2f) {
        chanseokMode = true;
        permanentLbdBound = 4;
        glucoseReduction = true;
        printOutput("c Adjusting for low decision levels.\n");
        firstReduceAt = 2000;
        reduceIncrement = 0;
        reduceInterval = 2000;
        reduceRound = conflictCount / 2000 + 1;
        reinit = true;
        adjusted = true;
    }
    const uint64_t successive = statisticsCounters[Statistic::conflictsBeforeFirstDecision];
    if (successive < 30000) {
        useLubyRestarts = true;
        lubyFactor = 100;
        activityDecay = activityDecayLimit = 0.999;
        printOutput("c Adjusting for low successive conflicts.\n");
        adjusted = true;
    }
    if (successive > 54400) {
        printOutput("c Adjusting for high successive conflicts.\n");
        chanseokMode = true;
        glucoseReduction = true;
        permanentLbdBound = 3;
        firstReduceAt = 30000;
        randomizePhaseOnRestart = true;
        activityDecay = activityDecayLimit = 0.99;
        adjusted = true;
    }
    if (statisticsCounters[Statistic::glueLearnts] - statisticsCounters[Statistic::binaryLearnts] >
        20000) {
        activityDecay = activityDecayLimit = 0.91;
        printOutput("c Adjusting for a very large number of true glue clauses found.\n");
        adjusted = true;
    }

    if (!adjusted) {
        printOutput("c Nothing extreme in this problem, continue with glucose default strategies.\n");
        printOutput("c\n");
    } else {
        printOutput("c\n");
        lbdWindow.clear();
        lbdTotal = 0.0f;
        conflictsSinceReset = 0;
        if (chanseokMode) {
            int32_t moved = 0;
            int32_t kept = 0;
            for (int32_t i = 0; i < learntClauses.size(); ++i) {
                const ClauseRef cr = learntClauses[i];
                if (clauseArena[cr].lbd() <= static_cast<uint32_t>(permanentLbdBound)) {
                    keptLearnts.push(cr);
                    ++moved;
                } else {
                    learntClauses[kept++] = cr;
                }
            }
            learntClauses.truncate(kept);
            printOutput("c Activating Chanseok Strategy: moved %d clauses to the permanent set.\n", moved);
        }
    }

    if (reinit) {
        for (ClauseRef cr : learntClauses) discardClause(cr);
        learntClauses.clear();
        checkGarbage(wasteFraction);
        printOutput("c Removing of non permanent clauses.\n");
    }

    adaptationPending = false;
    return true;
}

}  // namespace Glucose
