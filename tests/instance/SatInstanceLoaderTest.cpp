// Loading instances into the CDCL solver and the diagnostic CNF files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "InstanceTestSupport.hpp"
#include "instance/CnfFiles.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "options/OptionTable.hpp"
#include "sat/SimpSolver.hpp"

namespace {

using instance_test::clauseOf;
using instance_test::runInChild;

struct Spec {
    std::vector<int> literals;
    uint64_t weight;
};

// Variables numbered by first occurrence, as the reader does.
MaxSatInstance instanceOf(int32_t declaredVars, uint64_t top, const std::vector<Spec>& specs) {
    MaxSatInstance instance;
    instance.setNumVars(declaredVars);
    instance.nClauses = static_cast<int32_t>(specs.size());
    instance.topWeight = top;
    instance.initLiterals();
    for (const Spec& spec : specs) {
        WeightedClause clause;
        clause.weight = spec.weight;
        for (const int x : spec.literals)
            clause.literals.push_back(makeModelLiteral(static_cast<uint32_t>(std::abs(x) - 1), x > 0));
        instance.addClause(clause);
    }
    instance.setNumVars(instance.numInternalVars);
    return instance;
}

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// A fresh directory to run a child in, so that the files it writes into
// its working directory can be read back.
std::string freshDirectory(const std::string& name) {
    const std::string path = instance_test::scratchPath(name);
    std::filesystem::create_directory(path);
    return path;
}

class SatInstanceLoaderTest : public testing::Test {
protected:
    void SetUp() override { Solvers::verbose.value = false; }
    void TearDown() override { Solvers::verbose.value = false; }
};

TEST_F(SatInstanceLoaderTest, LoadsTheHardClausesWithOneSolverVariablePerInternalVariable) {
    // Original variable 5 comes first, so it is internal variable 0. The
    // clause of weight above topWeight counts as hard; the soft ones stay out.
    const MaxSatInstance instance =
        instanceOf(6, 10, {{{5, -1}, 10}, {{2, 1}, 3}, {{-2, 3}, 12}, {{-5}, 1}, {{1, 3}, 10}});
    SatInstanceLoader loader("", instance);
    const std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, false);
    EXPECT_EQ(solver->numberOfVariables(), 4);
    EXPECT_EQ(solver->numberOfProblemClauses(), 3);
    EXPECT_EQ(solver->incrementalMode, 0);
    // The clause (5 ∨ ¬1) is (internal 0 ∨ ¬internal 1): solver literals 0 and 3.
    const Glucose::Clause& first = solver->clauseArena[solver->clauseList[0]];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0] + first[1], 0 + 3);
    EXPECT_EQ(solver->solveWithAssumptions(true, false), Glucose::truthTrue);

    SatInstanceLoader incremental("", instance);
    EXPECT_EQ(createPlainSolver(incremental, true)->incrementalMode, 1);
}

TEST_F(SatInstanceLoaderTest, FreezesEverySoftClauseVariableOfThePreprocessingSolver) {
    const MaxSatInstance instance = instanceOf(4, 10, {{{1, 2}, 10}, {{-2, 3}, 4}, {{3}, 2}, {{2, 4}, 10}});
    SatInstanceLoader loader("", instance);
    Glucose::SimpSolver solver;
    loader.solver = &solver;
    loader.freezeSoftVariables = true;
    prepareSolver(loader, true);
    // Internal order 1, 2, 3, 4: variables 2 and 3 are in soft clauses.
    const std::vector<uint8_t> frozen(solver.frozenFlags.begin(), solver.frozenFlags.end());
    EXPECT_EQ(frozen, (std::vector<uint8_t>{0, 1, 1, 0}));
    EXPECT_EQ(solver.numberOfProblemClauses(), 2);
}

TEST_F(SatInstanceLoaderTest, TheAssignmentFileGivesPhasesAndAssumptionsForUsedVariablesOnly) {
    // Declared 5 variables, variable 4 unused; the file also names 9.
    const MaxSatInstance instance = instanceOf(5, 10, {{{3, 1}, 10}, {{2, 5}, 10}});
    const std::string file = instance_test::writeScratchFile("phases.sol", "v 1 -2 -3 4 5 -9\n");
    Glucose::SolverVector<Glucose::Literal> assumptions;
    SatInstanceLoader loader(file, instance);
    loader.assumptions = &assumptions;
    const std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
    // Internal order: 3, 1, 2, 5.
    const std::vector<uint8_t> phases(solver->phasePreference.begin(), solver->phasePreference.end());
    EXPECT_EQ(phases, (std::vector<uint8_t>{1, 0, 1, 0}));
    const std::vector<Glucose::Literal> expected = {Glucose::makeLiteral(1, false), Glucose::makeLiteral(2, true),
                                                    Glucose::makeLiteral(0, true), Glucose::makeLiteral(3, false)};
    EXPECT_EQ(std::vector<Glucose::Literal>(assumptions.begin(), assumptions.end()), expected);
}

