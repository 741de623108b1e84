// buildInstanceFrom in its three uses: move, preprocessed rebuild from the
// instance's own hard clauses, and rebuild with hard clauses from a solver.

#include "instance/BuildInstance.hpp"

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"
#include "instance/InstanceDump.hpp"

using namespace instance_test;

namespace {

// Hard clauses held in plain vectors, in solver literal encoding.
struct VectorHardClauses : HardClauseSource {
    std::vector<std::vector<int32_t>> clauses;
    int32_t clauseCount() const override { return static_cast<int32_t>(clauses.size()); }
    std::span<const int32_t> clauseLiterals(int32_t index) const override { return clauses[index]; }
};

// A source with original variables 0..5 (variable 4, i.e. original 5, is
// declared but unused) whose internal numbering differs from the original:
// internal 0 = original 2, 1 = original 0, 2 = original 1, 3 = original 3,
// 4 = original 5.
MaxSatInstance sourceInstance() {
    MaxSatInstance source;
    source.setNumVars(6);
    source.topWeight = 100;
    source.initLiterals();
    source.addClause(clauseOf({3, -1}, 100));   // 0 hard
    source.addClause(clauseOf({2, 4}, 7));      // 1 soft
    source.addClause(clauseOf({-2, 6}, 100));   // 2 hard
    source.addClause(clauseOf({-4}, 5));        // 3 soft
    source.totalWeight = 312;
    source.isWeighted = true;
    source.numSoftClauses = 2;
    source.numHardClauses = 2;
    source.avgSoftWeight = 6.0;
    source.numAddedLabels = 1;
    source.searchFeatures[3] = 42;
    return source;
}

std::vector<int> originalLiterals(const MaxSatInstance& instance, const ClauseView& clause) {
    std::vector<int> literals;
    for (const ModelLiteral l : clause.literals) {
        const int original = instance.internalToOriginal[literalVariable(l)] + 1;
        literals.push_back(literalIsPositive(l) ? original : -original);
    }
    return literals;
}

TEST(BuildInstance, MoveModeTakesTheSourceAsItIs) {
    MaxSatInstance source = sourceInstance();
    MaxSatInstance target;
    const std::vector<int8_t> fixedByOriginal(6, 0);
    buildInstanceFrom(nullptr, source, target, fixedByOriginal, {2, 2, 2, 1}, false);
    EXPECT_EQ(target.clauses.size(), 4u);
    EXPECT_EQ(target.nVars, 5);
    EXPECT_EQ(target.numAddedLabels, 1);
    EXPECT_EQ(target.totalWeight, 312u);
    EXPECT_EQ(target.fixedValues, (std::vector<int8_t>(5, 0)));
    // Nothing fixed: the record takes no memory.
    EXPECT_TRUE(target.originalFixedValues.empty());
    EXPECT_TRUE(source.clauses.empty());
}

TEST(BuildInstance, PreprocessedRebuildDropsDecidedClausesAndComposesTheMaps) {
    MaxSatInstance source = sourceInstance();
    MaxSatInstance target;
    // Internal 3 (original variable 4) fixed false: clause 3 (-4) is
    // satisfied, clause 1 (2 | 4) loses its literal 4.
    std::vector<int8_t> fixed = {0, 0, 0, -1, 0};
    buildInstanceFrom(nullptr, source, target, fixed, {2, 1, 2, -1}, true);

    ASSERT_EQ(target.clauses.size(), 3u);
    EXPECT_EQ(originalLiterals(target, target.clauses[0]), (std::vector<int>{3, -1}));
    EXPECT_EQ(originalLiterals(target, target.clauses[1]), (std::vector<int>{-2, 6}));
    EXPECT_EQ(originalLiterals(target, target.clauses[2]), (std::vector<int>{2}));
    EXPECT_EQ(target.clauses[2].weight, 7u);
    EXPECT_EQ(target.nVars, 4);
    EXPECT_EQ(target.nClauses, 3);
    EXPECT_EQ(target.totalWeight, 207u) << "the satisfied soft clause leaves the total";
    EXPECT_EQ(target.topWeight, 100u);
    EXPECT_EQ(target.numAddedLabels, 1) << "labels stay the last original variables and are not printed";
    EXPECT_EQ(target.searchFeatures[3], 42u);
    EXPECT_EQ(target.avgSoftWeight, 6.0);
    // Maps: target internal by first occurrence (3, 1, 2, 6), back to input.
    EXPECT_EQ(target.internalToOriginal, (std::vector<int32_t>{2, 0, 1, 5}));
    EXPECT_EQ(target.originalToInternal, (std::vector<int32_t>{1, 2, 0, -1, -1, 3}));
    EXPECT_EQ(target.fixedValues, (std::vector<int8_t>(4, 0)));
    EXPECT_EQ(target.originalFixedValues, (std::vector<int8_t>{0, 0, 0, -1, 0, 0}));
    for (int32_t t = 0; t < target.numInternalVars; ++t)
        for (const OccurrenceEntry entry : target.occurrences[t])
            EXPECT_LT(occurrenceClause(entry), target.clauses.size());
}

TEST(BuildInstance, HardClausesFromASolverReplaceTheSourceOnes) {
    MaxSatInstance source = sourceInstance();
    source.originalFixedValues = {0, 0, 0, 0, 1, 0};  // fixed by an earlier rebuild
    VectorHardClauses solver;
    solver.clauses = {{2 * 4 + 1, 2 * 0}, {}, {2 * 2}};  // (-6 | 3), empty, (2)
    MaxSatInstance target;
    target.numAddedLabels = 1;
    // Internal 2 (original 2) fixed true by the solver.
    std::vector<int8_t> fixed = {0, 0, 1, 0, 0};
    // Counters of the soft clauses from the fixed values; 0 for hard ones.
    buildInstanceFrom(&solver, source, target, fixed, {0, -1, 0, 1}, true);

    ASSERT_EQ(target.clauses.size(), 3u);
    EXPECT_EQ(originalLiterals(target, target.clauses[0]), (std::vector<int>{-6, 3}));
    EXPECT_EQ(originalLiterals(target, target.clauses[1]), (std::vector<int>{2}));
    EXPECT_EQ(originalLiterals(target, target.clauses[2]), (std::vector<int>{-4}));
    EXPECT_EQ(target.clauses[1].weight, 100u);
    EXPECT_EQ(target.nClauses, 3) << "the empty solver clause is not held";
    EXPECT_EQ(target.totalWeight, 305u) << "three solver clauses at 100 and the soft unit";
    EXPECT_EQ(target.fixedValues, (std::vector<int8_t>{0, 0, 1, 0}));
    EXPECT_EQ(target.originalFixedValues, (std::vector<int8_t>{0, 1, 0, 0, 1, 0}))
        << "the earlier fixed value survives the rebuild";
    EXPECT_EQ(target.numAddedLabels, 1);
}

// A source that is discarded afterwards hands its vectors over, in place;
// the target must be the one a copying rebuild gives, and a copying rebuild
// must leave its source as it was (the SAT-based start keeps it).
TEST(BuildInstance, ConsumingRebuildGivesTheCopyingRebuildsTarget) {
    VectorHardClauses solver;
    solver.clauses = {{2 * 4 + 1, 2 * 0}, {}, {2 * 2}};
    struct Case {
        const char* name;
        const HardClauseSource* hardClauses;
        std::vector<int8_t> fixed;
        std::vector<int32_t> counters;
    };
    const std::vector<Case> cases = {
        // Clause 3 satisfied, clause 1 loses a literal, hard clauses move
        // ahead of the soft one between them.
        {"own hard clauses", nullptr, {0, 0, 0, -1, 0}, {2, 1, 2, -1}},
        // A hard clause with every literal false is dropped and counted.
        {"falsified hard clause", nullptr, {0, 0, 0, -1, 0}, {0, 1, 2, -1}},
        {"solver's hard clauses", &solver, {0, 0, 1, 0, 0}, {0, -1, 0, 1}},
    };
    for (const Case& c : cases) {
        MaxSatInstance kept = sourceInstance();
        const std::string before = dumpInstance(kept);
        MaxSatInstance copied;
        buildInstanceFrom(c.hardClauses, kept, copied, c.fixed, c.counters, true);
        EXPECT_EQ(dumpInstance(kept), before) << c.name;

        MaxSatInstance consumed;
        buildInstanceFrom(c.hardClauses, sourceInstance(), consumed, c.fixed, c.counters, true);
        EXPECT_EQ(dumpInstance(consumed), dumpInstance(copied)) << c.name;
        EXPECT_EQ(consumed.falsifiedHardClauses, copied.falsifiedHardClauses) << c.name;
        EXPECT_GT(consumed.clauses.size(), 0u) << c.name;
    }
}

}  // namespace
