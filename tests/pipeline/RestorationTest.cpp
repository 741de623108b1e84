// Restoration of eliminated variables after a SAT-based start that
// simplified the instance: from the preprocessing solver, through the extra
// solver when the result contradicts the simplified clauses, with the label
// repair, and the fallback to the start assignment; at the stage deadline,
// the extension of the result without a search.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "instance/Evaluation.hpp"
#include "instance/StartAssignment.hpp"
#include "instance/WcnfReader.hpp"
#include "options/OptionTable.hpp"
#include "pipeline/Restoration.hpp"
#include "pipeline/ResultOutput.hpp"
#include "run/RunClock.hpp"
#include "run/StageDeadline.hpp"

namespace {

constexpr int32_t kAmpleTimeLimit = 100000;

// x1 occurs only in hard clauses and is eliminated; the simplified instance
// keeps x2 and x3 (labels of their soft units) with the hard resolvent
// x2 ∨ x3.
constexpr const char* kEliminable = "p wcnf 3 4 10\n10 1 2 0\n10 -1 3 0\n1 -2 0\n1 -3 0\n";

// The soft clause x2 ∨ x3 becomes the hard clause x2 ∨ x3 ∨ b with the
// soft unit ¬b; x1, x2 and x3 are all eliminated, only the label b stays.
constexpr const char* kLabelled = "p wcnf 3 3 10\n10 1 2 0\n10 -1 3 0\n4 2 3 0\n";

// The messages of the stamped log lines ("c ", an optional "WARNING " or
// "ERROR ", "HH:MM:SS "); the solver's own comment lines carry no stamp and
// are left out.
std::vector<std::string> messagesOf(const std::string& out) {
    std::vector<std::string> messages;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("c ", 0) != 0) continue;
        size_t at = 2;
        for (const char* kind : {"WARNING ", "ERROR "})
            if (line.compare(at, std::strlen(kind), kind) == 0) at += std::strlen(kind);
        const bool stamped = line.size() >= at + 9 && line[at + 2] == ':' && line[at + 5] == ':' && line[at + 8] == ' ';
        if (stamped) messages.push_back(line.substr(at + 9));
    }
    return messages;
}

class Restoration : public testing::Test {
protected:
    void SetUp() override {
        eliminatedVariables.clear();
        propagatedValues.clear();
        globalTimeLimit = kAmpleTimeLimit;
        Solvers::elim.value = true;
        Solvers::preproc.value = false;
        Solvers::verbose.value = false;
        Solvers::initsol.clear();
    }
    void TearDown() override {
        globalTimeLimit = kAmpleTimeLimit;
        disarmStageDeadline();
    }

    // Reads and simplifies `text` as the default pipeline does.
    void start(const std::string& text) {
        const std::string path = testing::TempDir() + "restoration_" + std::to_string(getpid()) + ".wcnf";
        std::ofstream(path) << text;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(readWcnfFile(path, working, kAmpleTimeLimit));
        stage = computeStartAssignment(working, originalAssignment, original);
        testing::internal::GetCapturedStdout();
        std::remove(path.c_str());
        ASSERT_NE(stage.simpSolver, nullptr);
        ASSERT_FALSE(eliminatedVariables.empty());
    }

    // Restores with `result` (per internal variable of the simplified
    // instance, by its original index) and maps it into the original
    // numbering as the pipeline does; returns the log messages.
    std::vector<std::string> restore(const std::vector<std::pair<int, bool>>& values) {
        result.assign(static_cast<size_t>(working.nVars), false);
        for (const auto& [original, value] : values) {
            const int32_t internal = working.originalToInternal[static_cast<size_t>(original - 1)];
            EXPECT_GE(internal, 0);
            result.set(static_cast<size_t>(internal), value);
        }
        testing::internal::CaptureStdout();
        restoreEliminated(working, original, stage.simpSolver, result, originalAssignment);
        const std::string out = testing::internal::GetCapturedStdout();
        mapResultToOriginal(working, result, originalAssignment);
        return messagesOf(out);
    }