TEST_F(SatInstanceLoaderTest, UnderVerboseTheLoadedClausesAreWrittenToTmpCnf) {
    // A soft clause numbers the variables 0..2 first; then the hard clauses
    // (x0 ∨ ¬x2) and (x1), the second one with a weight above topWeight.
    const MaxSatInstance instance = instanceOf(3, 5, {{{1, 2, 3}, 2}, {{1, -3}, 5}, {{2}, 7}});
    const std::string directory = freshDirectory("tmp-cnf");
    const auto outcome = runInChild([&] {
        if (chdir(directory.c_str()) != 0) _exit(98);
        Solvers::verbose.value = true;
        SatInstanceLoader loader("", instance);
        createPlainSolver(loader, false);
    });
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(readFile(directory + "/tmp.cnf"), "p cnf 3 2\n1 -3 0\n2 0\n");
    // Variable count, problem-clause count (the unit is a level-0 fact, not
    // a stored clause), then the file's two lines.
    std::vector<std::string> messages;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) messages.push_back(line.substr(line.find(' ', 2) + 1));
    EXPECT_EQ(messages, (std::vector<std::string>{"3", "1", "write tmp file start", "write tmp file done"}));
}

// What loading leaves in a solver: the arena word by word (clauses, order,
// reservation), the level-0 trail and, for the preprocessing solver, the
// frozen variables.
struct LoadedSolver {
    uint32_t arenaCapacity = 0;
    std::vector<uint32_t> arenaWords;
    std::vector<Glucose::Literal> trail;
    std::vector<uint8_t> frozen;
    bool operator==(const LoadedSolver&) const = default;
};

LoadedSolver loadedInto(const MaxSatInstance& instance, const PackedClauses* packed, bool preprocessing) {
    SatInstanceLoader loader("", instance);
    loader.packedClauses = packed;
    std::unique_ptr<Glucose::Solver> solver;
    if (preprocessing) {
        auto simp = std::make_unique<Glucose::SimpSolver>();
        loader.solver = simp.get();
        loader.freezeSoftVariables = true;
        prepareSolver(loader, true);
        solver = std::move(simp);
    } else {
        solver = createPlainSolver(loader, true);
    }
    LoadedSolver loaded;
    const Glucose::ClauseArena& arena = solver->clauseArena;
    loaded.arenaCapacity = arena.capacity;
    loaded.arenaWords.assign(arena.memory, arena.memory + arena.size);
    loaded.trail.assign(solver->assignmentTrail.begin(), solver->assignmentTrail.end());
    if (preprocessing) {
        const auto& frozen = static_cast<const Glucose::SimpSolver&>(*solver).frozenFlags;
        loaded.frozen.assign(frozen.begin(), frozen.end());
    }
    return loaded;
}

// Every other clause hard (weight 10 or above) with 2 to 6 positive
// literals, so that all of them reach the arena; the others soft, of 1 to 3
// literals, so that an arena sized for every clause would show. Repeated
// literals included.
MaxSatInstance randomInstance(size_t clauses) {
    constexpr uint32_t kVariables = 2000;
    std::mt19937 random(5);
    MaxSatInstance instance;
    instance.topWeight = 10;
    instance.nVars = instance.numInternalVars = kVariables;
    for (size_t k = 0; k < clauses; ++k) {
        const bool hard = k % 2 == 0;
        std::vector<ModelLiteral> literals;
        for (uint32_t i = 0, length = hard ? 2 + random() % 5 : 1 + random() % 3; i < length; ++i)
            literals.push_back(makeModelLiteral(static_cast<uint32_t>(random() % kVariables), hard || random() % 2 == 0));
        instance.clauses.push_back(literals, hard ? 10 + random() % 2 : 1 + random() % 9);
    }
    return instance;
}

