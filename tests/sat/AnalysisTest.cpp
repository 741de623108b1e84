// Propagation order, conflict analysis and the LBD update of learnt
// clauses, on hand-built assignments.

#include "TestFormulas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Glucose;
using satTest::literals;

namespace {
Literal pos(Variable v) { return makeLiteral(v, false); }
Literal neg(Variable v) { return makeLiteral(v, true); }

void decide(Solver& solver, Literal p) {
    solver.newDecisionLevel();
    solver.assignLiteral(p, noClause);
}

// What analyzeConflict hands back through its out-parameters.
struct Analysis {
    SolverVector<Literal> learnt;
    int32_t backtrackLevel = -1;
    uint32_t lbd = 0;
};

Analysis analyze(Solver& solver, ClauseRef conflict) {
    Analysis result;
    solver.analyzeConflict(conflict, result.learnt, result.backtrackLevel, result.lbd);
    return result;
}
}  // namespace

TEST(Propagation, BinaryConflictBeforeLongClauses) {
    Solver solver;
    for (int i = 0; i < 4; ++i) solver.createVariable(true, true);
    auto longClause = literals({neg(0), pos(2), pos(3)});
    auto binary = literals({neg(0), pos(1)});
    ASSERT_TRUE(solver.insertClause(longClause));
    ASSERT_TRUE(solver.insertClause(binary));
    const ClauseRef longRef = solver.clauseList[0];
    const ClauseRef binaryRef = solver.clauseList[1];

    // Assigned without propagation in between: x0 falsifies both clauses.
    decide(solver, neg(1));
    decide(solver, neg(2));
    decide(solver, neg(3));
    decide(solver, pos(0));
    const int64_t budget = solver.simplifyPropagationBudget;
    EXPECT_EQ(solver.propagateUnits(), binaryRef);
    EXPECT_EQ(solver.simplifyPropagationBudget, budget) << "binary conflicts return before counting";

    // Without the binary clause the long one is the conflict.
    solver.backtrackTo(3);
    solver.discardClause(binaryRef);
    decide(solver, pos(0));
    EXPECT_EQ(solver.propagateUnits(), longRef);
    EXPECT_EQ(solver.propagationHead, solver.assignmentTrail.size());
}

// A learnt conflict clause of 8 literals: the stored LBD is replaced only
// when the recomputed one is better by more than one.
TEST(Analysis, LearntClauseLbdUpdateTable) {
    struct Case {
        uint32_t storedLbd;
        int32_t levelsUsed;  // distinct levels among the 8 literals
        uint32_t expectedLbd;
        bool expectedDeletable;
    };
    const Case cases[] = {
        {9, 8, 9, true},   // 8 + 1 < 9 fails: unchanged
        {9, 7, 7, false},  // improved, and 9 <= 30 protects it for one round
        {40, 7, 7, true},  // improved, but 40 > 30 gives no protection
        {2, 2, 2, true},   // LBD 2 is never re-evaluated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.storedLbd << " levels " << c.levelsUsed);
        Solver solver;
        for (int i = 0; i < 8; ++i) solver.createVariable(true, true);
        // Variables 0..7 false, one per level, except that with fewer levels
        // the first literals share level 1. The last one is the only
        // literal of the conflict level.
        const int32_t shared = 8 - c.levelsUsed;
        solver.newDecisionLevel();
        for (Variable v = 0; v <= shared; ++v) solver.assignLiteral(neg(v), noClause);
        for (Variable v = shared + 1; v < 8; ++v) decide(solver, neg(v));
        ASSERT_EQ(solver.decisionLevel(), c.levelsUsed);

        Literal lits[8];
        for (Variable v = 0; v < 8; ++v) lits[v] = pos(v);
        const ClauseRef cr = solver.clauseArena.storeClause(lits, 8, true, true);
        solver.clauseArena[cr].setLbd(c.storedLbd);
        solver.learntClauses.push(cr);

        const auto [learnt, backtrackLevel, lbd] = analyze(solver, cr);
        const Clause& clause = solver.clauseArena[cr];
        EXPECT_EQ(clause.lbd(), c.expectedLbd);
        EXPECT_EQ(clause.deletable(), c.expectedDeletable);
        EXPECT_GT(clause.activity(), 0.0f) << "clauses used in the analysis are bumped";
        EXPECT_EQ(learnt[0], pos(7)) << "asserting literal: the negation of the conflict-level literal";
        EXPECT_EQ(backtrackLevel, c.levelsUsed - 1);
        EXPECT_EQ(lbd, static_cast<uint32_t>(c.levelsUsed));
        for (Variable v = 0; v < 8; ++v) EXPECT_EQ(solver.seenFlags[v], 0) << "marks cleared";
        EXPECT_EQ(solver.forcedPhase[0], -1) << "a positive literal forces the negative phase";
    }
}