    uint64_t unsatisfiedHardClauses() {
        testing::internal::CaptureStdout();
        const uint64_t count =
            checkHardClauses(original, originalAssignment, AssignmentNumbering::Original, LogKind::Info);
        testing::internal::GetCapturedStdout();
        return count;
    }

    MaxSatInstance working;
    MaxSatInstance original;
    BitVector originalAssignment;
    StartAssignment stage;
    BitVector result;
};

// At the stage deadline the first solve stops at once; a result that
// satisfies the simplified clauses is then extended through the
// elimination record, without a search, to the same values.
TEST_F(Restoration, ThePreprocessingSolverExtendsTheResultToTheEliminatedVariable) {
    // x3 false forces x1 false (¬x1 ∨ x3); x2 false forces x1 true (x1 ∨ x2).
    for (const bool atDeadline : {false, true}) {
        for (const bool x2 : {true, false}) {
            SCOPED_TRACE(std::string(x2 ? "x2 true, x3 false" : "x2 false, x3 true") +
                         (atDeadline ? ", at the deadline" : ""));
            SetUp();
            working = MaxSatInstance();
            original = MaxSatInstance();
            originalAssignment.clear();
            start(kEliminable);
            if (atDeadline) armStageDeadline(0);
            const std::vector<std::string> messages = restore({{2, x2}, {3, !x2}});
            disarmStageDeadline();
            std::vector<std::string> expected{"find eliminated vars solution, fixed=2"};
            if (atDeadline)
                expected.push_back(
                    "restoration reached its deadline: the eliminated variables take the values that extend the "
                    "result");
            EXPECT_EQ(messages, expected);
            EXPECT_EQ(originalAssignment[0], !x2);
            EXPECT_EQ(originalAssignment[1], x2);
            EXPECT_EQ(unsatisfiedHardClauses(), 0u);
            EXPECT_EQ(globalTimeLimit, kAmpleTimeLimit);
        }
    }
}

// With the default time limit (the largest 32-bit value) the two extra
// seconds of the fallback solve saturate instead of wrapping to a negative
// limit that would stop that solve at once.
TEST_F(Restoration, TheExtraSecondsSaturateAtTheDefaultTimeLimit) {
    start(kEliminable);
    globalTimeLimit = INT32_MAX;
    const std::vector<std::string> messages = restore({{2, false}, {3, false}});
    EXPECT_EQ(globalTimeLimit, INT32_MAX);
    EXPECT_EQ(messages.back(), "Could restore via polarities in SatSolver");
    EXPECT_EQ(unsatisfiedHardClauses(), 0u);
}

TEST_F(Restoration, AResultAgainstTheSimplifiedClausesIsRestoredByTheExtraSolver) {
    start(kEliminable);
    // Both false breaks the resolvent x2 ∨ x3 that the solver holds.
    const std::vector<std::string> messages = restore({{2, false}, {3, false}});
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "find eliminated vars solution, fixed=2",
                            "Could not restore eliminated clauses! Restore via extra Satsolver with clauses: 2 nvars: 3",
                            "OldModel has nClauses: 4 nVars: 3", "Could restore via polarities in SatSolver"}));
    EXPECT_EQ(globalTimeLimit, kAmpleTimeLimit + 2);
    EXPECT_EQ(unsatisfiedHardClauses(), 0u);
    // The result follows the extra solver's model.
    for (int32_t i = 0; i < working.nVars; ++i)
        EXPECT_EQ(result[i], originalAssignment[working.internalToOriginal[i]]);
}

