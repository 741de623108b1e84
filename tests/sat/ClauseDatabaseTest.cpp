// Variables, problem clauses, discarding and compaction.

#include "TestFormulas.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Glucose;
using satTest::literals;

namespace {
Literal pos(Variable v) { return makeLiteral(v, false); }
Literal neg(Variable v) { return makeLiteral(v, true); }
}  // namespace

TEST(ClauseDatabase, CreateVariableAppendsPerVariableData) {
    Solver solver;
    EXPECT_EQ(solver.createVariable(true, true), 0);
    // The second variable differs from the first in both flags, so a preference or heap membership
    // that ignored its argument would show.
    EXPECT_EQ(solver.createVariable(false, false), 1);
    EXPECT_EQ(solver.numberOfVariables(), 2);
    // There is one watch list per literal, so two variables give four lists in both tables.
    EXPECT_EQ(solver.longWatches.literalCount(), 4);
    EXPECT_EQ(solver.binaryWatches.literalCount(), 4);
    EXPECT_EQ(solver.assignment[1], truthUndefined);
    EXPECT_EQ(solver.phasePreference[0], 1);
    EXPECT_EQ(solver.phasePreference[1], 0);
    EXPECT_TRUE(solver.decisionHeap.contains(0));
    EXPECT_FALSE(solver.decisionHeap.contains(1)) << "non-decision variables stay out of the heap";
    EXPECT_EQ(solver.variableActivity[0], 0.0);
}

TEST(ClauseDatabase, InsertClauseTable) {
    struct Case {
        const char* name;
        std::initializer_list<Literal> clause;
        bool expectedResult;
        int32_t expectedStored;  // clauses added to clauseList
        bool expectedConsistent;
        std::vector<Literal> expectedStoredLiterals;
    };
    // Every case starts from variables 0..3 with the unit x3 already true.
    const Case cases[] = {
        {"tautology", {pos(1), pos(0), neg(1)}, true, 0, true, {}},
        {"satisfied literal", {pos(0), pos(3)}, true, 0, true, {}},
        {"false literals and duplicates dropped", {neg(3), pos(1), pos(0), pos(1)}, true, 1, true,
         {pos(0), pos(1)}},
        {"all literals false", {neg(3), neg(3)}, false, 0, false, {}},
        {"empty clause", {}, false, 0, false, {}},
        {"unit after dropping", {neg(3), pos(2)}, true, 0, true, {}},
        {"long clause sorted", {pos(2), neg(0), pos(1)}, true, 1, true, {neg(0), pos(1), pos(2)}},
    };
    // A new solver per case keeps an inconsistent state or a stored clause from leaking into the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solver solver;
        for (int i = 0; i < 4; ++i) solver.createVariable(true, true);
        auto unit = literals({pos(3)});
        ASSERT_TRUE(solver.insertClause(unit));
        // Measured after the unit x3 is in, so that the comparison below sees just what the clause
        // under test adds.
        const int32_t arenaSize = static_cast<int32_t>(solver.clauseArena.size);

        auto lits = literals(c.clause);
        // The result tells whether the solver is still consistent, not whether a clause was
        // stored. From (-x3 x1 x0 x1), the false -x3 and the second x1 go and (x0 x1) is stored;
        // from (-x3 x2) one literal remains and becomes an assignment, still with result true.
        EXPECT_EQ(solver.insertClause(lits), c.expectedResult);
        EXPECT_EQ(solver.clauseList.size(), c.expectedStored);
        EXPECT_EQ(solver.consistent, c.expectedConsistent);
        if (c.expectedStored == 1) {
            const Clause& stored = solver.clauseArena[solver.clauseList[0]];
            std::vector<Literal> got(stored.begin(), stored.end());
            EXPECT_EQ(got, c.expectedStoredLiterals);
            // The counter follows the stored size: the four literals passed in for the duplicate
            // case count as 2.
            EXPECT_EQ(solver.statisticsCounters[Statistic::problemLiterals], stored.size());
        } else {
            EXPECT_EQ(static_cast<int32_t>(solver.clauseArena.size), arenaSize) << "nothing stored";
        }
        if (std::string(c.name) == "unit after dropping") {
            EXPECT_TRUE(solver.isTrue(pos(2))) << "a unit becomes a level-0 assignment";
            // The fact stands on its own at level 0, so there is no clause that a reason could
            // refer to.
            EXPECT_EQ(solver.reasonOf(2), noClause);
        }
        // Inconsistency is permanent. Even a clause over two unassigned variables is then refused,
        // and solving answers truthFalse.
        if (!c.expectedConsistent) {
            auto more = literals({pos(0), pos(1)});
            EXPECT_FALSE(solver.insertClause(more)) << "an inconsistent solver refuses clauses";
            EXPECT_EQ(solver.clauseList.size(), 0);
            EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
        }
    }
}

