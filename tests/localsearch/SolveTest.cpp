// Whole runs of the search loop: determinism, consistency of the result,
// the statistics lines and the edge cases of the loop.

#include <gtest/gtest.h>

#include <sstream>

#include "Fixtures.hpp"

using namespace lstest;

namespace {

// The messages of the captured log lines, without "c HH:MM:SS " (an error
// or warning line keeps its kind, not its time stamp, so that two runs on
// either side of a second compare equal).
std::vector<std::string> messagesOf(const std::string& output) {
    std::vector<std::string> messages;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("c ", 0), 0u) << line;
        std::string kind;
        for (const std::string prefix : {"c ERROR ", "c WARNING "})
            if (line.rfind(prefix, 0) == 0) kind = prefix.substr(2);
        const size_t stamped = 2 + kind.size() + 9;
        messages.push_back(line.size() > stamped ? kind + line.substr(stamped) : line);
    }
    return messages;
}

std::vector<std::string> solveCaptured(SrSolver& solver, BitVector start) {
    testing::internal::CaptureStdout();
    solver.solve(std::move(start));
    return messagesOf(testing::internal::GetCapturedStdout());
}

bool contains(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// A random instance with a conflicting pair of units, so it is never fully
// satisfied and a run goes on to its iteration limit.
MaxSatInstance conflictedInstance(uint32_t seed, int32_t numVars, int32_t numClauses) {
    MaxSatInstance instance = randomInstance(seed, numVars, numClauses, 3);
    WeightedClause positive;
    positive.literals = {makeModelLiteral(static_cast<uint32_t>(instance.internalToOriginal[0]), true)};
    positive.weight = 7;
    WeightedClause negative = positive;
    negative.literals[0] = makeModelLiteral(static_cast<uint32_t>(instance.internalToOriginal[0]), false);
    negative.weight = 9;
    instance.addClause(positive);
    instance.addClause(negative);
    instance.totalWeight += 16;
    instance.numSoftClauses += 2;
    return instance;
}

}  // namespace

TEST(Solve, SameSeedSameRun) {
    const MaxSatInstance instance = conflictedInstance(5, 60, 260);
    SearchParameters parameters = quietParameters(1234);
    parameters.maxIterations = 1500;
    SrSolver first(instance, parameters, nullptr, nullptr);
    SrSolver second(instance, parameters, nullptr, nullptr);
    const std::vector<std::string> firstLines = solveCaptured(first, randomAssignment(1, 60));
    const std::vector<std::string> secondLines = solveCaptured(second, randomAssignment(1, 60));
    EXPECT_EQ(first.currentAssignment, second.currentAssignment);
    EXPECT_EQ(first.bestObjective, second.bestObjective);
    EXPECT_EQ(first.clauseVisits, second.clauseVisits);
    EXPECT_EQ(first.iteration, 1500);
    EXPECT_EQ(second.iteration, 1500);
    EXPECT_EQ(first.improvedSteps, second.improvedSteps);
    EXPECT_EQ(first.bestUpdates, second.bestUpdates);
    EXPECT_EQ(first.searchFeatures, second.searchFeatures);
    EXPECT_EQ(firstLines, secondLines);
    EXPECT_GT(first.bestUpdates, 0);

    // Another seed takes another path.
    SearchParameters other = parameters;
    other.seed = 99;
    SrSolver third(instance, other, nullptr, nullptr);
    solveCaptured(third, randomAssignment(1, 60));
    EXPECT_NE(third.clauseVisits, first.clauseVisits);
}