TEST(Analysis, FirstUipResolutionAndMinimisation) {
    // x0@1, x1@2; x2 <- x0 & x1 (clause -x0 -x1 x2); x3 <- x2 (-x2 x3);
    // conflict clause (-x3 -x2 -x1) at level 2.
    Solver solver;
    for (int i = 0; i < 4; ++i) solver.createVariable(true, true);
    auto c1 = literals({neg(0), neg(1), pos(2)});
    auto c2 = literals({neg(2), pos(3)});
    auto c3 = literals({neg(3), neg(2), neg(1)});
    for (auto* c : {&c1, &c2, &c3}) ASSERT_TRUE(solver.insertClause(*c));
    decide(solver, pos(0));
    ASSERT_EQ(solver.propagateUnits(), noClause);
    decide(solver, pos(1));
    const ClauseRef conflict = solver.propagateUnits();
    ASSERT_NE(conflict, noClause);

    const auto [learnt, backtrackLevel, lbd] = analyze(solver, conflict);
    // The first UIP of level 2 is x1 itself (the decision); x0 comes from
    // level 1: learnt clause (-x1 -x0).
    ASSERT_EQ(learnt.size(), 2);
    EXPECT_EQ(learnt[0], neg(1));
    EXPECT_EQ(learnt[1], neg(0));
    EXPECT_EQ(backtrackLevel, 1);
    EXPECT_EQ(lbd, 2u);
}

TEST(Analysis, UnitLearntClauseBacktracksToZero) {
    Solver solver;
    for (int i = 0; i < 2; ++i) solver.createVariable(true, true);
    for (auto c : {literals({neg(0), pos(1)}), literals({neg(0), neg(1)})}) ASSERT_TRUE(solver.insertClause(c));
    decide(solver, pos(0));
    const ClauseRef conflict = solver.propagateUnits();
    ASSERT_NE(conflict, noClause);
    const auto [learnt, backtrackLevel, lbd] = analyze(solver, conflict);
    ASSERT_EQ(learnt.size(), 1);
    EXPECT_EQ(learnt[0], neg(0));
    EXPECT_EQ(backtrackLevel, 0);
    EXPECT_EQ(lbd, 1u);
}

TEST(Assumptions, FalseAtLevelZeroGivesOnlyItsNegation) {
    Solver solver;
    for (int i = 0; i < 3; ++i) solver.createVariable(true, true);
    auto unit = literals({neg(1)});
    ASSERT_TRUE(solver.insertClause(unit));
    for (Literal a : {pos(0), pos(1), pos(2)}) solver.assumptionLiterals.push(a);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
    ASSERT_EQ(solver.failedAssumptions.size(), 1);
    EXPECT_EQ(solver.failedAssumptions[0], neg(1));
    EXPECT_TRUE(solver.consistent) << "failing assumptions leave the solver consistent";
    EXPECT_EQ(solver.decisionLevel(), 0);

    // The same solver without the bad assumption.
    const Literal ok[] = {pos(0), pos(2)};
    EXPECT_EQ(solveWithAssumptionList(solver, ok), truthTrue);
    EXPECT_EQ(solver.modelValues[0], truthTrue);
    EXPECT_EQ(solver.modelValues[1], truthFalse);
    EXPECT_TRUE(solver.failedAssumptions.empty());
}

// Under the Chanseok Oh strategy a learnt clause whose LBD falls to the
// permanent bound moves from learntClauses to keptLearnts. A clause the
// strategy adaptation already moved there (still flagged learnt) must not
// be listed a second time.
TEST(Analysis, PermanentClauseIsListedOnce) {
    for (const bool alreadyKept : {false, true}) {
        SCOPED_TRACE(alreadyKept ? "moved by the adaptation" : "in learntClauses");
        Solver solver;
        solver.chanseokMode = true;
        solver.permanentLbdBound = 4;
        for (int i = 0; i < 4; ++i) solver.createVariable(true, true);
        // x0, x1, x2 false at level 1, x3 false at level 2: two levels.
        solver.newDecisionLevel();
        for (Variable v = 0; v < 3; ++v) solver.assignLiteral(neg(v), noClause);
        decide(solver, neg(3));

        const Literal lits[] = {pos(0), pos(1), pos(2), pos(3)};
        const ClauseRef other = solver.clauseArena.storeClause(lits, 4, true, true);
        const ClauseRef cr = solver.clauseArena.storeClause(lits, 4, true, true);
        solver.clauseArena[cr].setLbd(4);
        solver.learntClauses.push(other);
        (alreadyKept ? solver.keptLearnts : solver.learntClauses).push(cr);

        analyze(solver, cr);
        EXPECT_FALSE(solver.clauseArena[cr].learnt()) << "a permanent clause is no longer learnt";
        ASSERT_EQ(solver.keptLearnts.size(), 1);
        EXPECT_EQ(solver.keptLearnts[0], cr);
        ASSERT_EQ(solver.learntClauses.size(), 1);
        EXPECT_EQ(solver.learntClauses[0], other);
    }
}