TEST(ClauseDatabase, UnitPropagatesThroughStoredClauses) {
    Solver solver;
    for (int i = 0; i < 3; ++i) solver.createVariable(true, true);
    auto a = literals({neg(0), pos(1)});
    auto b = literals({neg(0), neg(1), pos(2)});
    ASSERT_TRUE(solver.insertClause(a));
    ASSERT_TRUE(solver.insertClause(b));
    // Inserting a unit propagates at once, without a solve call: x0 gives x1 through the binary
    // clause, then x0 and x1 give x2 through the long one.
    auto unit = literals({pos(0)});
    ASSERT_TRUE(solver.insertClause(unit));
    EXPECT_TRUE(solver.isTrue(pos(1)));
    EXPECT_TRUE(solver.isTrue(pos(2)));
    // By now x2 is a level-0 fact, so (-x2) has no literal left that could be true and the solver
    // becomes inconsistent.
    auto conflict = literals({neg(2)});
    EXPECT_FALSE(solver.insertClause(conflict)) << "a unit whose propagation conflicts";
    EXPECT_FALSE(solver.consistent);
}

TEST(ClauseDatabase, DiscardCountsWasteAndCompactionThreshold) {
    Solver solver;
    for (int i = 0; i < 6; ++i) solver.createVariable(true, true);
    // Builds four clauses, from (x0 x1 x2) to (x3 x4 x5). They take 4 * 5 = 20 words and hold 12
    // literals.
    for (Variable v = 0; v + 2 < 6; ++v) {
        auto lits = literals({pos(v), pos(v + 1), pos(v + 2)});
        ASSERT_TRUE(solver.insertClause(lits));
    }
    ASSERT_EQ(solver.clauseArena.size, 4u * 5u) << "2 header words + 3 literals each";
    // Discarding marks the clause and updates the counters but moves nothing, so existing
    // references remain usable until the next compaction. The literal count falls at once, from 12
    // to 9.
    solver.discardClause(solver.clauseList[0]);
    EXPECT_EQ(solver.clauseArena.wasted, 5u);
    EXPECT_EQ(solver.clauseArena.size, 20u) << "discarded words stay until compaction";
    EXPECT_EQ(solver.clauseArena[solver.clauseList[0]].mark(), 1u) << "memory stays readable";
    EXPECT_EQ(solver.statisticsCounters[Statistic::problemLiterals], 9u);

    solver.checkGarbage(0.25);  // 5 > 20 * 0.25 is false
    EXPECT_EQ(solver.statisticsCounters[Statistic::compactions], 0u);
    // Takes the discarded clause out of the list by moving the last one into its slot. This
    // changes the order, which does not matter here because the test looks at totals and marks.
    solver.clauseList[0] = solver.clauseList.back();
    solver.clauseList.pop();
    solver.checkGarbage(0.2);  // 5 > 4
    EXPECT_EQ(solver.statisticsCounters[Statistic::compactions], 1u);
    // Three live clauses of 5 words remain, and the waste starts again from zero.
    EXPECT_EQ(solver.clauseArena.size, 15u);
    EXPECT_EQ(solver.clauseArena.wasted, 0u);
    for (Variable v = 0; v < 6; ++v) {
        // A clause watching xv is filed under -xv, the literal whose assignment makes the watch
        // false. The clauses here have positive literals only, so the lists of the negative
        // literals are the ones to search.
        for (const WatchEntry& w : solver.longWatches[makeLiteral(v, true)])
            EXPECT_EQ(solver.clauseArena[w.clause].mark(), 0u) << "deleted clause left in a watch list";
    }
}