TEST_F(Restoration, AfterTheExtraSolverALabelThatIsNotNeededIsSetFalse) {
    start(kLabelled);
    const int32_t label = original.internalToOriginal[static_cast<size_t>(original.nVars - 1)];
    ASSERT_EQ(working.originalToInternal[static_cast<size_t>(label)], 0);
    // A unit that a repair can leave in the solver for good (¬b) makes the
    // result b = true impossible for the preprocessing solver.
    Glucose::SolverVector<Glucose::Literal> unit;
    unit.push(Glucose::makeLiteral(original.originalToInternal[static_cast<size_t>(label)], true));
    ASSERT_TRUE(stage.simpSolver->insertClause(unit));

    const std::vector<std::string> messages = restore({{label + 1, true}});
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[3], "Could restore via polarities in SatSolver");
    // The extra solver keeps b true (its phase), but x2 ∨ x3 holds without
    // it, so the label repair sets it false in both assignments.
    EXPECT_TRUE(originalAssignment[1] || originalAssignment[2]);
    EXPECT_FALSE(originalAssignment[static_cast<size_t>(label)]);
    EXPECT_FALSE(result[0]);
    EXPECT_EQ(unsatisfiedHardClauses(), 0u);
}

TEST_F(Restoration, WhenTheExtraSolverFailsTheStartAssignmentIsTakenBack) {
    start(kEliminable);
    const BitVector startOriginal = originalAssignment;
    // A time limit long past makes the extra solver stop at once.
    globalTimeLimit = -100;
    const std::vector<std::string> messages = restore({{2, false}, {3, false}});
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[3], "Could NOT restore via polarities, use init sol as fallback");
    EXPECT_EQ(messages[4], "Could not restore eliminated clauses, the solution might be wrong! Has been resetted to initsol");
    EXPECT_EQ(globalTimeLimit, -98);
    EXPECT_EQ(originalAssignment, startOriginal);
    EXPECT_EQ(unsatisfiedHardClauses(), 0u);
}

// A result that breaks a simplified clause cannot be extended; the extra
// solver stops at the deadline too, and the start assignment comes back.
TEST_F(Restoration, AtTheDeadlineABrokenResultFallsBackToTheStart) {
    start(kEliminable);
    const BitVector startOriginal = originalAssignment;
    armStageDeadline(0);
    const std::vector<std::string> messages = restore({{2, false}, {3, false}});
    disarmStageDeadline();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[3], "Could NOT restore via polarities, use init sol as fallback");
    EXPECT_EQ(originalAssignment, startOriginal);
    EXPECT_EQ(unsatisfiedHardClauses(), 0u);
}

// A start whose deadline has passed before the solver is loaded stops there:
// no model, no solver for the repairs, nothing simplified.
TEST_F(Restoration, AStartPastItsDeadlineLeavesNoSolverAndNoSimplification) {
    const std::string path = testing::TempDir() + "deadline_" + std::to_string(getpid()) + ".wcnf";
    std::ofstream(path) << kEliminable;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(readWcnfFile(path, working, kAmpleTimeLimit));
    armStageDeadline(0);
    stage = computeStartAssignment(working, originalAssignment, original);
    disarmStageDeadline();
    const std::vector<std::string> messages = messagesOf(testing::internal::GetCapturedStdout());
    std::remove(path.c_str());
    EXPECT_TRUE(stage.stoppedAtDeadline);
    EXPECT_EQ(stage.solver, nullptr);
    EXPECT_EQ(messages.back(), "glucose did not find start solution");
    EXPECT_TRUE(eliminatedVariables.empty());
    EXPECT_TRUE(original.originalToInternal.empty());
    EXPECT_EQ(stage.assignment.size(), static_cast<size_t>(working.nVars));
}

TEST_F(Restoration, NothingHappensWithoutEliminatedVariablesOrWithoutElim) {
    start(kEliminable);
    const BitVector before = originalAssignment;
    for (const bool elimOn : {false, true}) {
        Solvers::elim.value = elimOn;
        if (elimOn) eliminatedVariables.clear();
        EXPECT_TRUE(restore({{2, false}, {3, false}}).empty());
    }
    EXPECT_EQ(globalTimeLimit, kAmpleTimeLimit);
}

}  // namespace