// Runs under many parameter settings end with a consistent best assignment
// (the final check inside solve would end the process otherwise).
TEST(Solve, RunsEndAtAConsistentBest) {
    struct Case {
        const char* name;
        int32_t innerMaxIterations;
        double geom;
        int32_t maxRandomClauses;
        int32_t perturbToWeights;
        int32_t maxStepsWorse;
        bool autoParamOff;
    };
    const Case cases[] = {
        {"defaults with automatic parameters", 100, 0.75, 1000, 1, 1000, false},
        {"no passes", 0, 0.75, 1000, 1, 1000, true},
        {"one-flip walks", 100, 1.0, 1000, 1, 1000, true},
        {"rebuilt samples only", 100, 0.5, 0, 3, 1000, true},
        {"heaviest of all draws", 100, 0.3, 50, 0, 0, true},
        {"restore at once", 5, 0.75, 1000, 2, -1, true},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            const MaxSatInstance instance = conflictedInstance(seed, 40, 170);
            SearchParameters parameters = quietParameters(static_cast<int32_t>(seed));
            parameters.maxIterations = 400;
            parameters.innerMaxIterations = c.innerMaxIterations;
            parameters.geomParameter = c.geom;
            parameters.maxRandomClauses = c.maxRandomClauses;
            parameters.perturbToWeights = c.perturbToWeights;
            parameters.maxStepsWorse = c.maxStepsWorse;
            parameters.autoParamOff = c.autoParamOff;
            SrSolver solver(instance, parameters, nullptr, nullptr);
            const std::vector<std::string> lines = solveCaptured(solver, randomAssignment(seed, 40));
            EXPECT_EQ(solver.bestObjective, satisfiedWeight(solver.instance, solver.currentAssignment));
            EXPECT_EQ(solver.objective, solver.bestObjective);
            EXPECT_TRUE(solver.changedSinceBestSet.empty());
            for (uint32_t v = 0; v < solver.numVars(); ++v) EXPECT_FALSE(solver.changedSinceBest[v]);
            expectCountsExact(solver);
            // The search ends on the iteration limit, or when a walk with
            // maxRandomClauses 0 finds the sample empty is impossible here
            // (the conflicting units stay unsatisfied).
            EXPECT_EQ(solver.iteration, 400);
            EXPECT_TRUE(contains(lines, "num_iterations: 400 ~t: 0"));
            EXPECT_TRUE(contains(lines, "final objective value: " + std::to_string(lowWord(solver.bestObjective))));
        }
    }
}

