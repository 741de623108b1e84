// The repair of a stalled search through the CDCL solver, on small
// instances with a real Glucose::Solver: the chosen clauses, their removal
// after the solve, unit clauses as assumptions, the seeds, the empty
// selection, a clause the solver can no longer take, and the solver that a
// search without one loads for itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "localsearch/SrSolver.hpp"
#include "sat/Random.hpp"
#include "sat/Solver.hpp"

namespace {

using lstest::makeInstance;

constexpr uint64_t kTop = 100;

SearchParameters repairParameters() {
    SearchParameters parameters;
    parameters.geomParameter = 1.0;  // one draw per repair
    parameters.iterLimitGlucose = 500;
    parameters.verbose = true;
    parameters.seed = 3;
    return parameters;
}

BitVector bitsOf(const std::string& text) {
    BitVector bits(text.size());
    for (size_t i = 0; i < text.size(); ++i) bits.set(i, text[i] == '1');
    return bits;
}

std::string textOf(const BitVector& bits) {
    std::string text;
    for (size_t i = 0; i < bits.size(); ++i) text += bits[i] ? '1' : '0';
    return text;
}

// The messages of the log lines in `out`, without prefix and stamp.
std::vector<std::string> messagesOf(const std::string& out) {
    std::vector<std::string> messages;
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        const size_t stamp = line.find(':');
        messages.push_back(stamp == std::string::npos ? line : line.substr(stamp + 7));
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return messages;
}

// The seed state after `draws` draws of the solver's generator from `seed`.
double stateAfter(double seed, uint64_t draws) {
    for (uint64_t i = 0; i < draws; ++i) Glucose::drawRandom(seed);
    return seed;
}

// A search over `instance` whose repairs use a plain solver loaded, like
// the one of the SAT-based start, with the hard clauses of `satInstance`.
struct RepairSetup {
    RepairSetup(MaxSatInstance instanceIn, MaxSatInstance satInstanceIn, const std::string& start,
                bool withSolver = true)
        : instance(std::move(instanceIn)), satInstance(std::move(satInstanceIn)) {
        if (withSolver) {
            SatInstanceLoader loader("", satInstance);
            solver = createPlainSolver(loader, true);
        }
        search = std::make_unique<SrSolver>(instance, repairParameters(), solver.get(), &satInstance);
        testing::internal::CaptureStdout();
        search->beginSearch(bitsOf(start));
        testing::internal::GetCapturedStdout();
    }
    std::vector<std::string> repair() {
        testing::internal::CaptureStdout();
        search->repairThroughSat();
        return messagesOf(testing::internal::GetCapturedStdout());
    }

