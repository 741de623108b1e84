// The SAT-based start assignment: the choice of solver, the rebuild of the
// working instance after simplification, unsatisfiable hard clauses, the
// starting-assignment file and the verbose diagnostics.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "InstanceTestSupport.hpp"
#include "instance/Evaluation.hpp"
#include "instance/InstanceDump.hpp"
#include "instance/StartAssignment.hpp"
#include "instance/WcnfReader.hpp"
#include "options/OptionTable.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"

namespace {

using instance_test::kAmpleTimeLimit;

// x1 occurs only in hard clauses and is eliminated (one resolvent, x2 ∨ x3,
// for two clauses); the soft units on x2 and x3 make them labels, which are
// frozen.
constexpr const char* kEliminable = "p wcnf 3 4 10\n10 1 2 0\n10 -1 3 0\n1 -2 0\n1 -3 0\n";

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

class SatBasedStart : public testing::Test {
protected:
    void SetUp() override {
        eliminatedVariables.clear();
        propagatedValues.clear();
        globalTimeLimit = kAmpleTimeLimit;
        Solvers::elim.value = true;
        Solvers::initsol.clear();
        instance_test::resetReadSettings(false);
    }
    void TearDown() override {
        Solvers::initsol.clear();
        Solvers::elim.value = true;
        Solvers::verbose.value = false;
        globalTimeLimit = kAmpleTimeLimit;
    }

    // Reads `text` as the pipeline does before this stage (no propagation).
    void read(const std::string& text) {
        static int counter = 0;
        const std::string path = instance_test::writeScratchFile("start" + std::to_string(++counter) + ".wcnf", text);
        ASSERT_TRUE(readWcnfFile(path, working, kAmpleTimeLimit));
    }
    StartAssignment compute() {
        StartAssignment start = computeStartAssignment(working, startOriginal, original);
        EXPECT_EQ(activeSatSolver, nullptr);
        return start;
    }

