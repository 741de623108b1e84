// The mechanisms of configuration 1 one at a time, through their own
// entry points: tier reduction and promotion, the mode switch with its two
// heuristic states and the reluctant-doubling budgets, the target and best
// phase bookkeeping across restarts and rephases, the walk, and
// vivification, which may only replace a clause by an implied subset of it.

#include "TestFormulas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Glucose;
using satTest::Formula;

namespace {

SolverParameters configurationOne() {
    SolverParameters p;
    p.cdclMode = 1;
    return p;
}

ClauseRef addLearnt(Solver& s, std::vector<Literal> lits, uint32_t lbd, uint32_t used) {
    const ClauseRef cr = s.clauseArena.storeClause(lits.data(), static_cast<uint32_t>(lits.size()), true, true);
    s.clauseArena[cr].setLbd(lbd);
    s.clauseArena[cr].setUsed(used);
    s.learntClauses.push(cr);
    s.attachClause(cr);
    return cr;
}

bool listed(const Solver& s, ClauseRef cr) {
    return std::find(s.learntClauses.begin(), s.learntClauses.end(), cr) != s.learntClauses.end();
}

std::vector<Literal> longClause(int32_t first) {
    return {makeLiteral(first), makeLiteral(first + 1), makeLiteral(first + 2), makeLiteral(first + 3)};
}

bool satisfiesClause(const std::vector<Literal>& clause, uint32_t assignment) {
    for (Literal l : clause)
        if (((assignment >> variableOf(l)) & 1u) == (isNegated(l) ? 0u : 1u)) return true;
    return false;
}

// Whether the assignment (bit v: variable v true) satisfies every clause of
// f but the empty entries (clauses removed).
bool satisfiesAll(const Formula& f, uint32_t assignment) {
    for (const auto& clause : f)
        if (!clause.empty() && !satisfiesClause(clause, assignment)) return false;
    return true;
}

// Whether every model of f over `variables` variables satisfies `implied`.
bool impliedBy(const Formula& f, const std::vector<Literal>& implied, int32_t variables) {
    for (uint32_t a = 0; a < (1u << variables); ++a)
        if (satisfiesAll(f, a) && !satisfiesClause(implied, a)) return false;
    return true;
}

}  // namespace

TEST(ConfigurationOne, ModeZeroLeavesTheStateUnused) {
    Solver plain;
    EXPECT_EQ(plain.cdclMode(), 0);
    plain.createVariable();
    EXPECT_EQ(plain.modes.targetPhase.size(), 0);
    Solver second(configurationOne());
    second.createVariable();
    EXPECT_EQ(second.cdclMode(), 1);
    EXPECT_EQ(second.modes.targetPhase.size(), 1);
    EXPECT_FALSE(second.adaptationPending) << "the one-time adaptation belongs to configuration 0";
}

TEST(ConfigurationOne, TiersKeepCoreAndUsedClausesAndDropTheWorstUnusedLocals) {
    Solver s(configurationOne());
    for (int32_t v = 0; v < 40; ++v) s.createVariable();
    const ClauseRef core = addLearnt(s, longClause(0), 2, 0);
    const ClauseRef tier2 = addLearnt(s, longClause(4), 5, 2);
    const ClauseRef usedLocal = addLearnt(s, longClause(8), 20, 1);
    std::vector<ClauseRef> locals;  // LBD 7 .. 14, unused
    for (uint32_t k = 0; k < 8; ++k) locals.push_back(addLearnt(s, longClause(12 + 3 * k), 7 + k, 0));

    s.reduceByTiers();
    EXPECT_TRUE(listed(s, core));
    EXPECT_TRUE(listed(s, tier2));
    EXPECT_EQ(s.clauseArena[tier2].used(), 1u) << "uses count down at each reduction";
    EXPECT_TRUE(listed(s, usedLocal));
    EXPECT_EQ(s.clauseArena[usedLocal].used(), 0u);
    // Three quarters of the 8 unused locals go, the highest LBD first.
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(listed(s, locals[k]), k < 2) << "LBD " << 7 + k;
    EXPECT_TRUE(s.modes.vivifyPending);
    EXPECT_GT(s.modes.reduceAt, s.conflictCount);

    // A use that lowers the LBD moves a local clause to tier 2.
    s.noteClauseUse(s.clauseArena[locals[1]], 4);
    EXPECT_EQ(s.clauseArena[locals[1]].lbd(), 4u);
    EXPECT_EQ(s.clauseArena[locals[1]].used(), 2u);
    s.noteClauseUse(s.clauseArena[locals[1]], 9);
    EXPECT_EQ(s.clauseArena[locals[1]].lbd(), 4u) << "a higher LBD never replaces a lower one";

    // Second reduction: candidates are locals[0] and usedLocal (unused since
    // the last one); floor(0.75 * 2) = 1 of them goes, the higher LBD.
    s.reduceByTiers();
    EXPECT_FALSE(listed(s, usedLocal));
    EXPECT_TRUE(listed(s, locals[0]));
    EXPECT_TRUE(listed(s, tier2));
    EXPECT_EQ(s.clauseArena[tier2].used(), 0u);
    // Third: the tier-2 clause, unused for two reductions, competes too.
    s.reduceByTiers();
    s.reduceByTiers();
    EXPECT_TRUE(listed(s, core)) << "core clauses stay for good";
    EXPECT_FALSE(listed(s, tier2) && listed(s, locals[0])) << "unused clauses do not stay for good";
}