// A long clause that is the reason of an assignment is referenced by two
// watch lists, the reason and clauseList; compaction must produce one copy
// that all of them point to.
TEST(ClauseDatabase, CompactionCopiesSharedClauseOnce) {
    Solver solver;
    for (int i = 0; i < 5; ++i) solver.createVariable(true, true);
    // The filler is stored first and then discarded, so the shared clause sits behind wasted words
    // and compaction has to give it a new place.
    auto filler = literals({pos(3), pos(4), neg(2)});
    auto shared = literals({pos(0), pos(1), pos(2)});
    ASSERT_TRUE(solver.insertClause(filler));
    ASSERT_TRUE(solver.insertClause(shared));
    solver.discardClause(solver.clauseList[0]);
    solver.clauseList[0] = solver.clauseList[1];
    solver.clauseList.pop();

    // Decide x0 and x1 false: the clause implies x2.
    solver.newDecisionLevel();
    solver.assignLiteral(neg(0), noClause);
    solver.newDecisionLevel();
    solver.assignLiteral(neg(1), noClause);
    // The decisions are assigned without a reason; it is this propagation that derives x2 and
    // records the shared clause as its reason.
    ASSERT_EQ(solver.propagateUnits(), noClause);
    ASSERT_TRUE(solver.isTrue(pos(2)));
    ASSERT_NE(solver.reasonOf(2), noClause);

    // Called directly, so the test does not depend on a waste threshold.
    solver.compactArena();
    // References taken before compaction are stale, so the new one is read from clauseList and the
    // other holders are compared with it.
    const ClauseRef moved = solver.clauseList[0];
    EXPECT_EQ(solver.clauseArena.size, 5u) << "exactly one copy of the shared clause";
    EXPECT_EQ(solver.reasonOf(2), moved);
    // Counts over the lists of both polarities. A long clause is watched by two literals, so a
    // total other than 2 means that an entry was lost, duplicated or left pointing to the old
    // place.
    int32_t watchReferences = 0;
    for (Literal p = 0; p < solver.longWatches.literalCount(); ++p)
        for (const WatchEntry& w : solver.longWatches[p]) watchReferences += w.clause == moved;
    EXPECT_EQ(watchReferences, 2);
    const Clause& c = solver.clauseArena[moved];
    // The relocation mark belongs to the old copy, where it leads later references to the new one.
    // The new copy must not carry it.
    EXPECT_FALSE(c.relocated());
    EXPECT_EQ(c.size(), 3u);
    // A clause is locked while it is the reason of its first literal, so this also shows that the
    // literal order survived the move.
    EXPECT_TRUE(solver.isLocked(moved));

    // The compacted solver still works: undo and solve.
    solver.backtrackTo(0);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthTrue);
}

TEST(ClauseDatabase, DiscardLockedClauseReleasesReason) {
    Solver solver;
    for (int i = 0; i < 2; ++i) solver.createVariable(true, true);
    auto binary = literals({pos(0), pos(1)});
    ASSERT_TRUE(solver.insertClause(binary));
    solver.newDecisionLevel();
    // With x0 false, the binary clause forces x1 and becomes its reason.
    solver.assignLiteral(neg(0), noClause);
    ASSERT_EQ(solver.propagateUnits(), noClause);
    const ClauseRef c = solver.clauseList[0];
    ASSERT_EQ(solver.reasonOf(1), c);
    EXPECT_TRUE(solver.isLocked(c));
    solver.discardClause(c);
    // Without this release x1 would keep a discarded clause as its reason. The unlocked case
    // further down behaves differently.
    EXPECT_EQ(solver.reasonOf(1), noClause);
    EXPECT_EQ(solver.clauseArena.wasted, 4u) << "2 header words + 2 literals";
}

