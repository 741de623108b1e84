// The search loop: rounds of propagation, conflict analysis and decisions,
// ended by restarts.
//
// Restarts follow the LBD of recent learnt clauses (Audemard and Simon,
// "Refining restarts strategies for SAT and UNSAT", 2012): a round restarts
// when the average LBD of the last lbdWindowSize learnt clauses, scaled by
// K, exceeds the average since the last reset. A restart is blocked (the
// LBD window emptied) when the trail is much longer than its recent
// average, since the solver may then be close to a model. After the
// strategy adaptation the solver may switch to Luby restarts.
//
// The stage deadline of the run (StageDeadline.hpp) stops a round at its
// next conflict or decision and the call before its next round, whatever
// noTimeLimit says: the run's time limit must hold in every stage.

#include "run/OutputSink.hpp"
#include "run/RunClock.hpp"
#include "run/StageDeadline.hpp"
#include "sat/Solver.hpp"

#include <cstdio>

namespace Glucose {

bool Solver::timeLimitReached() const {
    if (interruptRequested() || stageDeadlineReached()) return true;
    return !noTimeLimit && elapsedWholeSeconds() >= globalTimeLimit;
}

bool Solver::callBudgetExhausted(bool readClock) const {
    if (conflictLimit != 0 && conflictCount - callStartConflicts >= conflictLimit) return true;
    if (interruptFlag != nullptr && interruptFlag->load(std::memory_order_relaxed)) return true;
    return readClock && deadlineMilliseconds != 0 && elapsedMilliseconds() >= deadlineMilliseconds;
}

double Solver::lubyValue(double y, int32_t x) {
    int32_t size = 1;
    int32_t seq = 0;
    while (size < x + 1) {
        ++seq;
        size = 2 * size + 1;
    }
    while (size - 1 != x) {
        size = (size - 1) >> 1;
        --seq;
        x = x % size;
    }
    double result = 1.0;
    for (int32_t i = 0; i < seq; ++i) result *= y;
    return result;
}

TruthValue Solver::solveWithAssumptions(bool /*simplifyFirst*/, bool /*turnOffSimplification*/) {
    modelValues.clear();
    failedAssumptions.clear();
    if (!consistent) return truthFalse;

    TruthValue status = truthUndefined;
    uint64_t round = 0;
    callStartConflicts = conflictCount;
    const bool budgeted = conflictLimit != 0 || deadlineMilliseconds != 0 || interruptFlag != nullptr;
    if (modes.enabled) {
        for (Variable v = 0; v < numberOfVariables(); ++v) modes.originalPhase[v] = phasePreference[v];
    }
    while (status == truthUndefined) {
        if (restartLimit != 0 && round + 1 > static_cast<uint64_t>(restartLimit)) break;
        if (timeLimitReached()) break;
        if (budgeted && callBudgetExhausted(true)) break;
        if (modes.enabled && round > 0) {
            runModeMaintenance();
            if (!consistent) {
                status = truthFalse;
                break;
            }
        }
        int32_t conflictBudget = 0;
        if (useLubyRestarts)
            conflictBudget = static_cast<int32_t>(
                lubyValue(lubyBase, static_cast<int32_t>(round)) * lubyFactor);
        status = searchRound(conflictBudget);
        ++round;
    }

    if (status == truthTrue) {
        modelValues.growTo(numberOfVariables());
        for (Variable v = 0; v < numberOfVariables(); ++v) modelValues[v] = assignment[v];
    } else if (status == truthFalse && failedAssumptions.empty()) {
        consistent = false;
    }
    backtrackTo(0);
    return status;
}

TruthValue Solver::searchRound(int32_t conflictBudget) {
    int32_t roundConflicts = 0;
    bool decided = false;
    SolverVector<Literal>& learnt = learntBuffer;

    for (;;) {
        // Every state here is one a restart could leave: the caller
        // backtracks to level 0 and its round loop sees the interrupt or the
        // deadline and ends the call undecided.
        if (interruptRequested() || stageDeadlineReached()) return truthUndefined;
        const ClauseRef conflict = propagateUnits();
        if (conflict != noClause) {
            firstDescent = false;
            if (!decided) ++statisticsCounters[Statistic::conflictsBeforeFirstDecision];
            ++roundConflicts;
            ++conflictCount;
            ++conflictsSinceReset;
            if (conflictCount % 5000 == 0 && activityDecay < activityDecayLimit) activityDecay += 0.01;
            if (decisionLevel() == 0) return truthFalse;

            if (adaptationPending && conflictCount == 100000) {
                adaptStrategy();
                return truthUndefined;
            }

            trailWindow.push(static_cast<uint32_t>(assignmentTrail.size()));
            // The levels below the conflict level were propagated without
            // conflict.
            if (modes.enabled) updateTargetPhases(levelStart[decisionLevel() - 1]);
            // Restart blocking: a trail much longer than usual suggests the
            // search is close to a model.
            if (!modes.enabled && conflictsSinceReset > 10000 && lbdWindow.full() &&
                assignmentTrail.size() > blockRestartFactor * trailWindow.average()) {
                lbdWindow.clear();
                ++statisticsCounters[Statistic::blockedRestarts];
            }

            int32_t backtrackLevel = 0;
            uint32_t lbd = 0;
            analyzeConflict(conflict, learnt, backtrackLevel, lbd);
            lbdWindow.push(lbd);
            lbdTotal += static_cast<float>(lbd);
            if (modes.enabled) noteLearntGlue(lbd);
            if (backtrackLevel < decisionLevel()) backtrackTo(backtrackLevel);
            proofAdd(learnt.data(), static_cast<uint32_t>(learnt.size()));

            if (learnt.size() == 1) {
                assert(decisionLevel() == 0);
                assignLiteral(learnt[0], noClause);
                ++statisticsCounters[Statistic::learntUnits];
            } else {
                const bool permanent = chanseokMode && lbd <= static_cast<uint32_t>(permanentLbdBound);
                ClauseRef cr;
                if (permanent) {
                    cr = clauseArena.storeClause(learnt.data(), static_cast<uint32_t>(learnt.size()),
                                                 false, clauseArena.problemClauseExtraWord(
                                                            static_cast<uint32_t>(learnt.size())));
                    keptLearnts.push(cr);
                } else {
                    cr = clauseArena.storeClause(learnt.data(), static_cast<uint32_t>(learnt.size()),
                                                 true, true);
                    clauseArena[cr].setLbd(lbd);
                    if (modes.enabled) clauseArena[cr].setUsed(1);
                    learntClauses.push(cr);
                    bumpClause(cr);
                }
                if (lbd <= 2) ++statisticsCounters[Statistic::glueLearnts];
                if (learnt.size() == 2) ++statisticsCounters[Statistic::binaryLearnts];
                attachClause(cr);
                assignLiteral(learnt[0], cr);
            }
            decayActivities();
            // A budgeted call leaves the round after the learnt clause is
            // stored, so nothing learnt is lost.
            if ((conflictLimit != 0 || deadlineMilliseconds != 0 || interruptFlag != nullptr) &&
                callBudgetExhausted((conflictCount & 255) == 0))
                return truthUndefined;
            continue;
        }

        // No conflict: restart?
        bool restart;
        if (modes.enabled) {
            restart = modeRestartDue(roundConflicts);
        } else if (useLubyRestarts) {
            restart = roundConflicts >= conflictBudget;
        } else {
            restart = lbdWindow.full() &&
                      static_cast<double>(lbdWindow.average()) * forceRestartFactor >
                          static_cast<double>(lbdTotal / static_cast<float>(conflictsSinceReset));
        }
        if (restart) {
            if (modes.enabled) {
                updateTargetPhases(assignmentTrail.size());
                modes.targetSize = 0;  // the next round chases a target of its own
            }
            lbdWindow.clear();
            int32_t level = 0;
            if (incrementalMode) {
                level = decisionLevel() < assumptionLiterals.size() ? decisionLevel()
                                                                    : assumptionLiterals.size();
            }
            firstDescent = true;
            if (randomizePhaseOnRestart || fixedRandomPhase)
                randomDescentBits = static_cast<uint32_t>(drawRandom() * 4294967296.0);
            if (level < decisionLevel()) backtrackTo(level);
            ++statisticsCounters[Statistic::restarts];
            return truthUndefined;
        }

        if (decisionLevel() == 0 && !simplifyAtTopLevel()) return truthFalse;

        // Clause-database reduction.
        if (modes.enabled) {
            if (conflictCount >= modes.reduceAt) reduceByTiers();
        } else if (!learntClauses.empty()) {
            bool reduce = false;
            if (glucoseReduction) {
                reduce = conflictCount >= static_cast<uint32_t>(static_cast<uint32_t>(reduceInterval) *
                                                                static_cast<uint32_t>(reduceRound));
            } else if (chanseokMode) {
                reduce = learntClauses.size() > firstReduceAt;
            }
            if (reduce) {
                reduceRound = conflictCount / static_cast<uint64_t>(reduceInterval) + 1;
                reduceLearntClauses();
                reduceInterval += reduceIncrement;
            }
        }

        // Assumptions come first, one per decision level.
        Literal next = undefinedLiteral;
        while (decisionLevel() < assumptionLiterals.size()) {
            const Literal a = assumptionLiterals[decisionLevel()];
            if (isTrue(a)) {
                newDecisionLevel();
            } else if (isFalse(a)) {
                collectFailedAssumptions(negate(a));
                return truthFalse;
            } else {
                next = a;
                break;
            }
        }

        if (next == undefinedLiteral) {
            next = chooseDecision();
            if (next == undefinedLiteral) {
                if (!silentRun)
                    printOutput("c last restart ## conflicts  :  %d %d \n", roundConflicts, decisionLevel());
                return truthTrue;
            }
        }

        decided = true;
        newDecisionLevel();
        assignLiteral(next, noClause);
    }
}

Literal Solver::chooseDecision() {
    ++decisionCount;
    Variable next = noVariable;

    // The draw happens at every decision, even with frequency 0, so that
    // the generator's sequence does not depend on the frequency.
    const double draw = drawRandom();
    if (draw < randomDecisionFrequency && !decisionHeap.empty())
        next = decisionHeap[drawRandomIndex(seedState, decisionHeap.size())];

    while (next == noVariable || assignment[next] != truthUndefined || !decisionFlags[next]) {
        if (decisionHeap.empty()) {
            next = noVariable;
            break;
        }
        next = decisionHeap.removeTop();
    }

    if (modes.enabled) {
        if (next == noVariable) return undefinedLiteral;
        const int8_t target = modes.stable ? modes.targetPhase[next] : 0;
        return makeLiteral(next, target != 0 ? target < 0 : phasePreference[next] != 0);
    }
    const int32_t level = decisionLevel();
    bool negated;
    if (randomizePhaseOnRestart && !fixedRandomPhase && firstDescent && level % 2 == 0) {
        negated = ((randomDescentBits >> (level & 31)) & 1u) != 0;
    } else if (fixedRandomPhase && level < 7) {
        negated = ((randomDescentBits >> (level & 31)) & 1u) != 0;
    } else if (next == noVariable) {
        return undefinedLiteral;
    } else if (useForcedPhase && firstDescent) {
        const int8_t forced = forcedPhase[next];
        negated = forced < 0 ? true : forced > 0 ? false : phasePreference[next] != 0;
    } else {
        negated = phasePreference[next] != 0;
    }
    if (next == noVariable) return undefinedLiteral;
    return makeLiteral(next, negated);
}

}  // namespace Glucose