TEST(ConfigurationOne, LockedClausesSurviveReduction) {
    Solver s(configurationOne());
    for (int32_t v = 0; v < 8; ++v) s.createVariable();
    const ClauseRef reason = addLearnt(s, longClause(0), 9, 0);
    const ClauseRef other = addLearnt(s, longClause(4), 10, 0);
    // Clause 0..3 implies literal 0 once 1, 2, 3 are false.
    s.newDecisionLevel();
    for (Variable v : {1, 2, 3}) s.assignLiteral(makeLiteral(v, true), noClause);
    ASSERT_EQ(s.propagateUnits(), noClause);
    ASSERT_EQ(s.reasonOf(0), reason);
    s.modes.reduceFraction = 1.0;
    s.reduceByTiers();
    EXPECT_TRUE(listed(s, reason));
    EXPECT_FALSE(listed(s, other));
}

TEST(ConfigurationOne, ModesKeepTheirOwnActivitiesAndDecays) {
    Solver s(configurationOne());
    for (int32_t v = 0; v < 5; ++v) s.createVariable();
    for (int32_t v = 0; v < 5; ++v) s.variableActivity[v] = 1.0 + v;
    const double focusedDecay = s.activityDecay;
    s.switchMode();  // to stable: starts from the focused activities
    ASSERT_TRUE(s.modes.stable);
    EXPECT_EQ(s.variableActivity[4], 5.0);
    EXPECT_EQ(s.activityDecay, 0.95);
    s.variableActivity[0] = 100.0;
    s.switchMode();  // back to focused
    EXPECT_FALSE(s.modes.stable);
    EXPECT_EQ(s.variableActivity[0], 1.0) << "focused activities untouched by the stable phase";
    EXPECT_EQ(s.activityDecay, focusedDecay);
    s.switchMode();
    EXPECT_EQ(s.variableActivity[0], 100.0) << "stable activities come back";
    // The heap follows the activities of the mode in force.
    EXPECT_EQ(s.decisionHeap.removeTop(), 0);
}

TEST(ConfigurationOne, ModeLengthsGrowGeometricallyAndStableBudgetsReluctantly) {
    Solver s(configurationOne());
    s.createVariable();
    std::vector<uint64_t> lengths;
    for (int i = 0; i < 6; ++i) {
        const uint64_t before = s.conflictCount;
        s.switchMode();
        lengths.push_back(s.modes.switchAt - before);
        s.conflictCount += 7;
    }
    const uint64_t l = s.modes.firstModeLength;
    EXPECT_EQ(lengths, (std::vector<uint64_t>{l, 2 * l, 2 * l, 4 * l, 4 * l, 8 * l}));

    s.switchMode();
    ASSERT_TRUE(s.modes.stable);
    s.modes.switchAt = s.modes.rephaseAt = UINT64_MAX;
    std::vector<uint64_t> budgets;
    for (int i = 0; i < 8; ++i) {
        s.runModeMaintenance();
        budgets.push_back(s.modes.stableRoundBudget / s.modes.reluctantBase);
    }
    EXPECT_EQ(budgets, (std::vector<uint64_t>{1, 1, 2, 1, 1, 2, 4, 1}));
}

