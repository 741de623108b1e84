// The start assignments that need no solver, the overlay of an assignment
// file, the derivation of the assignment in original numbering and the
// choice of the runs that build no CDCL solver.

#include <gtest/gtest.h>

#include "pipeline/SolvePipeline.hpp"
#include "tests/pipeline/InstanceBuilder.hpp"

namespace {

BitVector bits(std::initializer_list<bool> values) {
    BitVector result;
    for (const bool value : values) result.push_back(value);
    return result;
}

TEST(StartAssignment, AllFalseAllTrueAndGreedyHaveOneBitPerVariable) {
    const MaxSatInstance instance = buildInstance(3, 10, {{10, {1, 2}}, {10, {-1, 3}}, {1, {-2}}});
    EXPECT_EQ(computeSimpleStartAssignment(instance, 0), bits({false, false, false}));
    EXPECT_EQ(computeSimpleStartAssignment(instance, 1), bits({true, true, true}));
    EXPECT_EQ(computeSimpleStartAssignment(instance, 2), bits({true, false, true}));
}

TEST(StartAssignment, FileValuesOverlayOnlyVariablesWithAnInternalIndex) {
    // Five original variables; 4 and 2 are internal 0 and 1, the others
    // occur nowhere.
    const MaxSatInstance instance = buildInstance(5, 10, {{10, {4, 2}}});
    const struct {
        const char* name;
        BitVector file;  // by original variable
        BitVector start;
        BitVector expected;
    } cases[] = {
        {"shorter file", bits({false, true}), bits({false, false}), bits({false, true})},
        {"unused variables ignored", bits({true, false, true, true, true}), bits({false, true}),
         bits({true, false})},
        {"longer than the instance", bits({false, false, false, true, false, true, true}),
         bits({false, true}), bits({true, false})},
        {"empty file", BitVector(), bits({true, false}), bits({true, false})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitVector start = c.start;
        overlayAssignment(instance, c.file, start);
        EXPECT_EQ(start, c.expected);
    }
}

TEST(StartAssignment, FileValuesOfDeclaredVariablesOfNoClauseAreSkipped) {
    // Variables 1 and 2 occur, 3 and 4 are declared only; the label takes
    // original index 2 but is listed after every declared variable.
    MaxSatInstance instance = buildInstance(2, 10, {{10, {1, -2}}});
    instance.originalToInternal.push_back(2);
    instance.internalToOriginal.push_back(2);
    instance.numInternalVars = 3;
    instance.numAddedLabels = 1;
    instance.numDeclaredVars = 4;
    BitVector start = bits({false, false, false});
    overlayAssignment(instance, bits({true, true, true, true, true}), start);
    EXPECT_EQ(start, bits({true, true, true}));
    start = bits({false, false, false});
    overlayAssignment(instance, bits({false, true, true, true}), start);
    EXPECT_EQ(start, bits({false, true, false})) << "the label is the fifth listed value";
}

TEST(StartAssignment, OriginalAssignmentTakesFixedValuesForRemovedVariables) {
    // Original variables 3 and 1 remain (internal 0 and 1); preprocessing
    // fixed variable 2 true and variable 4 false and removed them; variable
    // 5 occurs nowhere.
    MaxSatInstance instance = buildInstance(5, 10, {{10, {3, -1}}});
    instance.originalFixedValues = {0, 1, 0, -1, 0};
    EXPECT_EQ(deriveOriginalAssignment(instance, bits({true, false})),
              bits({false, true, true, false, false}));
    EXPECT_EQ(deriveOriginalAssignment(instance, bits({false, true})),
              bits({true, true, false, false, false}));
    // Without recorded fixed values the removed variables are false.
    instance.originalFixedValues.clear();
    EXPECT_EQ(deriveOriginalAssignment(instance, bits({true, true})),
              bits({true, false, true, false, false}));
}

TEST(StartAssignment, OnlyLargeInstancesWithoutHardClausesOfTheirOwnGoWithoutCdclSolver) {
    // One soft clause of `softLiterals` literals, and with `ownHardClause` a
    // hard unit clause that came from the file (its literal takes the total
    // above the threshold, so only the hard clause decides).
    const struct {
        const char* name;
        uint64_t softLiterals;
        bool ownHardClause;
        bool expected;
    } cases[] = {
        {"at the threshold", kSolverFreeLiteralThreshold, false, false},
        {"above it", kSolverFreeLiteralThreshold + 1, false, true},
        {"above it with a hard clause of its own", kSolverFreeLiteralThreshold, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClauseSpec soft{1, {}};
        for (uint64_t v = 1; v <= c.softLiterals; ++v) soft.literals.push_back(static_cast<int>(v));
        std::vector<ClauseSpec> clauses{soft};
        if (c.ownHardClause) clauses.push_back({100, {1}});
        MaxSatInstance instance = buildInstance(static_cast<int>(c.softLiterals), 100, clauses);
        instance.numHardClauses = c.ownHardClause ? 1 : 0;
        EXPECT_EQ(runsWithoutCdclSolver(instance), c.expected);
    }
}

}  // namespace
