// The assignment of each improvement (ImproveModel::Given): in the
// caller's variables, satisfying every hard clause, of the cost reported
// with it, from every stage that reports one; and asking for it leaves the
// solve itself as it was.

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <random>
#include <string>

#include "LibraryTestSupport.hpp"

namespace {

struct Seen {
    uint64_t cost;
    std::vector<bool> model;
};

// Hard clauses of three literals over every variable, soft clauses of one
// to three literals (non-unit ones are labelled by the reader) over the
// first `softVariables` only: the others occur in hard clauses alone, which
// the CDCL start's variable elimination can remove.
TestInstance labelledInstance(std::mt19937& random, int32_t variables, int32_t softVariables, int hard, int soft) {
    TestInstance instance;
    instance.variables = variables;
    std::uniform_int_distribution<int32_t> anyVariable(1, variables);
    std::uniform_int_distribution<int32_t> softVariable(1, softVariables);
    std::uniform_int_distribution<uint64_t> weight(1, 90);
    for (int k = 0; k < hard; ++k) {
        TestClause clause;
        for (int i = 0; i < 3; ++i) clause.literals.push_back(random() % 2 ? anyVariable(random) : -anyVariable(random));
        instance.clauses.push_back(clause);
    }
    for (int k = 0; k < soft; ++k) {
        TestClause clause;
        const int length = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < length; ++i)
            clause.literals.push_back(random() % 2 ? softVariable(random) : -softVariable(random));
        clause.weight = weight(random);
        instance.clauses.push_back(clause);
    }
    return instance;
}

std::vector<Seen> solveWatching(const TestInstance& instance, const char* options, uint64_t flips,
                                anymaxsat::Result& result) {
    anymaxsat::Solver solver;
    addTo(solver, instance);
    std::vector<Seen> seen;
    solver.on_improve(
        [&](const anymaxsat::Improvement& improvement) {
            EXPECT_NE(improvement.model, nullptr);
            if (improvement.model == nullptr) return;
            seen.push_back({improvement.cost, *improvement.model});
        },
        anymaxsat::ImproveModel::Given);
    solver.set_options(options);
    solver.set_limits({.seconds = 0, .flips = flips});
    result = solver.solve();
    return seen;
}

// Every improvement's model is checked against the clauses and the costs
// fall strictly; returns the number of improvements. Where the run is
// deterministic (flip limits, no SAT-based phase, whose turns end at
// deadlines of the clock) the search with models gives the very result of
// the search without them.
size_t checkImprovements(const TestInstance& instance, const char* options, uint64_t flips, bool deterministic) {
    anymaxsat::Result watched;
    const std::vector<Seen> seen = solveWatching(instance, options, flips, watched);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("improvement " + std::to_string(i));
        EXPECT_EQ(seen[i].model.size(), static_cast<size_t>(instance.variables));
        const std::optional<uint64_t> cost = costOf(instance, seen[i].model);
        EXPECT_TRUE(cost.has_value()) << "the model falsifies a hard clause";
        if (cost) {
            EXPECT_EQ(*cost, seen[i].cost);
        }
        if (i > 0) {
            EXPECT_LT(seen[i].cost, seen[i - 1].cost);
        }
    }
    EXPECT_TRUE(watched.status == anymaxsat::Status::Feasible || watched.status == anymaxsat::Status::Optimum);
    if (!seen.empty()) {
        EXPECT_EQ(seen.back().cost, watched.cost);
    }
    if (deterministic) {
        anymaxsat::Solver plain;
        addTo(plain, instance);
        plain.set_options(options);
        plain.set_limits({.seconds = 0, .flips = flips});
        const anymaxsat::Result unwatched = plain.solve();
        EXPECT_EQ(unwatched.status, watched.status);
        EXPECT_EQ(unwatched.cost, watched.cost);
        EXPECT_EQ(unwatched.model, watched.model);
    }
    return seen.size();
}

// Each option set reaches another reporting stage: the start, the default
// search (which reports its improvements to a watching library although it
// prints no "o" line of them without option mse), the weighting search (both schemes; NuWLS folds labels into their clauses),
// the improvement phase and the core-guided phase on the run's solver, with
// the CDCL start's elimination on and off. Each gives several improvements
// over the rounds.
TEST(ImprovementModel, EveryReportingStageGivesTheAssignmentOfItsCost) {
    struct Case {
        const char* options;
        bool deterministic;
        // The default search reports a best at almost every step (each report
        // with its model a pass over the clauses), and its steps take turns
        // with the phases' solves: fewer steps.
        uint64_t flips = 30000;
    };
    const Case cases[] = {
        {"-seed 2", true, 2000},
        {"-noelim -seed 4", true, 2000},
        {"-search 1 -seed 2", true},
        {"-search 1 -weighting 0 -seed 2", true},
        {"-search 1 -noelim -seed 4", true},
        {"-cores -seed 3", false, 3000},
        {"-satimprove -cores -seed 3", false, 3000},
        {"-search 1 -satimprove -cores -seed 5", false},
        {"-satimprove -cores -noelim -seed 6", false, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::mt19937 random(29);
        size_t improvements = 0;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const TestInstance instance = labelledInstance(random, 120, 80, 220, 190);
            improvements += checkImprovements(instance, c.options, c.flips, c.deterministic);
        }
        EXPECT_GT(improvements, 3u) << "too few improvements beyond the start";
    }
}