// In incremental use mode 1 stays focused when the first focused phase
// ends, unless stableInIncrementalUse asks for the switches; outside it
// the modes alternate.
TEST(ConfigurationOne, IncrementalUseStaysFocused) {
    struct Case {
        int32_t incremental;
        bool stableAllowed;
        bool switches;
    };
    for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{1, true, true}}) {
        SCOPED_TRACE(testing::Message() << "incremental " << c.incremental << " allowed " << c.stableAllowed);
        Solver s(configurationOne());
        s.createVariable();
        s.incrementalMode = c.incremental;
        s.modes.stableInIncrementalUse = c.stableAllowed;
        s.modes.rephaseAt = UINT64_MAX;
        s.conflictCount = s.modes.switchAt;
        s.runModeMaintenance();
        EXPECT_EQ(s.modes.stable, c.switches);
        EXPECT_EQ(s.modes.switches, c.switches ? 1u : 0u);
        EXPECT_FALSE(s.modes.maintenanceDue(s.conflictCount)) << "no restart is forced for a switch not taken";
        s.conflictCount += 100000;
        s.runModeMaintenance();
        EXPECT_EQ(s.modes.switches, c.switches ? 2u : 0u);
        EXPECT_FALSE(s.modes.stable);
    }
}

TEST(ConfigurationOne, TargetAndBestPhasesFollowTheLongestConflictFreeTrails) {
    Solver s(configurationOne());
    for (int32_t v = 0; v < 6; ++v) s.createVariable();
    s.switchMode();
    ASSERT_TRUE(s.modes.stable);
    const auto assign = [&s](std::vector<Literal> lits) {
        s.backtrackTo(0);
        for (Literal l : lits) {
            s.newDecisionLevel();
            s.assignLiteral(l, noClause);
        }
    };
    assign({makeLiteral(0), makeLiteral(1, true), makeLiteral(2)});
    s.updateTargetPhases(3);
    EXPECT_EQ(s.modes.targetSize, 3);
    EXPECT_EQ(s.modes.bestSize, 3);
    EXPECT_EQ(s.modes.targetPhase[1], -1);
    EXPECT_EQ(s.modes.bestPhase[2], 1);

    // A shorter trail changes neither.
    assign({makeLiteral(0, true)});
    s.updateTargetPhases(1);
    EXPECT_EQ(s.modes.targetPhase[0], 1);
    EXPECT_EQ(s.modes.bestPhase[0], 1);

    // After a restart the target starts anew, the best does not.
    s.modes.targetSize = 0;
    assign({makeLiteral(3), makeLiteral(4, true)});
    s.updateTargetPhases(2);
    EXPECT_EQ(s.modes.targetSize, 2);
    EXPECT_EQ(s.modes.targetPhase[4], -1);
    EXPECT_EQ(s.modes.bestSize, 3);
    EXPECT_EQ(s.modes.bestPhase[4], 0);

    // Stable decisions take the target phase, focused ones the saved phase.
    s.backtrackTo(0);
    s.phasePreference[4] = 0;
    while (!s.decisionHeap.empty() && s.decisionHeap[0] != 4) s.decisionHeap.removeTop();
    EXPECT_EQ(s.chooseDecision(), makeLiteral(4, true));

    // In focused mode the target is left alone, the best still grows.
    s.switchMode();
    assign({makeLiteral(0), makeLiteral(1), makeLiteral(2), makeLiteral(5)});
    s.updateTargetPhases(4);
    EXPECT_EQ(s.modes.targetPhase[5], 0);
    EXPECT_EQ(s.modes.bestSize, 4);
    EXPECT_EQ(s.modes.bestPhase[1], 1);

    // The first rephase takes the best phases and resets both trails.
    s.backtrackTo(0);
    for (Variable v = 0; v < 6; ++v) s.phasePreference[v] = 1;
    const uint64_t rephases = s.modes.rephases;
    s.rephase();
    EXPECT_EQ(s.modes.rephases, rephases + 1);
    EXPECT_EQ(s.phasePreference[5], 0) << "best phase true";
    EXPECT_EQ(s.phasePreference[1], 0);
    EXPECT_EQ(s.phasePreference[3], 1) << "not in the best trail: saved phase kept";
    EXPECT_EQ(s.phasePreference[4], 1);
    EXPECT_EQ(s.modes.targetSize, 0);
    EXPECT_EQ(s.modes.bestSize, 0);
    for (Variable v = 0; v < 6; ++v) EXPECT_EQ(s.modes.targetPhase[v], 0);
    EXPECT_EQ(s.modes.rephaseAt, s.conflictCount + 2 * s.modes.rephaseInterval);
}

