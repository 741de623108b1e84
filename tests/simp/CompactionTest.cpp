// Arena compaction while preprocessing: every reference into the arena
// (occurrence lists, the subsumption queue, the helper clause, watch lists,
// reasons and clause lists) must point at the moved copies afterwards. The
// sanitizer build turns any reference left in the old arena into a
// use-after-free.

#include "SimpTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace Glucose;
using namespace simptest;

namespace {

// Reasons of level-0 assignments are absent or clauses that imply them.
void expectValidReasons(const SimpSolver& simp) {
    for (Literal p : simp.assignmentTrail) {
        const ClauseRef reason = simp.reasonOf(variableOf(p));
        if (reason == noClause) continue;
        const Clause& clause = simp.clauseArena[reason];
        EXPECT_EQ(clause.mark(), 0u);
        EXPECT_TRUE(clause[0] == p || (clause.size() == 2 && clause[1] == p));
    }
}

TEST(Compaction, DuringEliminationKeepsEveryReferenceValid) {
    std::mt19937 random(99u);
    const int variables = 400;
    ClauseList formula = randomFormula(random, variables, 1000, 4);
    // Without units, so that the formula keeps all its variables.
    std::erase_if(formula, [](const std::vector<int>& clause) { return clause.size() == 1; });
    SolverParameters parameters;
    // Compact after nearly every eliminated variable.
    parameters.eliminationGarbageFraction = 0.001;
    SimpSolver simp(parameters);
    simp.silentRun = true;
    loadFormula(simp, variables, formula);
    const uint64_t compactionsBefore = simp.statisticsCounters[Statistic::compactions];
    const bool consistent = simp.eliminateVariables(false);
    EXPECT_GT(simp.statisticsCounters[Statistic::compactions], compactionsBefore + 5);
    EXPECT_GT(eliminatedCount(simp), 100);

    Solver plain;
    plain.silentRun = true;
    loadFormula(plain, variables, formula);
    const TruthValue expected = plain.solveWithAssumptions(true, false);
    ASSERT_TRUE(consistent);
    expectConsistentBookkeeping(simp);
    expectValidReasons(simp);
    const TruthValue result = simp.solveWithAssumptions(true, false);
    ASSERT_EQ(result, expected);
    ASSERT_EQ(result, truthTrue);  // the formula is chosen satisfiable
    EXPECT_TRUE(modelSatisfies(simp, formula));
}

TEST(Compaction, RelocatesQueueHelperReasonsAndWatches) {
    // An implication chain a → b → c → d (binary clauses), long clauses over
    // the same variables, then the unit a, which propagates along the chain
    // with binary reasons. Every clause is still waiting in the queue.
    ClauseList formula = {{1, 2}, {3, 4}, {5, 6}, {0, 5, 8, 10}, {3, 9, 11, 12}, {8, 10, 12}, {9, 11, 13}};
    formula.push_back({0});
    SimpSolver simp;
    simp.silentRun = true;
    loadFormula(simp, 7, formula);
    ASSERT_EQ(simp.numberOfAssigned(), 4);
    ASSERT_FALSE(simp.pendingSubsumers.empty());

    // Waste some words so that the copy differs from the original layout.
    SolverVector<Literal> extra;
    for (Literal l : {8, 9, 12}) extra.push(l);
    simp.insertClause(extra);
    simp.removeClause(simp.clauseList.back());
    simp.compactArena();

    EXPECT_EQ(simp.clauseArena.wasted, 0u);
    EXPECT_EQ(simp.clauseArena[simp.unitHelperClause].size(), 1u);
    EXPECT_TRUE(simp.clauseArena[simp.unitHelperClause].hasExtraWord());
    for (int32_t i = 0; i < simp.pendingSubsumers.size(); ++i) {
        const ClauseRef c = simp.pendingSubsumers[i];
        EXPECT_EQ(simp.clauseArena[c].mark(), 0u);
        EXPECT_NE(std::find(simp.clauseList.begin(), simp.clauseList.end(), c), simp.clauseList.end());
    }
    expectConsistentBookkeeping(simp);
    expectValidReasons(simp);

    ASSERT_TRUE(simp.eliminateVariables(false));
    expectConsistentBookkeeping(simp);
    ASSERT_EQ(simp.solveWithAssumptions(true, false), truthTrue);
    EXPECT_TRUE(modelSatisfies(simp, formula));
}

TEST(Compaction, AfterPreprocessingReleasesItsStructures) {
    std::mt19937 random(5u);
    const int variables = 60;
    const ClauseList formula = randomFormula(random, variables, 150, 3);
    SimpSolver simp;
    simp.silentRun = true;
    loadFormula(simp, variables, formula);
    const TruthValue first = simp.solveWithAssumptions(true, false);
    ASSERT_NE(first, truthUndefined);
    simp.preprocessingActive = false;

    // A temporary clause added and discarded as the repairs do.
    SolverVector<Literal> temporary;
    for (int v = 0; v < variables && temporary.size() < 3; ++v)
        if (!simp.isEliminated(v)) temporary.push(makeLiteral(v));
    simp.insertClause(temporary);
    simp.discardClause(simp.clauseList.back());
    simp.compactArena();

    EXPECT_EQ(simp.occurrenceLists.variableCount(), 0);
    EXPECT_EQ(simp.unitHelperClause, noClause);
    for (ClauseRef c : simp.clauseList) EXPECT_EQ(simp.clauseArena[c].mark(), 0u);
    expectConsistentBookkeeping(simp);
    EXPECT_EQ(simp.solveWithAssumptions(true, false), first);
    if (first == truthTrue) {
        EXPECT_TRUE(modelSatisfies(simp, formula));
    }
}

}  // namespace

namespace {

// A copy owns its arena: after the original is gone, the copy eliminates,
// compacts and solves on its own structures.
TEST(MakeCopy, CopyPreprocessesIndependentlyOfTheOriginal) {
    std::mt19937 random(31u);
    const int variables = 200;
    ClauseList formula = randomFormula(random, variables, 480, 4);
    std::erase_if(formula, [](const std::vector<int>& clause) { return clause.size() == 1; });
    SolverParameters parameters;
    parameters.eliminationGarbageFraction = 0.001;
    auto original = std::make_unique<SimpSolver>(parameters);
    original->silentRun = true;
    loadFormula(*original, variables, formula);
    std::unique_ptr<Clone> copy(original->makeCopy());
    original.reset();

    auto& simp = dynamic_cast<SimpSolver&>(*copy);
    ASSERT_TRUE(simp.eliminateVariables(false));
    EXPECT_GT(eliminatedCount(simp), 0);
    expectConsistentBookkeeping(simp);
    ASSERT_EQ(simp.solveWithAssumptions(true, false), truthTrue);
    EXPECT_TRUE(modelSatisfies(simp, formula));
}

}  // namespace