// A large instance without hard clauses, whose variable maps the weighting
// search would hold packed while nothing reads them: asking for the models
// keeps them readable, so that the search's improvements arrive with their
// own assignments, down to the cost of the result.
TEST(ImprovementModel, ALargeSearchWithoutHardClausesGivesTheModelsOfItsImprovements) {
    std::mt19937 random(17);
    const TestInstance instance = randomInstance(random, 50000, 0, 160000, 5);
    anymaxsat::Result result;
    const std::vector<Seen> seen = solveWatching(instance, "-search 1 -seed 3", 300, result);
    // The start and at least the last of the search's improvements (the
    // others may come as one with it).
    ASSERT_GE(seen.size(), 2u);
    // A sample of the improvements, the last one among them.
    for (size_t i = (seen.size() - 1) % 97; i < seen.size(); i += 97) {
        const std::optional<uint64_t> cost = costOf(instance, seen[i].model);
        ASSERT_TRUE(cost.has_value());
        EXPECT_EQ(*cost, seen[i].cost);
    }
    EXPECT_EQ(seen.back().cost, result.cost);
}

std::chrono::nanoseconds threadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Works for `duration` of the calling thread's processor time.
void spend(std::chrono::nanoseconds duration) {
    const std::chrono::nanoseconds end = threadTime() + duration;
    while (threadTime() < end) {
    }
}

// A callback that takes long makes the improvements that follow it soon
// wait: they come as one, the latest, so fewer come than the search found,
// each still with its own model and cost, falling, and the last one is the
// result's, also when it was held back to the end of the search.
TEST(ImprovementModel, ImprovementsSoonAfterASlowDeliveryComeAsOneAndTheLastIsTheResult) {
    const char* const cases[] = {"-seed 1", "-noelim -seed 2", "-search 1 -seed 1"};
    std::mt19937 random(41);
    const TestInstance instance = labelledInstance(random, 300, 220, 500, 700);
    for (const char* options : cases) {
        SCOPED_TRACE(options);
        anymaxsat::Solver plain;
        addTo(plain, instance);
        size_t found = 0;
        plain.on_improve([&](const anymaxsat::Improvement&) { ++found; });
        plain.set_options(options);
        plain.set_limits({.seconds = 0, .flips = 3000});
        const anymaxsat::Result unwatched = plain.solve();

        anymaxsat::Solver solver;
        addTo(solver, instance);
        std::vector<Seen> seen;
        solver.on_improve(
            [&](const anymaxsat::Improvement& improvement) {
                ASSERT_NE(improvement.model, nullptr);
                seen.push_back({improvement.cost, *improvement.model});
                spend(std::chrono::milliseconds(40));
            },
            anymaxsat::ImproveModel::Given);
        solver.set_options(options);
        solver.set_limits({.seconds = 0, .flips = 3000});
        const anymaxsat::Result result = solver.solve();

        ASSERT_GT(found, 3u) << "the search must improve several times";
        ASSERT_FALSE(seen.empty());
        EXPECT_LT(seen.size(), found);
        for (size_t i = 0; i < seen.size(); ++i) {
            const std::optional<uint64_t> cost = costOf(instance, seen[i].model);
            ASSERT_TRUE(cost.has_value()) << "improvement " << i << " falsifies a hard clause";
            EXPECT_EQ(*cost, seen[i].cost) << "improvement " << i;
            if (i > 0) {
                EXPECT_LT(seen[i].cost, seen[i - 1].cost) << "improvement " << i;
            }
        }
        EXPECT_EQ(seen.back().cost, result.cost);
        EXPECT_EQ(result.cost, unwatched.cost);
        EXPECT_EQ(result.model, unwatched.model);
    }
}

TEST(ImprovementModel, OmittedGivesNoModel) {
    std::mt19937 random(3);
    const TestInstance instance = labelledInstance(random, 40, 30, 60, 50);
    anymaxsat::Solver solver;
    addTo(solver, instance);
    size_t calls = 0;
    solver.on_improve([&](const anymaxsat::Improvement& improvement) {
        ++calls;
        EXPECT_EQ(improvement.model, nullptr);
        EXPECT_FALSE(improvement.value(1));
    });
    solver.set_options("-search 1");
    solver.set_limits({.seconds = 0, .flips = 20000});
    solver.solve();
    EXPECT_GT(calls, 0u);
}

}  // namespace