TEST(Solve, StatisticsLines) {
    // (x1) w3, (-x1 v x2) w5, hard (x2 v x1) w100, () w2; x1 fixed true.
    MaxSatInstance instance = makeInstance(2, 100, {{{1}, 3}, {{-1, 2}, 5}, {{2, 1}, 100}, {{}, 2}});
    instance.fixedValues = {1, 0};
    SearchParameters parameters = quietParameters();
    parameters.maxIterations = 0;
    SrSolver solver(instance, parameters, nullptr, nullptr);
    const std::vector<std::string> lines = solveCaptured(solver, BitVector(2));
    // Start: x1 fixed true, x2 false: (-x1 v x2) unsatisfied (and the empty
    // clause). No iteration runs; the end phase has nothing to restore.
    const std::vector<std::string> expected = {
        "start with objective value: 103 initial_gap: 7",
        "Improvements nextharm only improve: 0",
        "Improvements nextharm also without improve: 0",
        "num of breaks: 0",
        "improved: 0 vs not improved: 0",
        "Number of Best Interpretation Updates:: 0",
        "num_iterations: 0 ~t: 0",
        "final objective value: 103",
        "further_features = 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3",
        "sr_clique_gap = 7",
        "number_unsatisfied_hard_clauses = 0",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(solver.currentAssignment[0]);
}

TEST(Solve, EdgeCasesOfTheLoop) {
    struct Case {
        const char* name;
        std::vector<TestClause> clauses;
        int32_t numAddedLabels;
        std::vector<bool> start;
        int32_t maxIterations;
        int32_t timeoutSeconds;
        uint64_t finalObjective;
        uint32_t queuedAtStart;
    };
    const Case cases[] = {
        // Label polish: x2 is a label; its free flip satisfies (-x2).
        {"label polish after no iteration", {{{1, 2}, 10}, {{-2}, 3}}, 1, {true, true}, 0, 2147483647, 13, 1},
        {"time limit 0", {{{1, 2}, 10}, {{-2}, 3}}, 0, {true, true}, 2147483647, 0, 10, 1},
        {"start satisfies everything", {{{1, 2}, 10}, {{-2}, 3}}, 0, {true, false}, 2147483647, 2147483647, 13, 0},
        // Only a clause without literals is unsatisfied: nothing is queued.
        {"only a clause without literals unsatisfied", {{{1}, 4}, {{}, 6}}, 0, {true}, 2147483647, 2147483647, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaxSatInstance instance = makeInstance(static_cast<int32_t>(c.start.size()), 10, c.clauses);
        instance.numAddedLabels = c.numAddedLabels;
        SearchParameters parameters = quietParameters();
        parameters.maxIterations = c.maxIterations;
        parameters.timeoutSeconds = c.timeoutSeconds;
        SrSolver solver(instance, parameters, nullptr, nullptr);
        BitVector start(c.start.size());
        for (size_t v = 0; v < c.start.size(); ++v) start.set(v, c.start[v]);
        const std::vector<std::string> lines = solveCaptured(solver, start);
        EXPECT_EQ(solver.iteration, 0);
        EXPECT_EQ(solver.bestObjective, c.finalObjective);
        EXPECT_EQ(solver.searchFeatures[0], c.queuedAtStart);
        EXPECT_TRUE(contains(lines, "num_iterations: 0 ~t: 0"));
        EXPECT_TRUE(contains(lines, "sr_clique_gap = " + std::to_string(solver.instance.totalWeight - c.finalObjective)));
    }
}

TEST(Solve, InstanceWithoutVariablesPrintsOnlyTheGap) {
    SrSolver solver(makeInstance(0, 10, {{{}, 10}, {{}, 4}}), quietParameters(), nullptr, nullptr);
    EXPECT_EQ(solveCaptured(solver, BitVector()), (std::vector<std::string>{"sr_clique_gap = 14"}));
    EXPECT_TRUE(solver.currentAssignment.empty());
}

TEST(Solve, StopRequestLetsTheIterationFinish) {
    SearchParameters parameters = quietParameters(4);
    parameters.maxIterations = 50;
    SrSolver solver(conflictedInstance(2, 20, 80), parameters, nullptr, nullptr);
    ASSERT_TRUE(solver.beginSearch(randomAssignment(2, 20)));
    const size_t queued = solver.unsatQueue.size();
    ASSERT_GT(queued, 0u);
    solver.stopRequested = true;
    testing::internal::CaptureStdout();
    solver.runIterations();
    testing::internal::GetCapturedStdout();
    // The improvement phase takes nothing, endIteration runs, the loop ends.
    EXPECT_EQ(solver.iteration, 1);
    EXPECT_EQ(solver.unsatQueue.size(), queued);
    EXPECT_EQ(solver.improvedSteps + solver.notImprovedSteps, 0);
}

TEST(FinalCheck, ReportsUnsatisfiedHardClausesAndEndsOnMismatch) {
    // Hard (x1 v -x2) w10 falsified by x1 false, x2 true; soft (x2) w3.
    MaxSatInstance instance = makeInstance(2, 10, {{{1, -2}, 10}, {{2}, 3}});
    SearchParameters parameters = quietParameters();
    parameters.maxIterations = 0;
    SrSolver solver(instance, parameters, nullptr, nullptr);
    BitVector start(2);
    start.set(1, true);
    ASSERT_TRUE(solver.beginSearch(start));
    testing::internal::CaptureStdout();
    solver.finalCheck();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("c ERROR ", 0), 0u) << output;
    EXPECT_NE(output.find(" hard clause unsat: 1(0) -2(1) w=10\n"), std::string::npos) << output;

    solver.bestObjective += 1;
    EXPECT_EXIT(solver.finalCheck(), testing::ExitedWithCode(1), "");
}