TEST(ConfigurationOne, RephaseCycleOriginalInvertedFlippedAndWalk) {
    std::mt19937 rng(5u);
    const int32_t variables = 30;
    const Formula f = satTest::randomFormula(rng, variables, 90);  // ratio 3: satisfiable, easy
    Solver s(configurationOne());
    satTest::load(s, variables, f);
    for (Variable v = 0; v < variables; ++v) s.modes.originalPhase[v] = v % 2;
    const auto phasesSatisfy = [&]() {
        for (const auto& clause : f) {
            bool sat = false;
            for (Literal l : clause) sat = sat || (s.phasePreference[variableOf(l)] != 0) == isNegated(l);
            if (!sat) return false;
        }
        return true;
    };
    // The cycle: best, walk, original, best, walk, inverted, best, walk, flipped.
    s.rephase();
    s.rephase();
    EXPECT_TRUE(phasesSatisfy()) << "the walk finds a model of an easy formula";
    EXPECT_GT(s.modes.walkFlips, 0u);
    s.rephase();
    for (Variable v = 0; v < variables; ++v) EXPECT_EQ(s.phasePreference[v], v % 2);
    s.rephase();
    s.rephase();
    s.rephase();
    for (Variable v = 0; v < variables; ++v) EXPECT_EQ(s.phasePreference[v], (v % 2) ^ 1);
    s.rephase();
    s.rephase();
    std::vector<uint8_t> before(s.phasePreference.begin(), s.phasePreference.end());
    s.rephase();
    for (Variable v = 0; v < variables; ++v) EXPECT_EQ(s.phasePreference[v], before[v] ^ 1);
}

TEST(ConfigurationOne, VivificationOnlyShortensToImpliedSubsets) {
    std::mt19937 rng(11u);
    int shortened = 0;
    int removedLiterals = 0;
    for (int formula = 0; formula < 60; ++formula) {
        const int32_t variables = 10 + formula % 4;
        Formula f;
        for (int32_t k : {2, 3, 4, 5, 6}) {
            Formula part = satTest::randomFormula(rng, variables, k == 2 ? 4 : variables, k);
            f.insert(f.end(), part.begin(), part.end());
        }
        Solver s(configurationOne());
        s.silentRun = true;
        if (!satTest::load(s, variables, f)) continue;
        if (static_cast<size_t>(s.clauseList.size()) != f.size()) continue;  // one satisfied at level 0
        // `current` mirrors the solver's live problem clauses: entry i is
        // clause i of the formula or what vivification made of it (empty
        // once removed).
        Formula current = f;
        for (size_t i = 0; i < f.size(); ++i) {
            const ClauseRef cr = s.clauseList[static_cast<int32_t>(i)];
            if (s.clauseArena[cr].mark() != 0 || s.clauseArena[cr].size() <= 2) continue;
            const int32_t trailBefore = s.numberOfAssigned();
            const int32_t listBefore = s.clauseList.size();
            bool changed = false;
            const bool consistent = s.vivifyClause(cr, changed);
            ASSERT_EQ(s.decisionLevel(), 0);
            if (!changed) continue;
            std::vector<Literal> result;
            if (s.clauseList.size() == listBefore + 1) {
                const Clause& d = s.clauseArena[s.clauseList.back()];
                result.assign(d.begin(), d.end());
            } else if (s.numberOfAssigned() > trailBefore) {
                result.push_back(s.assignmentTrail[trailBefore]);
            } else if (consistent) {
                // True at level 0: removed.
                bool hasTrue = false;
                for (Literal l : current[i]) hasTrue = hasTrue || s.isTrue(l);
                EXPECT_TRUE(hasTrue);
                current[i].clear();
                continue;
            }
            for (Literal l : result)
                EXPECT_NE(std::find(current[i].begin(), current[i].end(), l), current[i].end())
                    << "a vivified clause is a subset of the clause";
            ASSERT_TRUE(impliedBy(current, result, variables)) << "formula " << formula << " clause " << i;
            ++shortened;
            removedLiterals += static_cast<int>(current[i].size() - result.size());
            if (!consistent) break;
            current[i] = result;
        }
        // Replacing clauses by implied subsets keeps the models.
        for (uint32_t a = 0; a < (1u << variables); ++a)
            ASSERT_EQ(satisfiesAll(f, a), satisfiesAll(current, a)) << "formula " << formula;
    }
    EXPECT_GT(shortened, 20) << "the table must exercise shortening";
    EXPECT_GE(removedLiterals, shortened);
}