TEST(ClauseDatabase, CompactVariableIndexAndHasTrueLiteral) {
    SolverVector<int32_t> mapping;
    int32_t next = 0;
    // Indices are given out in order of first use: 7 gets 0, 2 gets 1, and asking for 7 again
    // returns 0 without advancing next.
    EXPECT_EQ(Solver::compactVariableIndex(7, mapping, next), 0);
    EXPECT_EQ(Solver::compactVariableIndex(2, mapping, next), 1);
    EXPECT_EQ(Solver::compactVariableIndex(7, mapping, next), 0);
    EXPECT_EQ(next, 2);
    // The table grows to the largest variable seen plus one, and -1 marks those in between that
    // have no index yet.
    EXPECT_EQ(mapping.size(), 8);
    EXPECT_EQ(mapping[5], -1);

    Solver solver;
    for (int i = 0; i < 3; ++i) solver.createVariable(true, true);
    auto clause = literals({pos(0), pos(1), pos(2)});
    ASSERT_TRUE(solver.insertClause(clause));
    // The true literal is placed third on purpose. A check that reads the whole clause finds it,
    // one that stops after two literals does not.
    solver.assignLiteral(pos(2), noClause);  // a level-0 fact on the third literal
    EXPECT_TRUE(solver.hasTrueLiteral(solver.clauseList[0]));
    solver.incrementalMode = 1;
    EXPECT_FALSE(solver.hasTrueLiteral(solver.clauseList[0])) << "incremental mode reads two literals";
}

TEST(ClauseDatabase, CopyIsIndependent) {
    int32_t variables = 0;
    const satTest::Formula f = satTest::pigeonhole(5, variables);
    Solver original;
    original.silentRun = true;
    satTest::load(original, variables, f);
    // The test owns the returned copy, and unique_ptr deletes it.
    std::unique_ptr<Solver> copy(static_cast<Solver*>(original.makeCopy()));
    EXPECT_EQ(copy->clauseList.size(), original.clauseList.size());
    // The watch lists and the heap hold pointers into their solver. A plain member-by-member copy
    // would leave them aimed at the original's arena and activities, so the copy has to redirect
    // them to its own.
    EXPECT_EQ(copy->longWatches.arena, &copy->clauseArena) << "the copy watches its own arena";
    EXPECT_EQ(copy->decisionHeap.activity, &copy->variableActivity);
    // The copy is solved to the end before the original is looked at, so shared state would show
    // up as conflicts or inconsistency there.
    EXPECT_EQ(copy->solveWithAssumptions(true, false), truthFalse);
    EXPECT_FALSE(copy->consistent);
    EXPECT_TRUE(original.consistent) << "solving the copy leaves the original alone";
    EXPECT_EQ(original.conflictCount, 0u);
    EXPECT_EQ(original.solveWithAssumptions(true, false), truthFalse);
}

namespace {
// Returns the literals by value, because a reference into the arena would not survive compaction.
std::vector<Literal> literalsOf(const Solver& solver, ClauseRef c) {
    const Clause& clause = solver.clauseArena[c];
    return std::vector<Literal>(clause.begin(), clause.end());
}
}  // namespace