// True assumptions open empty decision levels, so the level can exceed the
// number of variables; counting the levels of a clause must still work.
TEST(Assumptions, MoreLevelsThanVariables) {
    Solver solver;
    for (int i = 0; i < 4; ++i) solver.createVariable(true, true);
    // Under x0 the clauses on x1 and x2 are all four binary combinations:
    // unsatisfiable, found by a conflict at a level above 20.
    for (auto lits : {literals({neg(0), pos(1), pos(2)}), literals({neg(0), pos(1), neg(2)}),
                      literals({neg(0), neg(1), pos(2)}), literals({neg(0), neg(1), neg(2)})})
        ASSERT_TRUE(solver.insertClause(lits));
    for (int i = 0; i < 20; ++i) solver.assumptionLiterals.push(pos(3));
    solver.assumptionLiterals.push(pos(0));
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse);
    EXPECT_GT(solver.conflictCount, 0u);
    EXPECT_GT(solver.levelStamps.size(), 21);
    std::vector<Literal> failed(solver.failedAssumptions.begin(), solver.failedAssumptions.end());
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<Literal>{neg(0)})) << "x3 plays no part";
    EXPECT_TRUE(solver.consistent);
}

// Minimisation with binary clauses: the conflict clause
// (-x y1 .. yk) with every yi decided false on a level of its own and the
// binary clause (-x -y2) give the learnt clause without y2 (resolution on
// y2). Both configurations take that step only for clauses of at most
// minimizeSizeBound (30) literals and LBD at most minimizeLbdBound (6),
// outside incremental use.
TEST(Analysis, BinaryClauseMinimisationTable) {
    struct Case {
        int32_t mode;
        int32_t others;  // k: the y literals of the conflict clause
        bool incremental;
        bool minimised;
    };
    const Case cases[] = {
        {0, 3, false, true},   // 4 literals, LBD 4: within the bounds
        {0, 3, true, false},   // incremental use
        {0, 6, false, false},  // LBD 7 > 6
        {0, 32, false, false}, // 33 literals > 30
        {1, 3, false, true},
        {1, 3, true, false},
        {1, 32, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " k " << c.others << " incremental "
                                        << c.incremental);
        SolverParameters parameters;
        parameters.cdclMode = c.mode;
        Solver solver(parameters);
        const Variable x = 0;
        for (int i = 0; i <= c.others; ++i) solver.createVariable(true, true);
        std::vector<Literal> conflictLits{neg(x)};
        for (Variable y = 1; y <= c.others; ++y) conflictLits.push_back(pos(y));
        SolverVector<Literal> conflictClause;
        for (Literal l : conflictLits) conflictClause.push(l);
        auto binary = literals({neg(x), neg(2)});
        ASSERT_TRUE(solver.insertClause(conflictClause));
        ASSERT_TRUE(solver.insertClause(binary));
        solver.incrementalMode = c.incremental ? 1 : 0;
        // Assigned without propagation (which would imply -x): each yi false
        // on a level of its own, then x, which falsifies the clause.
        for (Variable y = 1; y <= c.others; ++y) decide(solver, neg(y));
        decide(solver, pos(x));
        const ClauseRef conflict = solver.clauseList[0];

        const auto [learnt, backtrackLevel, lbd] = analyze(solver, conflict);
        EXPECT_EQ(learnt[0], neg(x));
        std::vector<Literal> expected(conflictLits.begin() + 1, conflictLits.end());
        if (c.minimised) expected.erase(expected.begin() + 1);  // y2
        std::vector<Literal> rest(learnt.begin() + 1, learnt.end());
        std::sort(rest.begin(), rest.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rest, expected);
        EXPECT_EQ(lbd, static_cast<uint32_t>(expected.size() + 1));
        EXPECT_EQ(backtrackLevel, c.others);
        for (Variable v = 0; v <= c.others; ++v) EXPECT_EQ(solver.seenFlags[v], 0) << "marks cleared";
    }
}
