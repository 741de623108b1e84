// Label folding in the weighting search: which soft units are found to
// stand for a hard clause minus their variable, and that a search holding
// those clauses as soft ones gives every label its value back and finds the
// same optimum as a search on the labelled instance.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Fixtures.hpp"
#include "localsearch/LabelFolding.hpp"
#include "localsearch/WeightingSolver.hpp"

namespace {

using lstest::makeInstance;
using lstest::TestClause;

constexpr uint64_t kTop = 1000;

struct FoldCase {
    const char* name;
    int32_t numVars;
    std::vector<TestClause> clauses;
    std::vector<LabelFold> expected;  // unit clause, labelled clause, variable (0-based)
};

// Variable numbers in the cases are 1-based; the expected variables are
// internal indices, given in the order of first occurrence.
TEST(LabelFolding, FoldableLabelsAreUnitsWhoseVariableOccursOnlyInOneHardClauseWithTheOppositeSign) {
    const std::vector<FoldCase> cases{
        {"a labelled clause", 3, {{{1, 2, 3}, kTop}, {{-3}, 7}}, {{1, 0, 2}}},
        {"the unit before its clause, negative label", 2, {{{2}, 4}, {{1, -2}, kTop}}, {{0, 1, 0}}},
        {"same sign in both: the unit is no label", 3, {{{1, 2, 3}, kTop}, {{3}, 7}}, {}},
        {"the label in a third clause", 3, {{{1, 3}, kTop}, {{2, 3}, kTop}, {{-3}, 7}}, {}},
        {"the label's other clause soft", 2, {{{1, 2}, 5}, {{-2}, 7}}, {}},
        {"a hard unit labelled: nothing left to search", 1, {{{1}, kTop}, {{-1}, 7}}, {}},
        {"two labels in one hard clause: the first folds", 3,
         {{{1, 2, 3}, kTop}, {{-2}, 5}, {{-3}, 6}}, {{1, 0, 1}}},
        {"the label twice in its clause", 2, {{{1, 2, 2}, kTop}, {{-2}, 7}}, {}},
        {"no soft unit", 2, {{{1, 2}, kTop}, {{-1, -2}, 3}}, {}},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MaxSatInstance instance = makeInstance(c.numVars, kTop, c.clauses);
        const std::vector<LabelFold> folds = foldableLabels(instance);
        ASSERT_EQ(folds.size(), c.expected.size());
        for (size_t i = 0; i < folds.size(); ++i) {
            EXPECT_EQ(folds[i].unitClause, c.expected[i].unitClause);
            EXPECT_EQ(folds[i].labelledClause, c.expected[i].labelledClause);
            EXPECT_EQ(folds[i].variable, c.expected[i].variable);
        }
    }
    // A fixed variable is never a label.
    MaxSatInstance fixed = makeInstance(3, kTop, {{{1, 2, 3}, kTop}, {{-3}, 7}});
    fixed.fixedValues[2] = -1;
    EXPECT_TRUE(foldableLabels(fixed).empty());
}

WeightingSettings quietSettings(WeightingScheme scheme, bool fold, int32_t seed) {
    WeightingSettings settings;
    settings.scheme = scheme;
    settings.maxFlips = 30000;
    settings.seed = seed;
    settings.repairFlips = 0;
    settings.foldLabels = fold;
    return settings;
}

// The lowest falsified soft weight over every assignment that satisfies the
// hard clauses (by enumeration), or -1 when none does.
int64_t bruteForceOptimum(const MaxSatInstance& instance) {
    const auto n = static_cast<uint32_t>(instance.nVars);
    int64_t best = -1;
    for (uint64_t bits = 0; bits < (uint64_t{1} << n); ++bits) {
        BitVector assignment(n);
        for (uint32_t v = 0; v < n; ++v) assignment.set(v, (bits >> v) & 1);
        int64_t cost = 0;
        bool feasible = true;
        for (const auto clause : instance.clauses) {
            if (lstest::clauseSatisfied(clause, assignment)) continue;
            if (clause.weight == instance.topWeight) feasible = false;
            else cost += static_cast<int64_t>(clause.weight);
        }
        if (feasible && (best < 0 || cost < best)) best = cost;
    }
    return best;
}

int64_t costOf(const MaxSatInstance& instance, const BitVector& assignment) {
    int64_t cost = 0;
    for (const auto clause : instance.clauses) {
        if (lstest::clauseSatisfied(clause, assignment)) continue;
        EXPECT_NE(clause.weight, instance.topWeight) << "a hard clause is falsified";
        cost += static_cast<int64_t>(clause.weight);
    }
    return cost;
}

// Random instances in the labelled shape: hard clauses over the problem
// variables, and soft clauses that labelling wrapped (C | b hard, (-b) soft;
// some of the labels with the sign swapped; the random literals of C may
// repeat a variable) beside plain soft units.
MaxSatInstance labelledInstance(uint32_t seed, int32_t problemVars, int32_t labels) {
    std::mt19937 random(seed);
    std::vector<TestClause> clauses;
    const auto literal = [&] {
        const int v = 1 + static_cast<int>(random() % static_cast<unsigned>(problemVars));
        return random() % 2 ? v : -v;
    };
    for (int v = 1; v <= problemVars; ++v) clauses.push_back({{v, literal()}, kTop});
    for (int i = 0; i < problemVars; ++i) clauses.push_back({{literal(), literal(), literal()}, kTop});
    for (int b = problemVars + 1; b <= problemVars + labels; ++b) {
        const bool swapped = random() % 4 == 0;
        TestClause labelled{{literal(), literal()}, kTop};
        if (random() % 3 == 0) labelled.literals.push_back(literal());
        labelled.literals.push_back(swapped ? -b : b);
        clauses.push_back(labelled);
        clauses.push_back({{swapped ? b : -b}, 1 + random() % 40});
    }
    for (int i = 0; i < 3; ++i) clauses.push_back({{literal()}, 1 + random() % 40});
    return makeInstance(problemVars + labels, kTop, clauses);
}

TEST(LabelFolding, AFoldedSearchGivesTheLabelsTheirValuesAndFindsTheSameOptimum) {
    int solved = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const int32_t labels = 5;
        const MaxSatInstance instance = labelledInstance(seed, 8, labels);
        const int64_t optimum = bruteForceOptimum(instance);
        if (optimum < 0) continue;  // hard clauses unsatisfiable
        ++solved;
        {
            const WeightingScheme scheme = WeightingScheme::NuWls;
            WeightingSolver folded(instance, quietSettings(scheme, true, static_cast<int32_t>(seed)), nullptr, nullptr);
            WeightingSolver labelled(instance, quietSettings(scheme, false, static_cast<int32_t>(seed)), nullptr,
                                     nullptr);
            // SPB searches the labelled clauses as they are.
            const WeightingSolver spb(instance, quietSettings(WeightingScheme::Spb, true, 1), nullptr, nullptr);
            EXPECT_TRUE(spb.foldedLabels.empty());
            EXPECT_EQ(spb.numHardClauses, labelled.numHardClauses);
            // Every label is folded and occurs in no clause of the search.
            for (int32_t b = 8; b < 8 + labels; ++b) {
                const auto internal = static_cast<uint32_t>(instance.originalToInternal[static_cast<size_t>(b)]);
                bool found = false;
                for (const auto& fold : folded.foldedLabels) found = found || fold.variable == internal;
                EXPECT_TRUE(found) << b;
            }
            EXPECT_LT(folded.numHardClauses, labelled.numHardClauses);
            for (const auto& fold : folded.foldedLabels)
                EXPECT_EQ(folded.occurrencesBegin(fold.variable), folded.occurrencesEnd(fold.variable));
            for (WeightingSolver* search : {&folded, &labelled}) {
                search->runRound(BitVector(static_cast<size_t>(instance.nVars), false));
                ASSERT_TRUE(search->bestIsFeasible());
                const BitVector best = search->bestAssignment();
                EXPECT_EQ(static_cast<int64_t>(search->bestCost()), costOf(instance, best));
                EXPECT_EQ(static_cast<int64_t>(search->bestCost()), optimum);
                ASSERT_TRUE(search->checkInvariants());
            }
        }
    }
    EXPECT_GE(solved, 5);
}