    MaxSatInstance working;
    MaxSatInstance original;
    BitVector startOriginal;
};

TEST_F(SatBasedStart, AVariableOnlyInHardClausesIsEliminatedAndTheInstanceRebuilt) {
    read(kEliminable);
    testing::internal::CaptureStdout();
    const StartAssignment start = compute();
    const std::string out = testing::internal::GetCapturedStdout();

    ASSERT_NE(start.simpSolver, nullptr);
    EXPECT_EQ(start.simpSolver, start.solver.get());
    EXPECT_FALSE(start.simpSolver->preprocessingActive);
    EXPECT_EQ(eliminatedVariables, (std::unordered_set<uint32_t>{0}));
    EXPECT_NE(out.find("glucose found start solution"), std::string::npos);
    EXPECT_NE(out.find("eliminated: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("remaining variables: 2"), std::string::npos) << out;
    EXPECT_NE(out.find("remaining clauses: 3"), std::string::npos) << out;

    // The instance before simplification is kept whole.
    EXPECT_EQ(original.nVars, 3);
    EXPECT_EQ(original.nClauses, 4);
    // The rebuilt one: the resolvent as its hard clause, then the soft units,
    // without x1 and still in the numbering of the file.
    EXPECT_EQ(working.nVars, 2);
    ASSERT_EQ(working.nClauses, 3);
    EXPECT_EQ(working.originalToInternal, (std::vector<int32_t>{-1, 0, 1}));
    EXPECT_EQ(working.clauses[0].weight, 10u);
    EXPECT_EQ(formatClause(working, working.clauses[0], {}, AssignmentNumbering::Internal), "2 3 w=10");
    EXPECT_EQ(working.numAddedLabels, original.numAddedLabels);

    // The model, in both numberings, satisfies the hard clauses.
    ASSERT_EQ(startOriginal.size(), 3u);
    ASSERT_EQ(start.assignment.size(), 2u);
    for (int32_t i = 0; i < working.nVars; ++i)
        EXPECT_EQ(start.assignment[i], startOriginal[working.internalToOriginal[i]]);
    testing::internal::CaptureStdout();
    EXPECT_EQ(checkHardClauses(original, startOriginal, AssignmentNumbering::Original, LogKind::Info), 0u);
    EXPECT_EQ(checkHardClauses(working, start.assignment, AssignmentNumbering::Internal, LogKind::Info), 0u);
    testing::internal::GetCapturedStdout();
}

TEST_F(SatBasedStart, AHardUnitIsFixedAndLeavesTheSoftClauses) {
    // Hard unit x4; the soft clause ¬x4 ∨ x5 becomes the hard clause
    // ¬x4 ∨ x5 ∨ b with the soft unit ¬b, and loses ¬x4 at level 0.
    read("p wcnf 5 3 10\n10 4 0\n10 -4 2 5 0\n3 -4 5 0\n2 -2 0\n");
    testing::internal::CaptureStdout();
    compute();
    const std::string out = testing::internal::GetCapturedStdout();

    const uint32_t x4 = static_cast<uint32_t>(original.originalToInternal[3]);
    ASSERT_EQ(propagatedValues.count(x4), 1u);
    EXPECT_TRUE(propagatedValues.at(x4));
    EXPECT_NE(out.find(formatText("propagated: %zu", propagatedValues.size())), std::string::npos) << out;
    EXPECT_EQ(working.originalToInternal[3], -1);
    EXPECT_TRUE(startOriginal[3]);
    // The rebuilt instance still records the value by file variable.
    ASSERT_GT(working.originalFixedValues.size(), 3u);
    EXPECT_EQ(working.originalFixedValues[3], 1);
    for (const ClauseView clause : working.clauses)
        for (const ModelLiteral literal : clause.literals)
            EXPECT_NE(working.internalToOriginal[literalVariable(literal)], 3);
}

TEST_F(SatBasedStart, UnsatisfiableHardClausesGiveTheAllFalseStartAndNoRebuild) {
    read("p wcnf 2 4 10\n10 1 2 0\n10 -1 0\n10 -2 0\n1 1 0\n");
    const MaxSatInstance before = working;
    testing::internal::CaptureStdout();
    const StartAssignment start = compute();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("glucose did not find start solution"), std::string::npos) << out;
    EXPECT_EQ(start.assignment, BitVector(static_cast<size_t>(before.nVars), false));
    EXPECT_TRUE(original.originalToInternal.empty());
    EXPECT_TRUE(startOriginal.empty());
    EXPECT_TRUE(eliminatedVariables.empty());
    EXPECT_EQ(working.nClauses, before.nClauses);
    EXPECT_EQ(working.nVars, before.nVars);
}

TEST_F(SatBasedStart, WithoutElimNothingIsRebuilt) {
    Solvers::elim.value = false;
    read(kEliminable);
    testing::internal::CaptureStdout();
    const StartAssignment start = compute();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("eliminated: "), std::string::npos) << out;
    EXPECT_TRUE(eliminatedVariables.empty());
    EXPECT_TRUE(propagatedValues.empty());
    EXPECT_TRUE(startOriginal.empty());
    EXPECT_TRUE(original.originalToInternal.empty());
    EXPECT_EQ(working.nVars, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(checkHardClauses(working, start.assignment, AssignmentNumbering::Internal, LogKind::Info), 0u);
    testing::internal::GetCapturedStdout();
}

// The stage holds no occurrence lists while it runs. An instance that stays
// gets its lists back as read (label lists unit first), the rebuilt one has
// its own, and the instance before simplification keeps none.
TEST_F(SatBasedStart, TheOccurrenceListsComeBackWhereTheInstanceIsUsedAgain) {
    // The soft clause x2 ∨ x3 gets a label b; x1 is eliminated.
    const char* const labelled = "p wcnf 3 3 10\n10 1 2 0\n10 -1 3 0\n4 2 3 0\n";
    const struct {
        const char* name;
        const char* content;
        bool elim;
        bool rebuilt;
    } cases[] = {
        {"without elim", labelled, false, false},
        {"unsatisfiable", "p wcnf 2 5 10\n10 1 2 0\n10 -1 0\n10 -2 0\n1 1 0\n3 1 2 0\n", true, false},
        {"rebuilt", labelled, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Solvers::elim.value = c.elim;
        working = {};
        original = {};
        read(c.content);
        ASSERT_GT(working.numAddedLabels, 0);
        const std::string asRead = dumpInstance(working);
        testing::internal::CaptureStdout();
        compute();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(original.originalToInternal.empty(), !c.rebuilt);
        if (!c.rebuilt) {
            EXPECT_EQ(dumpInstance(working), asRead);
            continue;
        }
        EXPECT_TRUE(original.occurrences.empty());
        EXPECT_FALSE(working.occurrences.empty());
        const OccurrenceTable computed = occurrenceListsOf(working);
        EXPECT_EQ(std::vector<OccurrenceEntry>(computed.entries().begin(), computed.entries().end()),
                  std::vector<OccurrenceEntry>(working.occurrences.entries().begin(), working.occurrences.entries().end()));
    }
}

// A large instance has its clauses and variable maps packed while the
// solver loads and solves; whichever solver runs and whether the instance
// is rebuilt, the instance that holds the clauses as read has them back
// exactly (the dump holds both maps), and the start satisfies them.
TEST_F(SatBasedStart, ALargeInstanceGetsItsClausesBackExactly) {
    // Per i: a_i only in hard clauses (eliminated), b_i frozen by its soft
    // unit: hard ¬b_i ∨ a_i and ¬a_i ∨ b_{i+1}, soft b_i; 5 literals each.
    const int32_t n = static_cast<int32_t>(kPackedStartLiteralThreshold / 5) + 1;
    std::string text = "p wcnf " + std::to_string(2 * n + 2) + " " + std::to_string(3 * n) + " 100\n";
    for (int32_t i = 0; i < n; ++i) {
        const std::string a = std::to_string(2 * i + 1);
        const std::string b = std::to_string(2 * i + 2);
        text += "100 -" + b + " " + a + " 0\n100 -" + a + " " + std::to_string(2 * i + 4) + " 0\n" +
                std::to_string(1 + i % 5) + " " + b + " 0\n";
    }
    const struct {
        const char* name;
        bool elim;
        int64_t elapsedMilliseconds;  // at or past a sixth of the limit: the plain solver
        bool rebuilt;
    } cases[] = {
        {"simplified and rebuilt", true, 0, true},
        {"simplified without elim", false, 0, false},
        {"plain solver", true, kAmpleTimeLimit * 1000 / 6 + 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Solvers::elim.value = c.elim;
        working = {};
        original = {};
        startOriginal.clear();
        read(text);
        ASSERT_GE(working.clauses.literalTotal(), kPackedStartLiteralThreshold);
        const std::string asRead = dumpInstance(working);
        instance_test::setElapsedMilliseconds(c.elapsedMilliseconds);
        testing::internal::CaptureStdout();
        const StartAssignment start = compute();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("glucose found start solution"), std::string::npos) << out;
        EXPECT_EQ(start.simpSolver != nullptr, c.elapsedMilliseconds == 0);
        EXPECT_EQ(!original.originalToInternal.empty(), c.rebuilt);
        const MaxSatInstance& asReadNow = c.rebuilt ? original : working;
        ASSERT_FALSE(asReadNow.clauses.isPacked());
        ASSERT_FALSE(working.clauses.isPacked());
        if (c.rebuilt) {
            // The instance before simplification keeps no occurrence lists.
            original.occurrences = occurrenceListsOf(original);
            EXPECT_EQ(working.nClauses, n);  // the soft units; the solver's clauses went
        }
        EXPECT_EQ(dumpInstance(asReadNow), asRead);
        testing::internal::CaptureStdout();
        if (c.rebuilt) {
            EXPECT_EQ(checkHardClauses(original, startOriginal, AssignmentNumbering::Original, LogKind::Info), 0u);
        }
        EXPECT_EQ(checkHardClauses(working, start.assignment, AssignmentNumbering::Internal, LogKind::Info), 0u);
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(SatBasedStart, ThePreprocessingSolverNeedsTheFirstSixthOfTheTimeLimit) {
    struct Case {
        int32_t limit;
        int64_t elapsedMilliseconds;
        bool simplifies;
    };
    for (const Case& c : std::vector<Case>{{5, 0, false}, {6, 0, true}, {6, 1000, false}, {12, 1500, true}}) {
        SCOPED_TRACE(testing::Message() << c.limit << " s limit, " << c.elapsedMilliseconds << " ms elapsed");
        SetUp();
        read(kEliminable);
        globalTimeLimit = c.limit;
        instance_test::setElapsedMilliseconds(c.elapsedMilliseconds);
        testing::internal::CaptureStdout();
        const StartAssignment start = compute();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(start.simpSolver != nullptr, c.simplifies);
        EXPECT_EQ(eliminatedVariables.empty(), !c.simplifies);
        EXPECT_EQ(working.nVars, c.simplifies ? 2 : 3);
        working = MaxSatInstance();
        original = MaxSatInstance();
        startOriginal.clear();
    }
}

TEST_F(SatBasedStart, TheAssignmentFileBecomesAssumptions) {
    struct Case {
        const char* name;
        const char* file;
        bool found;
        const char* bits;  // start values of x1, x2 when found
    };
    // Hard x1 ∨ x2 and x3 (a unit, so the stage fixes x3 and rebuilds); the
    // soft units make x1 and x2 labels, which keeps them from elimination.
    for (const Case& c : std::vector<Case>{{"agrees", "v -1\n", true, "01"},
                                           {"agrees_other_way", "v 1 -2\n", true, "10"},
                                           {"contradicts", "v -1 -2\n", false, ""},
                                           {"contradicts_unit", "v -3\n", false, ""}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        Solvers::initsol.assign(instance_test::writeScratchFile(std::string(c.name) + ".sol", c.file));
        read("p wcnf 3 4 10\n10 1 2 0\n10 3 0\n1 -1 0\n1 -2 0\n");
        testing::internal::CaptureStdout();
        const StartAssignment start = compute();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.found ? "glucose found start solution" : "glucose did not find start solution"),
                  std::string::npos)
            << out;
        if (c.found) {
            std::string bits;
            for (int o = 0; o < 2; ++o) bits += startOriginal[o] ? '1' : '0';
            EXPECT_EQ(bits, c.bits);
        }
        working = MaxSatInstance();
        original = MaxSatInstance();
        startOriginal.clear();
    }
}

TEST_F(SatBasedStart, AnAssignmentFileThatCannotBeOpenedIsReportedAndSkipped) {
    const std::string missing = instance_test::scratchPath("missing.sol");
    Solvers::initsol.assign(missing);
    read(kEliminable);
    testing::internal::CaptureStdout();
    compute();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("c WARNING "), std::string::npos) << out;
    EXPECT_NE(out.find(missing), std::string::npos) << out;
    EXPECT_NE(out.find("glucose found start solution"), std::string::npos) << out;
}

TEST_F(SatBasedStart, UnderVerboseTheStageChecksItsModelAndWritesBothCnfFiles) {
    read(kEliminable);
    const std::string directory = instance_test::scratchPath("verbose-start");
    std::filesystem::create_directory(directory);
    const auto outcome = instance_test::runInChild([&] {
        if (chdir(directory.c_str()) != 0) _exit(98);
        Solvers::verbose.value = true;
        compute();
    });
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    std::vector<std::string> messages;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("c 0", 0) == 0) messages.push_back(line.substr(line.find(' ', 2) + 1));
    const std::vector<std::string> expected = {
        "use simp solver", "3", "2", "write tmp file start", "write tmp file done",
        "glucose found start solution", "eliminated: 1", "propagated: 0", "check solution", "num_unsat = 0",
        "initsol_size = 3"};
    ASSERT_GE(messages.size(), expected.size()) << outcome.out;
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + expected.size()), expected);
    EXPECT_EQ(readFile(directory + "/tmp.cnf"), "p cnf 3 2\n1 2 0\n-1 3 0\n");
    // After elimination only the resolvent x2 ∨ x3 is left.
    EXPECT_EQ(readFile(directory + "/tmp_simpl.cnf"), "p cnf 2 1\n1 2 0\n");
}

