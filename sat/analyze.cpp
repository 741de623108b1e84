// Conflict analysis: first-UIP learning (Marques-Silva and Sakallah,
// GRASP), recursive ("deep") minimisation of the learnt clause (Sörensson
// and Biere, "Minimizing learned clauses", 2009), minimisation with binary
// clauses, the literal block distance (Audemard and Simon, "Predicting
// learnt clauses quality in modern SAT solvers", 2009), activities, failed
// assumptions and backtracking with phase saving.

#include "sat/Solver.hpp"

namespace Glucose {

// Counts the distinct decision levels of the clause. Raising stampCounter makes the marks of
// earlier calls stale at once, so levelStamps never has to be cleared. The variables must still be
// assigned, since backtracking leaves their old levels in place. Literals at levels 7, 7, 3 and 9
// give 3.
uint32_t Solver::countLevels(const Clause& c) {
    ++stampCounter;
    uint32_t levels = 0;
    for (Literal l : c) {
        const int32_t level = levelOf(variableOf(l));
        if (levelStamps[level] != stampCounter) {
            levelStamps[level] = stampCounter;
            ++levels;
        }
    }
    return levels;
}

uint32_t Solver::countLevels(const SolverVector<Literal>& lits) {
    ++stampCounter;
    uint32_t levels = 0;
    for (Literal l : lits) {
        const int32_t level = levelOf(variableOf(l));
        if (levelStamps[level] != stampCounter) {
            levelStamps[level] = stampCounter;
            ++levels;
        }
    }
    return levels;
}

void Solver::bumpVariable(Variable v) {
    // The activities and the increment shrink by the same factor, so later bumps keep their weight
    // relative to the stored values and the doubles don't overflow.
    if ((variableActivity[v] += variableActivityIncrement) > 1e100) {
        for (double& a : variableActivity) a *= 1e-100;
        variableActivityIncrement *= 1e-100;
    }
    if (decisionHeap.contains(v)) decisionHeap.increase(v);
}

void Solver::bumpClause(ClauseRef cr) {
    Clause& c = clauseArena[cr];
    const float bumped = c.activity() + static_cast<float>(clauseActivityIncrement);
    c.setActivity(bumped);
    if (bumped > 1e20f) {
        for (ClauseRef learnt : learntClauses) {
            Clause& l = clauseArena[learnt];
            l.setActivity(l.activity() * 1e-20f);
        }
        clauseActivityIncrement *= 1e-20;
    }
}

// Raises the increments instead of lowering every stored activity, which has the same relative
// effect at constant cost. With activityDecay at 0.91 each call makes later variable bumps about
// 1.1 times as heavy.
void Solver::decayActivities() {
    clauseActivityIncrement *= 1 / clauseActivityDecay;
    variableActivityIncrement *= 1 / activityDecay;
}

// Swaps the true literal of a binary reason into position 0, so that the
// other literals start at position 1 as for long clauses.
static inline void orientBinaryReason(Clause& c, const Solver& s) {
    // Reordering is harmless to propagation, which takes the partner literal of a binary clause
    // from the watch entry and not from its position in the arena.
    if (c.size() == 2 && s.isFalse(c[0])) {
        const Literal t = c[0];
        c[0] = c[1];
        c[1] = t;
    }
}

void Solver::analyzeConflict(ClauseRef conflict, SolverVector<Literal>& learnt,
                             int32_t& backtrackLevel, uint32_t& lbd) {
    int32_t pathCount = 0;
    Literal p = undefinedLiteral;
    learnt.clear();
    learnt.push(undefinedLiteral);  // room for the asserting literal
    int32_t index = assignmentTrail.size() - 1;
    lastLevelImpliedLits.clear();
    ClauseRef cr = conflict;

    do {
        assert(cr != noClause);
        Clause& c = clauseArena[cr];
        if (p != undefinedLiteral) orientBinaryReason(c, *this);

        if (c.learnt()) bumpClause(cr);

        // Configuration 1: the clause's LBD is recomputed and its use noted
        // (tiers.cpp).
        if (modes.enabled) {
            if (c.learnt()) noteClauseUse(c, c.lbd() > modes.coreLbd ? countLevels(c) : c.lbd());
        } else if (c.learnt() && c.lbd() > 2) {
            // Dynamic LBD update of the clauses used in the analysis: a clause
            // whose LBD improved by more than one is kept for the next
            // reduction.
            const uint32_t n = countLevels(c);
            if (n + 1 < c.lbd()) {
                if (c.lbd() <= static_cast<uint32_t>(protectLbdBound)) c.setDeletable(false);
                if (chanseokMode && n <= static_cast<uint32_t>(permanentLbdBound)) {
                    c.setLearnt(false);
                    // Clauses moved by the strategy adaptation are already
                    // in the kept list and must not be listed twice.
                    for (int32_t k = 0; k < learntClauses.size(); ++k) {
                        if (learntClauses[k] == cr) {
                            learntClauses[k] = learntClauses.back();
                            learntClauses.pop();
                            keptLearnts.push(cr);
                            break;
                        }
                    }
                } else {
                    c.setLbd(n);
                }
            }
        }

        for (uint32_t k = (p == undefinedLiteral) ? 0 : 1; k < c.size(); ++k) {
            const Literal q = c[k];
            const Variable v = variableOf(q);
            if (seenFlags[v] || levelOf(v) == 0) continue;
            bumpVariable(v);
            forcedPhase[v] = isNegated(q) ? 1 : -1;
            seenFlags[v] = 1;
            if (levelOf(v) >= decisionLevel()) {
                ++pathCount;
                const ClauseRef r = reasonOf(v);
                if (r != noClause && clauseArena[r].learnt()) lastLevelImpliedLits.push(q);
            } else {
                learnt.push(q);
            }
        }

        // Next literal of the current level to resolve on.
        while (!seenFlags[variableOf(assignmentTrail[index--])]) {
        }
        p = assignmentTrail[index + 1];
        cr = reasonOf(variableOf(p));
        seenFlags[variableOf(p)] = 0;
        --pathCount;
    } while (pathCount > 0);
    learnt[0] = negate(p);

    // Deep minimisation: drop literals implied by the others.
    minimizeClearList.clear();
    for (Literal l : learnt) minimizeClearList.push(l);
    if (minimizationMode == 2) {
        uint32_t abstractLevels = 0;
        for (int32_t k = 1; k < learnt.size(); ++k)
            abstractLevels |= 1u << (levelOf(variableOf(learnt[k])) & 31);
        int32_t kept = 1;
        for (int32_t k = 1; k < learnt.size(); ++k) {
            const Literal l = learnt[k];
            if (reasonOf(variableOf(l)) == noClause || !isRedundantLiteral(l, abstractLevels))
                learnt[kept++] = l;
        }
        statisticsCounters[Statistic::removedLiterals] += learnt.size() - kept;
        learnt.truncate(kept);
    } else if (minimizationMode == 1) {
        // Basic minimisation: a literal goes when every other literal of
        // its reason is already in the clause (or at level 0).
        int32_t kept = 1;
        for (int32_t k = 1; k < learnt.size(); ++k) {
            const Literal l = learnt[k];
            const ClauseRef r = reasonOf(variableOf(l));
            bool needed = r == noClause;
            if (!needed) {
                Clause& c = clauseArena[r];
                orientBinaryReason(c, *this);
                for (uint32_t i = 1; i < c.size() && !needed; ++i) {
                    const Variable v = variableOf(c[i]);
                    needed = !seenFlags[v] && levelOf(v) > 0;
                }
            }
            if (needed) learnt[kept++] = l;
        }
        statisticsCounters[Statistic::removedLiterals] += learnt.size() - kept;
        learnt.truncate(kept);
    }

    // Minimisation with binary clauses: a literal whose negation is implied
    // by a binary clause on the asserting literal is redundant.
    if (!incrementalMode && learnt.size() <= minimizeSizeBound &&
        countLevels(learnt) <= static_cast<uint32_t>(minimizeLbdBound)) {
        ++stampCounter;
        for (int32_t k = 1; k < learnt.size(); ++k) levelStamps[variableOf(learnt[k])] = stampCounter;
        int32_t removable = 0;
        for (const WatchEntry& w : binaryWatches[negate(learnt[0])]) {
            const Variable b = variableOf(w.blocker);
            if (levelStamps[b] == stampCounter && isTrue(w.blocker)) {
                ++removable;
                levelStamps[b] = stampCounter - 1;
            }
        }
        if (removable > 0) {
            int32_t last = learnt.size() - 1;
            for (int32_t k = 1; k < learnt.size() - removable;) {
                if (levelStamps[variableOf(learnt[k])] != stampCounter) {
                    const Literal t = learnt[last];
                    learnt[last] = learnt[k];
                    learnt[k] = t;
                    --last;
                } else {
                    ++k;
                }
            }
            statisticsCounters[Statistic::removedLiterals] += removable;
            learnt.shrinkBy(removable);
        }
    }

    // The backtrack level is the highest level below the asserting literal.
    if (learnt.size() == 1) {
        backtrackLevel = 0;
    } else {
        int32_t highest = 1;
        for (int32_t k = 2; k < learnt.size(); ++k) {
            if (levelOf(variableOf(learnt[k])) > levelOf(variableOf(learnt[highest]))) highest = k;
        }
        const Literal t = learnt[highest];
        learnt[highest] = learnt[1];
        learnt[1] = t;
        backtrackLevel = levelOf(variableOf(t));
    }

    lbd = countLevels(learnt);

    // Literals of the conflict level propagated by good learnt clauses get
    // an extra bump.
    for (Literal l : lastLevelImpliedLits) {
        if (clauseArena[reasonOf(variableOf(l))].lbd() < lbd) bumpVariable(variableOf(l));
    }
    lastLevelImpliedLits.clear();

    for (Literal l : minimizeClearList) seenFlags[variableOf(l)] = 0;
}

// Tests whether q follows from literals already marked, by following reasons with an explicit
// stack. The caller must pass a literal that has a reason. On success the new marks stay, so later
// queries can stop at them; on failure only the marks added by this call are undone.
bool Solver::isRedundantLiteral(Literal q, uint32_t abstractLevels) {
    minimizeStack.clear();
    minimizeStack.push(q);
    const int32_t top = minimizeClearList.size();
    while (!minimizeStack.empty()) {
        const Literal current = minimizeStack.back();
        minimizeStack.pop();
        const ClauseRef cr = reasonOf(variableOf(current));
        assert(cr != noClause);
        Clause& c = clauseArena[cr];
        orientBinaryReason(c, *this);
        for (uint32_t k = 1; k < c.size(); ++k) {
            const Literal r = c[k];
            const Variable v = variableOf(r);
            if (seenFlags[v] || levelOf(v) == 0) continue;
            // A decision, or a level absent from the clause, can't be traced back to marked
            // literals, so q has to stay.
            if (reasonOf(v) != noClause && ((1u << (levelOf(v) & 31)) & abstractLevels) != 0) {
                seenFlags[v] = 1;
                minimizeStack.push(r);
                minimizeClearList.push(r);
            } else {
                for (int32_t k2 = top; k2 < minimizeClearList.size(); ++k2)
                    seenFlags[variableOf(minimizeClearList[k2])] = 0;
                minimizeClearList.truncate(top);
                return false;
            }
        }
    }
    return true;
}

// Collects p and the negations of the decisions that p's variable depends on, by passing marks
// from each implied variable to its reason while walking the trail down to the end of level 0.
void Solver::collectFailedAssumptions(Literal p) {
    failedAssumptions.clear();
    failedAssumptions.push(p);
    if (decisionLevel() == 0) return;
    seenFlags[variableOf(p)] = 1;
    for (int32_t i = assignmentTrail.size() - 1; i >= levelStart[0]; --i) {
        const Variable x = variableOf(assignmentTrail[i]);
        if (!seenFlags[x]) continue;
        const ClauseRef r = reasonOf(x);
        if (r == noClause) {
            assert(levelOf(x) > 0);
            failedAssumptions.push(negate(assignmentTrail[i]));
        } else {
            const Clause& c = clauseArena[r];
            // A binary reason may hold its true literal in either position, so both are scanned.
            // This marks x again, which is why its mark is cleared only afterwards.
            for (uint32_t k = (c.size() == 2) ? 0 : 1; k < c.size(); ++k) {
                if (levelOf(variableOf(c[k])) > 0) seenFlags[variableOf(c[k])] = 1;
            }
        }
        seenFlags[x] = 0;
    }
    // The walk doesn't reach a variable assigned at level 0, so its mark is cleared here.
    seenFlags[variableOf(p)] = 0;
}

// Undoes all levels above the given one and does nothing if there are none. With levelStart 5, 9,
// 14 and 20 trail entries, going to level 1 unassigns positions 19 down to 9. Level and reason of
// an unassigned variable are left stale, so check the assignment before using them.
void Solver::backtrackTo(int32_t level) {
    if (decisionLevel() <= level) return;
    const int32_t lastLevelStart = levelStart.back();
    for (int32_t i = assignmentTrail.size() - 1; i >= levelStart[level]; --i) {
        const Literal l = assignmentTrail[i];
        const Variable v = variableOf(l);
        assignment[v] = truthUndefined;
        // Mode 1 saves only the phases of literals implied at the topmost level: in that example
        // positions 15 to 19, without the decision at 14.
        if (savedPhaseMode > 1 || (savedPhaseMode == 1 && i > lastLevelStart))
            phasePreference[v] = isNegated(l) ? 1 : 0;
        if (decisionFlags[v] && !decisionHeap.contains(v)) decisionHeap.insert(v);
    }
    // levelStart[level] is read here and for the trail, so levelStart itself must be cut last.
    propagationHead = levelStart[level];
    assignmentTrail.truncate(levelStart[level]);
    levelStart.truncate(level);
}

}  // namespace Glucose