    MaxSatInstance instance;  // the search reads it for as long as it lives
    MaxSatInstance satInstance;
    std::unique_ptr<Glucose::Solver> solver;
    std::unique_ptr<SrSolver> search;
};

// Hard x1 ∨ x2 and soft ¬x1 ∨ x3, falsified by the start 100.
MaxSatInstance twoClauses() { return makeInstance(3, kTop, {{{1, 2}, kTop}, {{-1, 3}, 5}}); }

TEST(SatRepair, AChosenClauseIsSolvedForOnceWithTheNextSeedAndThenDiscarded) {
    RepairSetup setup(twoClauses(), twoClauses(), "100");
    Glucose::Solver& solver = *setup.solver;
    SrSolver& search = *setup.search;
    search.iterationsWithoutImprovement = 501;

    for (const double seed : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const uint64_t decisionsBefore = solver.decisionCount;
        EXPECT_EQ(setup.repair(), (std::vector<std::string>{"1", "added clauses: 1", "satsolver perturb solved=1"}));
        EXPECT_EQ(search.iterationsWithoutImprovement, 0);
        // The phases reproduce the current assignment: x1 stays true, and
        // the chosen clause makes x3 true.
        EXPECT_EQ(textOf(search.currentAssignment), "101");
        EXPECT_EQ(textOf(search.cdclRepair.satModel), "101");
        lstest::expectCountsExact(search);
        EXPECT_EQ(search.objective, kTop + 5);
        // Every draw of the solve came from this repair's seed.
        EXPECT_EQ(solver.seedState, stateAfter(seed, solver.decisionCount - decisionsBefore));
        EXPECT_EQ(search.cdclRepair.satSeed, seed + 1.0);
        EXPECT_EQ(solver.restartLimit, 0);
        EXPECT_FALSE(solver.silentRun);
        EXPECT_FALSE(solver.noTimeLimit);

        // Only the hard clause is left, and x1 ∧ ¬x3 is possible again.
        ASSERT_EQ(solver.clauseList.size(), 1);
        EXPECT_EQ(solver.clauseArena[solver.clauseList[0]].mark(), 0u);
        const Glucose::Literal againstTheClause[] = {Glucose::makeLiteral(0), Glucose::makeLiteral(2, true)};
        EXPECT_EQ(Glucose::solveWithAssumptionList(solver, againstTheClause), Glucose::truthTrue);

        search.flipVariable(2, true);  // falsify the soft clause again
    }
}

TEST(SatRepair, TheRepairClausesAreFoundAgainAfterACompactionAndAnEarlierDiscard) {
    // Two clauses stored by a repair, then, as may happen during its solve,
    // the first is dropped by the top-level simplification and the arena is
    // compacted, which moves every clause.
    RepairSetup setup(twoClauses(), twoClauses(), "100");
    Glucose::Solver& solver = *setup.solver;
    SrSolver& search = *setup.search;
    search.cdclRepair.repairClauseLiterals.clear();
    search.cdclRepair.repairClauseStarts.assign(1, 0);
    Glucose::SolverVector<Glucose::Literal> lits;
    for (const std::vector<Glucose::Literal>& clause : {std::vector<Glucose::Literal>{1, 4},
                                                         std::vector<Glucose::Literal>{0, 5}}) {
        lits.clear();
        for (const Glucose::Literal l : clause) lits.push(l);
        ASSERT_TRUE(solver.insertClause(lits));
        search.cdclRepair.repairClauseLiterals.insert(search.cdclRepair.repairClauseLiterals.end(), lits.begin(), lits.end());
        search.cdclRepair.repairClauseStarts.push_back(static_cast<uint32_t>(search.cdclRepair.repairClauseLiterals.size()));
    }
    ASSERT_EQ(solver.clauseList.size(), 3);
    solver.discardClause(solver.clauseList[1]);
    solver.clauseList[1] = solver.clauseList[2];
    solver.clauseList.truncate(2);
    solver.compactArena();

    search.cdclRepair.discardRepairClauses();
    ASSERT_EQ(solver.clauseList.size(), 1);
    const Glucose::Clause& hard = solver.clauseArena[solver.clauseList[0]];
    EXPECT_EQ(hard.mark(), 0u);
    EXPECT_EQ(hard[0] + hard[1], 0 + 2);
    // The removed clause (x1 ∨ ¬x3) no longer constrains the solver.
    const Glucose::Literal against[] = {Glucose::makeLiteral(0, true), Glucose::makeLiteral(2)};
    EXPECT_EQ(Glucose::solveWithAssumptionList(solver, against), Glucose::truthTrue);
}

TEST(SatRepair, UnitClausesAreAssumptionsAndLeaveNoClauseBehind) {
    // Hard x1 ∨ x2, soft unit ¬x1, start 10.
    const MaxSatInstance instance = makeInstance(2, kTop, {{{1, 2}, kTop}, {{-1}, 3}});
    RepairSetup setup(instance, instance, "10");
    EXPECT_EQ(setup.repair(), (std::vector<std::string>{"1", "added clauses: 0", "satsolver perturb solved=1"}));
    EXPECT_EQ(setup.solver->clauseList.size(), 1);
    ASSERT_EQ(setup.solver->assumptionLiterals.size(), 1);
    EXPECT_EQ(setup.solver->assumptionLiterals[0], Glucose::makeLiteral(0, true));
    EXPECT_EQ(textOf(setup.search->currentAssignment), "01");
    // An assumption is no level-0 fact: x1 is still free in the solver.
    EXPECT_EQ(setup.solver->variableValue(0), Glucose::truthUndefined);
}

TEST(SatRepair, WithOnlyHardClausesUnsatisfiedNothingIsChosenAndTheSolverNotCalled) {
    // The start 00 falsifies only the hard clause; the soft unit ¬x1 holds.
    const MaxSatInstance instance = makeInstance(2, kTop, {{{1, 2}, kTop}, {{-1}, 3}});
    RepairSetup setup(instance, instance, "00");
    setup.search->iterationsWithoutImprovement = 900;
    EXPECT_EQ(setup.repair(), (std::vector<std::string>{"0", "satsolver perturb solved=0"}));
    EXPECT_EQ(setup.search->iterationsWithoutImprovement, 0);
    EXPECT_EQ(setup.search->cdclRepair.satSeed, 1.0);
    EXPECT_EQ(setup.solver->decisionCount, 0u);
    EXPECT_EQ(textOf(setup.search->currentAssignment), "00");
}

TEST(SatRepair, AClauseFalseAtLevelZeroIsReportedAndTheSearchKeepsItsAssignment) {
    // Hard units ¬x1 and ¬x2 are level-0 facts of the solver; the soft
    // clause x1 ∨ x2 can then only be refused.
    const MaxSatInstance instance = makeInstance(2, kTop, {{{-1}, kTop}, {{-2}, kTop}, {{1, 2}, 4}});
    RepairSetup setup(instance, instance, "00");
    const std::vector<std::string> messages = setup.repair();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1],
              "this clause cannot be removed any more, because it is shrinked to 1 literal and has been propagated "
              "in glucose :-(");
    EXPECT_EQ(messages[3], "satsolver perturb solved=0");
    EXPECT_FALSE(setup.solver->consistent);
    EXPECT_EQ(textOf(setup.search->currentAssignment), "00");
    EXPECT_EQ(setup.search->cdclRepair.satSeed, 2.0);
}

