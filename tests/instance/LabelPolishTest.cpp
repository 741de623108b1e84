// Labels true without need are set false; needed labels and other variables
// keep their values.

#include <gtest/gtest.h>

#include "instance/LabelPolish.hpp"
#include "tests/pipeline/InstanceBuilder.hpp"

namespace {

// Variables 1 and 2 of the file; labels 3 and 4 (the last two) label the
// soft clauses (1 ∨ 2) and (-1): hard (1 ∨ 2 ∨ 3), (-1 ∨ 4), soft (-3), (-4).
MaxSatInstance labelledInstance() {
    MaxSatInstance instance = buildInstance(4, 100, {{100, {1, 2, 3}}, {100, {-1, 4}}, {5, {-3}}, {7, {-4}}});
    instance.numAddedLabels = 2;
    return instance;
}

BitVector assignmentOf(const MaxSatInstance& instance, std::vector<bool> originalValues) {
    BitVector assignment(static_cast<size_t>(instance.nVars));
    for (size_t o = 0; o < originalValues.size(); ++o)
        assignment.set(static_cast<size_t>(instance.originalToInternal[o]), originalValues[o]);
    return assignment;
}

TEST(LabelPolish, OnlyLabelsWhoseFlipBreaksNothingAreSetFalse) {
    const MaxSatInstance instance = labelledInstance();
    struct Case {
        std::vector<bool> before;
        std::vector<bool> after;
        size_t flipped;
    };
    const Case cases[] = {
        // x1 true satisfies (1 ∨ 2 ∨ 3) without label 3, but (-1 ∨ 4) needs label 4.
        {{true, false, true, true}, {true, false, false, true}, 1},
        // x1 false, x2 true: neither label is needed.
        {{false, true, true, true}, {false, true, false, false}, 2},
        // x1, x2 false: label 3 is needed, label 4 is not.
        {{false, false, true, true}, {false, false, true, false}, 1},
        // Labels already false stay false; input variables are never touched.
        {{false, false, false, false}, {false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        BitVector assignment = assignmentOf(instance, c.before);
        EXPECT_EQ(polishLabels(instance, assignment), c.flipped);
        for (size_t o = 0; o < c.after.size(); ++o)
            EXPECT_EQ(assignment[static_cast<size_t>(instance.originalToInternal[o])], c.after[o]) << "variable " << o + 1;
    }
}

TEST(LabelPolish, AnInstanceWithoutLabelsIsLeftAlone) {
    MaxSatInstance instance = labelledInstance();
    instance.numAddedLabels = 0;
    BitVector assignment = assignmentOf(instance, {false, true, true, true});
    EXPECT_EQ(polishLabels(instance, assignment), 0u);
    EXPECT_TRUE(assignment[static_cast<size_t>(instance.originalToInternal[2])]);
}

}  // namespace