// A random 3-SAT instance near the threshold as hard clauses, with a soft
// unit per variable (frozen, so elimination leaves the search to the solve):
// the solve needs conflicts.
std::string randomThreeSat(uint32_t seed) {
    std::mt19937 random(seed);
    const int variables = 70;
    const int clauses = 290;
    std::ostringstream text;
    text << "p wcnf " << variables << " " << clauses + variables << " 1000\n";
    for (int c = 0; c < clauses; ++c) {
        text << "1000";
        for (int k = 0; k < 3; ++k) {
            const int v = static_cast<int>(random() % variables) + 1;
            text << " " << (random() % 2 == 0 ? v : -v);
        }
        text << " 0\n";
    }
    for (int v = 1; v <= variables; ++v) text << "1 " << v << " 0\n";
    return text.str();
}

// The conflict budget ends the solve without a model exactly when the solve
// needs as many conflicts as it allows or more (the budget is checked at each
// conflict); a budget above them changes nothing.
TEST_F(SatBasedStart, TheConflictBudgetEndsTheSolveWithoutAModel) {
    const std::string text = randomThreeSat(3);
    read(text);
    testing::internal::CaptureStdout();
    StartAssignment unbounded = compute();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(unbounded.solver, nullptr);
    ASSERT_FALSE(unbounded.stoppedAtBudget);
    const uint64_t needed = unbounded.solver->conflictCount;
    ASSERT_GE(needed, 2u) << "the fixture must need conflicts";
    const BitVector model = unbounded.assignment;

    struct Case {
        const char* name;
        uint64_t budget;
        bool stopped;
    };
    for (const Case& c : {Case{"one conflict", 1, true}, Case{"as many as needed", needed, true},
                          Case{"one more", needed + 1, false}, Case{"ample", needed * 10, false}}) {
        SCOPED_TRACE(c.name);
        eliminatedVariables.clear();
        propagatedValues.clear();
        working = MaxSatInstance();
        original = MaxSatInstance();
        read(text);
        testing::internal::CaptureStdout();
        const StartAssignment start = computeStartAssignment(working, startOriginal, original, c.budget);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(start.stoppedAtBudget, c.stopped) << out;
        EXPECT_FALSE(start.stoppedAtDeadline);
        ASSERT_NE(start.solver, nullptr);
        EXPECT_EQ(start.solver->conflictLimit, 0u) << "later solves set budgets of their own";
        if (c.stopped) {
            EXPECT_NE(out.find("glucose did not find start solution"), std::string::npos) << out;
            EXPECT_EQ(start.assignment, BitVector(start.assignment.size(), false));
        } else {
            EXPECT_EQ(start.assignment, model) << "the same solve as without a budget";
        }
    }
}

}  // namespace