// Temporary problem clauses, added and discarded again over and over (as
// the repair step of the local search does), must not pile up in
// clauseList or survive compaction; the live clauses keep their order.
TEST(ClauseDatabase, DiscardedProblemClausesLeaveTheListAtCompaction) {
    Solver solver;
    for (int i = 0; i < 8; ++i) solver.createVariable(true, true);
    std::vector<std::vector<Literal>> live;
    for (Variable v = 0; v < 4; ++v) {
        auto lits = literals({pos(v), pos(v + 1), neg(v + 2)});
        ASSERT_TRUE(solver.insertClause(lits));
        // Records the clause as stored, since insertion may sort it and the final comparison is by
        // order.
        live.push_back(literalsOf(solver, solver.clauseList.back()));
    }
    // The discarded clause stays in clauseList for now; from here on three clauses are live.
    solver.discardClause(solver.clauseList[1]);
    live.erase(live.begin() + 1);

    for (int round = 0; round < 500; ++round) {
        auto temporary = literals({neg(5), pos(6), pos(7)});
        ASSERT_TRUE(solver.insertClause(temporary));
        solver.discardClause(solver.clauseList.back());
        solver.checkGarbage();
        // Round 0 reaches at most 5 entries: 3 live, the one discarded above and the temporary
        // one, with 10 of 25 words wasted. If compaction did not remove discarded entries, the
        // next round would already exceed the bound.
        ASSERT_LE(solver.clauseList.size(), 5) << "round " << round;
    }
    EXPECT_GT(solver.statisticsCounters[Statistic::compactions], 0u);

    // A last explicit compaction makes the exact sizes below independent of where the threshold
    // left off.
    solver.compactArena();
    ASSERT_EQ(solver.clauseList.size(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(literalsOf(solver, solver.clauseList[i]), live[i]);
    EXPECT_EQ(solver.clauseArena.size, 3u * 5u) << "no copies of deleted clauses";
    EXPECT_EQ(solver.clauseArena.wasted, 0u);
    EXPECT_EQ(solver.statisticsCounters[Statistic::problemLiterals], 9u);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthTrue);
}

// Top-level simplification meets a discarded clause that is also satisfied:
// it is dropped once, not discarded a second time.
TEST(ClauseDatabase, TopLevelSimplificationDropsDiscardedClausesOnce) {
    Solver solver;
    solver.wasteFraction = 100.0;  // keep the waste visible: no compaction
    for (int i = 0; i < 6; ++i) solver.createVariable(true, true);
    for (auto lits : {literals({pos(0), pos(1), pos(2)}), literals({pos(0), pos(4), pos(5)}),
                      literals({pos(1), pos(2), pos(3)}), literals({pos(0), pos(3), pos(4)})})
        ASSERT_TRUE(solver.insertClause(lits));
    // This is the one clause without x0. The reference can be compared after simplification
    // because no compaction moves the clause.
    const ClauseRef survivor = solver.clauseList[2];
    solver.discardClause(solver.clauseList[1]);
    // The unit satisfies the other three clauses, including the one that is already discarded.
    auto unit = literals({pos(0)});
    ASSERT_TRUE(solver.insertClause(unit));

    ASSERT_TRUE(solver.simplifyAtTopLevel());
    ASSERT_EQ(solver.clauseList.size(), 1);
    EXPECT_EQ(solver.clauseList[0], survivor);
    // Of 20 words, 5 were wasted by the explicit discard and 10 by simplification. Counting the
    // discarded clause again would give 20, and would bring problemLiterals from 3 down to 0.
    EXPECT_EQ(solver.clauseArena.wasted, 3u * 5u) << "each clause's words counted once";
    EXPECT_EQ(solver.statisticsCounters[Statistic::problemLiterals], 3u);
}

// A reason clause whose implied literal is no longer first (as after a
// clause has been reordered by strengthening) is not locked, so discarding
// it leaves the reason in place; compaction must release that reason
// rather than copy the deleted clause or keep a reference into the old
// arena.
TEST(ClauseDatabase, CompactionReleasesAnUnlockedReasonThatWasNotMoved) {
    Solver solver;
    for (int i = 0; i < 4; ++i) solver.createVariable(true, true);
    auto kept = literals({pos(1), pos(2), pos(3)});
    auto reason = literals({pos(0), pos(1), pos(2)});
    ASSERT_TRUE(solver.insertClause(kept));
    ASSERT_TRUE(solver.insertClause(reason));
    const ClauseRef c = solver.clauseList[1];
    solver.newDecisionLevel();
    solver.assignLiteral(neg(1), noClause);
    solver.newDecisionLevel();
    solver.assignLiteral(neg(2), noClause);
    // With x1 and x2 false, the second clause implies x0 and the first implies x3, so compaction
    // meets one reason that must move and one that must be released.
    ASSERT_EQ(solver.propagateUnits(), noClause);
    ASSERT_EQ(solver.reasonOf(0), c);

    // The watched pair stays the same, only its order changes.
    Clause& clause = solver.clauseArena[c];
    // Watches are filed by literal and not by position, so they still hold, but the implied x0 is
    // now second and the clause no longer counts as locked.
    std::swap(clause[0], clause[1]);
    ASSERT_FALSE(solver.isLocked(c));
    solver.discardClause(c);
    ASSERT_EQ(solver.reasonOf(0), c) << "an unlocked clause does not release the reason";

    solver.compactArena();
    // x0 stays assigned but without a reason, since its clause has no copy in the new arena to
    // refer to.
    EXPECT_EQ(solver.reasonOf(0), noClause);
    EXPECT_EQ(solver.clauseList.size(), 1);
    EXPECT_EQ(solver.clauseArena.size, 5u) << "only the live clause was copied";
    // Going back to level 0 undoes x0, which rested on the deleted clause, before the solver is
    // used again.
    solver.backtrackTo(0);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthTrue);
}