// With every hard clause folded away NuWLS searches without hard clauses
// (its rules for such instances). SPB keeps the labels, and gives way to
// NuWLS only on an instance that has no hard clauses at all, where its
// updates would only scale every soft weight by one factor.
TEST(LabelFolding, AnInstanceOfLabelledClausesOnlyIsSearchedWithoutHardClauses) {
    const MaxSatInstance instance =
        makeInstance(4, kTop, {{{1, 2, 3}, kTop}, {{-3}, 7}, {{-1, -2, 4}, kTop}, {{-4}, 2}, {{1}, 3}});
    WeightingSolver search(instance, quietSettings(WeightingScheme::NuWls, true, 1), nullptr, nullptr);
    EXPECT_EQ(search.numHardClauses, 0u);
    EXPECT_EQ(search.constants.sampleCount,
              weightingConstantsFor(WeightingScheme::NuWls, true, false, 2.0).sampleCount);
    search.runRound(BitVector(4, false));
    ASSERT_TRUE(search.bestIsFeasible());
    // x1 true and x2 false satisfy every clause the labels stand for.
    EXPECT_EQ(static_cast<int64_t>(search.bestCost()), 0);
    EXPECT_EQ(costOf(instance, search.bestAssignment()), 0);

    const WeightingSolver spb(instance, quietSettings(WeightingScheme::Spb, true, 1), nullptr, nullptr);
    EXPECT_EQ(spb.numHardClauses, 2u);
    EXPECT_EQ(spb.settings.scheme, WeightingScheme::Spb);
    const MaxSatInstance softOnly = makeInstance(3, kTop, {{{1, 2}, 7}, {{-1, 3}, 2}, {{-2}, 3}, {{-3}, 5}});
    const WeightingSolver spbSoftOnly(softOnly, quietSettings(WeightingScheme::Spb, true, 1), nullptr, nullptr);
    EXPECT_EQ(spbSoftOnly.settings.scheme, WeightingScheme::NuWls);
    EXPECT_EQ(spbSoftOnly.constants.softSmoothProbability,
              weightingConstantsFor(WeightingScheme::NuWls, true, false, 1.5).softSmoothProbability);
}

}  // namespace
