// The solver's models as assignments of the working instance: a label the
// solver left true although its clause holds by another literal comes back
// false, so that the cost the SAT-based phases count is the cost of the
// clauses themselves.

#include <gtest/gtest.h>

#include <memory>

#include "instance/SatInstanceLoader.hpp"
#include "pipeline/InstanceBuilder.hpp"
#include "satsearch/SoftLiterals.hpp"

namespace {

TEST(SoftLiterals, ModelsSetUnneededLabelsFalse) {
    // File variables 1 and 2; label 3 labels the soft clause (1 ∨ 2), label 4
    // the soft clause (-1 ∨ -2); x1 is forced true.
    MaxSatInstance instance =
        buildInstance(4, 100, {{100, {1}}, {100, {1, 2, 3}}, {100, {-1, -2, 4}}, {5, {-3}}, {7, {-4}}});
    instance.numAddedLabels = 2;
    const int32_t label3 = instance.originalToInternal[2];
    const int32_t label4 = instance.originalToInternal[3];
    SatInstanceLoader loader("", instance);
    std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
    const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
    // Every decision true: x2 true falsifies (-1 ∨ -2), so label 4 is needed;
    // label 3 is true without need.
    for (auto& phase : solver->phasePreference) phase = 0;
    ASSERT_EQ(Glucose::solveWithAssumptionList(*solver, {}), Glucose::truthTrue);
    ASSERT_EQ(solver->modelValues[soft.solverVariableOf[static_cast<size_t>(label3)]], Glucose::truthTrue)
        << "the fixture no longer gives a label true without need";

    const BitVector model = soft.modelOf(instance, *solver);
    EXPECT_FALSE(model[static_cast<size_t>(label3)]);
    EXPECT_TRUE(model[static_cast<size_t>(label4)]);
    EXPECT_TRUE(model[static_cast<size_t>(instance.originalToInternal[1])]);
    EXPECT_EQ(soft.softCostOf(instance, model), 7u);
}

}  // namespace
