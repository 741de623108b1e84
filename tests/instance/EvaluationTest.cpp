/*
 * Checks how clauses are judged under an assignment: whether one is satisfied, how much weight is
 * satisfied, which hard clauses fail and how a clause prints. The tests share one small instance
 * whose internal numbering differs from the original one, so an assignment read in the wrong
 * numbering can change the results. Assignments are written as short bit lists, indexed by the
 * numbering passed along with them.
 */
#include "instance/Evaluation.hpp"

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"

using namespace instance_test;

namespace {

// Original variables 0..5; internal 0 = original 2 (x3), 1 = original 4
// (x5), 2 = original 1 (x2).
MaxSatInstance evaluationInstance(bool withEmptyClause = true) {
    MaxSatInstance instance;
    instance.setNumVars(6);
    instance.topWeight = 10;
    instance.initLiterals();
    // Variables first appear here in the order 3, 5, 2, which gives them the internal indices 0,
    // 1, 2; reordering these clauses would change what the internal bit lists below mean.
    instance.addClause(clauseOf({3, -5}, 10));  // hard
    instance.addClause(clauseOf({-2}, 7));      // soft
    if (withEmptyClause) instance.addClause(clauseOf({}, 10));  // hard, never satisfied
    instance.addClause(clauseOf({5, 2}, 12));   // above topWeight: hard for the check
    instance.totalWeight = 39;
    return instance;
}

BitVector bits(std::initializer_list<int> values) {
    BitVector vector;
    for (const int v : values) vector.push_back(v != 0);
    return vector;
}

TEST(Evaluation, ClauseTruthInBothNumberings) {
    const MaxSatInstance instance = evaluationInstance();
    const BitVector internal = bits({0, 1, 0});              // x3 false, x5 true, x2 false
    const BitVector original = bits({0, 0, 0, 0, 1, 0});     // the same values by original index
    for (const auto& [assignment, numbering] :
         {std::pair{internal, AssignmentNumbering::Internal}, std::pair{original, AssignmentNumbering::Original}}) {
        EXPECT_FALSE(clauseSatisfied(instance, instance.clauses[0], assignment, numbering));
        EXPECT_TRUE(clauseSatisfied(instance, instance.clauses[1], assignment, numbering));
        EXPECT_FALSE(clauseSatisfied(instance, instance.clauses[2], assignment, numbering));
        EXPECT_TRUE(clauseSatisfied(instance, instance.clauses[3], assignment, numbering));
        // Clauses 1 and 3 hold, so the sum is 7 + 12 = 19.
        EXPECT_EQ(satisfiedWeight(instance, assignment, numbering), 19u);
    }
    // x3 and x2 true satisfy clauses 0 and 3, 10 + 12 = 22, while the soft clause (-2) fails.
    EXPECT_EQ(satisfiedWeight(instance, bits({1, 0, 1}), AssignmentNumbering::Internal), 22u);
}

TEST(Evaluation, CheckHardClausesReportsEveryViolatedOne) {
    const MaxSatInstance instance = evaluationInstance();
    testing::internal::CaptureStdout();
    const uint64_t violated = checkHardClauses(instance, bits({0, 1, 0}), AssignmentNumbering::Internal, LogKind::Error);
    const std::string out = testing::internal::GetCapturedStdout();
    // Clause 0 and the empty clause.
    EXPECT_EQ(violated, 2u);
    EXPECT_NE(out.find("c ERROR "), std::string::npos);
    // The number in parentheses is the variable's value, not the literal's: -5(1) means x5 is true
    // and the literal false.
    EXPECT_NE(out.find(" 3(0) -5(1) w=10\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" w=10\n", out.find('\n') + 1), std::string::npos) << "the empty clause: " << out;

    // Weight above topWeight counts as hard: x5 and x2 false falsify it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(checkHardClauses(instance, bits({1, 0, 0}), AssignmentNumbering::Internal, LogKind::Info), 2u);
    const std::string above = testing::internal::GetCapturedStdout();
    EXPECT_NE(above.find(" 5(0) 2(0) w=12\n"), std::string::npos) << above;
    EXPECT_EQ(above.find("c ERROR"), std::string::npos);

    // The empty clause fails under every assignment, so a check that finds no violation needs the
    // instance without it.
    const MaxSatInstance satisfiable = evaluationInstance(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(checkHardClauses(satisfiable, bits({1, 1, 0}), AssignmentNumbering::Internal, LogKind::Error), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Evaluation, FormatClauseText) {
    const MaxSatInstance instance = evaluationInstance();
    // With an assignment of size zero the literals print without values.
    const BitVector none;
    EXPECT_EQ(formatClause(instance, instance.clauses[0], bits({1, 1, 0}), AssignmentNumbering::Internal),
              "3(1) -5(1) w=10");
    EXPECT_EQ(formatClause(instance, instance.clauses[0], none, AssignmentNumbering::Internal), "3 -5 w=10");
    EXPECT_EQ(formatClause(instance, instance.clauses[1], none, AssignmentNumbering::Original), "-2 w=7");
    EXPECT_EQ(formatClause(instance, instance.clauses[2], bits({1, 1, 0}), AssignmentNumbering::Internal), "w=10");
    // Original numbering takes the bit at the original index.
    EXPECT_EQ(formatClause(instance, instance.clauses[3], bits({0, 1, 0, 0, 0, 0}), AssignmentNumbering::Original),
              "5(0) 2(1) w=12");
}

}  // namespace
