// Frozen variables are never eliminated; once preprocessingActive is
// cleared, solve calls eliminate nothing but still extend their models.

#include "SimpTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Glucose;
using namespace simptest;

namespace {

TEST(FrozenVariables, AreNeverEliminatedAndTheAnswerStaysRight) {
    std::mt19937 random(4242u);
    const int variables = 12;
    int eliminations = 0;
    for (int round = 0; round < 150; ++round) {
        const ClauseList formula = randomFormula(random, variables, 36, 3);
        SimpSolver simp;
        simp.silentRun = true;
        loadFormula(simp, variables, formula);
        std::vector<bool> frozen(variables, false);
        for (int v = 0; v < variables; ++v) {
            frozen[v] = random() % 3 == 0;
            if (frozen[v]) simp.frozenFlags[v] = 1;  // as the loader sets them
        }
        const TruthValue result = simp.solveWithAssumptions(true, false);
        ASSERT_EQ(result, bruteForceSatisfiable(formula, variables) ? truthTrue : truthFalse);
        for (int v = 0; v < variables; ++v) {
            if (frozen[v]) {
                EXPECT_FALSE(simp.isEliminated(v)) << "round " << round << " variable " << v;
                EXPECT_EQ(simp.frozenFlags[v], 1);  // caller's flags are never cleared
            }
        }
        if (result == truthTrue) {
            ASSERT_TRUE(modelSatisfies(simp, formula));
        }
        eliminations += eliminatedCount(simp);
    }
    EXPECT_GT(eliminations, 0);
}

// x (variable 0) occurs only positively, so it is eliminated whenever it is
// allowed to be. The first elimination runs with x frozen; then x is
// released and a second solve call either may or may not eliminate it.
TEST(PreprocessingActive, ClearedFlagStopsEliminationButModelsAreStillExtended) {
    const ClauseList formula = {{0, 2, 4}, {0, 3, 6}, {2, 7}, {3, 5, 6}, {8, 10}, {9, 11}, {8, 11}};
    const int variables = 6;
    for (const bool keepActive : {true, false}) {
        SCOPED_TRACE(keepActive ? "preprocessing kept active" : "preprocessing cleared");
        SimpSolver simp;
        simp.silentRun = true;
        loadFormula(simp, variables, formula);
        simp.setFrozen(0, true);
        ASSERT_TRUE(simp.eliminateVariables(false));
        const int firstEliminations = eliminatedCount(simp);
        const int recordSize = simp.eliminationRecord.size();
        ASSERT_GT(firstEliminations, 0);
        ASSERT_FALSE(simp.isEliminated(0));

        simp.setFrozen(0, false);
        simp.preprocessingActive = keepActive;
        ASSERT_EQ(simp.solveWithAssumptions(true, false), truthTrue);
        EXPECT_EQ(simp.isEliminated(0), keepActive);
        if (!keepActive) {
            EXPECT_EQ(eliminatedCount(simp), firstEliminations);
            EXPECT_EQ(simp.eliminationRecord.size(), recordSize);
        }
        // The model covers the variables eliminated by the first pass.
        EXPECT_TRUE(modelSatisfies(simp, formula));

        // Later calls (repairs) with assumptions on surviving variables.
        for (int v = 0; v < variables; ++v) {
            if (simp.isEliminated(v)) continue;
            for (const bool negated : {false, true}) {
                const Literal a = makeLiteral(v, negated);
                simp.assumptionLiterals.clear();
                simp.assumptionLiterals.push(a);
                const TruthValue result = simp.solveWithAssumptions(true, false);
                ASSERT_EQ(result, bruteForceSatisfiable(formula, variables, {a}) ? truthTrue : truthFalse);
                if (result == truthTrue) {
                    EXPECT_TRUE(modelSatisfies(simp, formula));
                    EXPECT_EQ(literalValue(simp.modelValues[v], a), truthTrue);
                }
            }
        }
        simp.assumptionLiterals.clear();
        if (!keepActive) {
            EXPECT_EQ(eliminatedCount(simp), firstEliminations);
        }
    }
}

// Without a model from the search (empty modelValues), the extension starts
// from all variables true and only fixes the eliminated ones.
TEST(CompleteModel, PureVariableIsSetTrueWhenItsClausesNeedIt) {
    // x = variable 0 occurs only positively: (x ∨ ¬a ∨ b), (x ∨ c).
    const ClauseList formula = {{0, 3, 4}, {0, 6}};
    SimpSolver simp;
    simp.silentRun = true;
    loadFormula(simp, 4, formula);
    for (int v = 1; v < 4; ++v) simp.setFrozen(v, true);
    ASSERT_TRUE(simp.eliminateVariables(false));
    ASSERT_TRUE(simp.isEliminated(0));
    EXPECT_TRUE(liveClauses(simp).empty());  // no resolvents

    // a true, b false, c false: both recorded clauses need x.
    simp.modelValues.clear();
    simp.modelValues.growTo(4, truthUndefined);
    simp.modelValues[0] = truthFalse;
    simp.modelValues[1] = truthTrue;
    simp.modelValues[2] = truthFalse;
    simp.modelValues[3] = truthFalse;
    simp.completeModel();
    EXPECT_EQ(simp.modelValues[0], truthTrue);

    simp.modelValues.clear();
    simp.completeModel();
    ASSERT_EQ(simp.modelValues.size(), 4);
    EXPECT_TRUE(modelSatisfies(simp, formula));
}

}  // namespace