TEST(SatRepair, ASearchWithoutSolverLoadsOneAndTranslatesTheNumbering) {
    // The solver's instance numbers the same file variables in another
    // order: x3 is its variable 0, x1 its 1, x2 its 2.
    const MaxSatInstance satInstance = makeInstance(3, kTop, {{{3, -1}, 5}, {{1, 2}, kTop}});
    ASSERT_EQ(satInstance.originalToInternal, (std::vector<int32_t>{1, 2, 0}));
    RepairSetup setup(twoClauses(), satInstance, "100", false);
    EXPECT_EQ(setup.repair(), (std::vector<std::string>{"1", "added clauses: 1", "satsolver perturb solved=1"}));
    ASSERT_NE(setup.search->cdclRepair.ownedSatSolver, nullptr);
    EXPECT_EQ(setup.search->cdclRepair.satSolver, setup.search->cdclRepair.ownedSatSolver.get());
    EXPECT_EQ(setup.search->cdclRepair.satSolver->numberOfVariables(), 3);
    EXPECT_EQ(setup.search->cdclRepair.satSolver->clauseList.size(), 1);
    EXPECT_EQ(setup.search->cdclRepair.satVariableOf, (std::vector<int32_t>{1, 2, 0}));
    // The model, read back through the map, satisfies the hard clause and
    // the chosen one, and the search now stands on it.
    EXPECT_EQ(setup.search->currentAssignment, setup.search->cdclRepair.satModel);
    EXPECT_EQ(setup.search->objective, kTop + 5);
    lstest::expectCountsExact(*setup.search);
}

}  // namespace