TEST_F(SatInstanceLoaderTest, PackedClausesLoadExactlyAsTheList) {
    // Enough hard clauses that the arena is sized for them (the solver
    // starts with room for 2^20 words).
    MaxSatInstance instance = randomInstance(280000);
    const ClauseList before = instance.clauses;
    for (const bool preprocessing : {false, true}) {
        SCOPED_TRACE(preprocessing ? "preprocessing solver" : "plain solver");
        const LoadedSolver fromList = loadedInto(instance, nullptr, preprocessing);
        EXPECT_GT(fromList.arenaCapacity, 1u << 20);
        PackedClauseScope scope(instance.clauses, true);
        EXPECT_TRUE(fromList == loadedInto(instance, scope.packed(), preprocessing));
        EXPECT_TRUE(instance.clauses.isPacked());
    }
    ASSERT_FALSE(instance.clauses.isPacked());
    ASSERT_EQ(instance.clauses.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        ASSERT_TRUE(std::ranges::equal(instance.clauses[k].literals, before[k].literals)) << k;
        ASSERT_EQ(instance.clauses[k].weight, before[k].weight) << k;
    }
}

TEST_F(SatInstanceLoaderTest, UnderVerboseTmpCnfIsWrittenFromPackedClausesAlike) {
    MaxSatInstance instance = randomInstance(3000);
    std::string files[2];
    for (int packed = 0; packed < 2; ++packed) {
        const std::string directory = freshDirectory(packed ? "tmp-cnf-packed" : "tmp-cnf-list");
        const auto outcome = runInChild([&] {
            if (chdir(directory.c_str()) != 0) _exit(98);
            Solvers::verbose.value = true;
            PackedClauseScope scope(instance.clauses, packed == 1);
            SatInstanceLoader loader("", instance);
            loader.packedClauses = scope.packed();
            createPlainSolver(loader, false);
        });
        EXPECT_EQ(outcome.status, 0);
        files[packed] = readFile(directory + "/tmp.cnf");
    }
    EXPECT_GT(files[0].size(), 3000u / 8 * 4);
    EXPECT_EQ(files[0], files[1]);
}

TEST_F(SatInstanceLoaderTest, TmpCnfThatCannotBeOpenedEndsTheRun) {
    const MaxSatInstance instance = instanceOf(1, 5, {{{1}, 5}});
    const std::string directory = freshDirectory("tmp-cnf-blocked");
    std::filesystem::create_directory(directory + "/tmp.cnf");
    const auto outcome = runInChild([&] {
        if (chdir(directory.c_str()) != 0) _exit(98);
        Solvers::verbose.value = true;
        SatInstanceLoader loader("", instance);
        createPlainSolver(loader, false);
    });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("c ERROR "), std::string::npos);
    EXPECT_NE(outcome.out.find("could not open file tmp.cnf"), std::string::npos) << outcome.out;
}

TEST(CnfFiles, TheSimplifiedFileHoldsAssumptionsAndOpenClausesOverDenseVariables) {
    // Clauses x1 ∨ x2 ∨ x3, ¬x1 ∨ x4, x4, ¬x3, x2 ∨ x5 (x1 = variable 0).
    // At level 0 x4 is true and x3 false: the second clause is satisfied
    // and left out, x3 is dropped from the first. Dense numbers in order of
    // first sight: x1 -> 1, x2 -> 2, x5 -> 3.
    Glucose::Solver solver;
    for (int v = 0; v < 5; ++v) solver.createVariable(true, true);
    Glucose::SolverVector<Glucose::Literal> lits;
    for (const std::vector<int>& clause : std::vector<std::vector<int>>{{1, 2, 3}, {-1, 4}, {4}, {-3}, {2, 5}}) {
        lits.clear();
        for (const int x : clause) lits.push(Glucose::literalFromDimacs(x));
        ASSERT_TRUE(solver.insertClause(lits));
    }
    solver.assumptionLiterals.push(Glucose::literalFromDimacs(-5));
    solver.assumptionLiterals.push(Glucose::literalFromDimacs(1));
    const std::string path = instance_test::scratchPath("simpl.cnf");
    writeSimplifiedCnf(solver, path);
    EXPECT_EQ(readFile(path), "p cnf 3 4\n-3 0\n1 0\n1 2 0\n2 3 0\n");

    lits.clear();
    lits.push(Glucose::literalFromDimacs(3));
    EXPECT_FALSE(solver.insertClause(lits));
    writeSimplifiedCnf(solver, path);
    EXPECT_EQ(readFile(path), "p cnf 1 2\n1 0\n-1 0\n");

    const auto outcome = runInChild([&] { writeSimplifiedCnf(solver, instance_test::scratchPath("no/dir.cnf")); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "could not open file " + instance_test::scratchPath("no/dir.cnf") + "\n");
}

}  // namespace
