// The clauses a library's solve exchanges through its CDCL solver: given
// clauses become learnt clauses in the solver's numbering (or units, or
// nothing), taken clauses come back in the file's numbering with the
// limits and the exclusions applied.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "InstanceBuilder.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "pipeline/LearntClauseExchange.hpp"
#include "sat/Solver.hpp"

namespace {

using Clause = std::vector<int32_t>;

std::set<Clause> taken(const Glucose::Solver& solver, const MaxSatInstance& instance, uint32_t lengthLimit,
                       uint32_t lbdLimit) {
    std::set<Clause> clauses;
    LearntClauseExchange exchange;
    exchange.lengthLimit = lengthLimit;
    exchange.lbdLimit = lbdLimit;
    exchange.context = &clauses;
    exchange.take = [](void* context, std::span<const int32_t> literals) {
        Clause clause(literals.begin(), literals.end());
        std::sort(clause.begin(), clause.end());
        static_cast<std::set<Clause>*>(context)->insert(clause);
    };
    takeLearntClauses(solver, instance, exchange);
    return clauses;
}

void give(Glucose::Solver& solver, const MaxSatInstance& instance, const std::vector<Clause>& clauses) {
    std::vector<int32_t> flat;
    for (const Clause& clause : clauses) {
        flat.insert(flat.end(), clause.begin(), clause.end());
        flat.push_back(0);
    }
    LearntClauseExchange exchange;
    exchange.given = flat;
    giveLearntClauses(solver, instance, exchange);
}

// File variables 1..5; the first occurrences number them 3, 1, 2, 4 as
// internal 0..3, and 5 occurs nowhere, so it has no solver variable.
MaxSatInstance exampleInstance() {
    return buildInstance(5, 100, {{100, {3, 1}}, {100, {-1, 2}}, {100, {4}}, {1, {-2}}});
}

TEST(LearntClauseExchange, GivenClausesBecomeLearntClausesInTheSolversNumbering) {
    const MaxSatInstance instance = exampleInstance();
    SatInstanceLoader loader("", instance);
    std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
    ASSERT_TRUE(solver->isTrue(Glucose::makeLiteral(instance.originalToInternal[3])));  // the unit 4
    give(*solver, instance,
         {
             {-3, 2},     // stored as it is
             {5, 1},      // 5 has no solver variable: left out
             {-4, 1, 3},  // -4 is false at level 0: stored as 1 | 3
             {4, 2},      // satisfied at level 0: left out
             {1, -1},     // a tautology: left out
             {-4, -3},    // a unit once -4 is dropped: -3 at level 0
         });
    EXPECT_TRUE(solver->consistent);
    EXPECT_EQ(solver->numberOfLearntClauses(), 2);
    EXPECT_TRUE(solver->isFalse(Glucose::makeLiteral(instance.originalToInternal[2])));
    // Back in the file's numbering: the two learnt clauses and the units;
    // -3 made 1 true through 3 | 1, and 1 made 2 true.
    EXPECT_EQ(taken(*solver, instance, 2, 2), (std::set<Clause>{{-3, 2}, {1, 3}, {4}, {-3}, {1}, {2}}));
}

TEST(LearntClauseExchange, TakenClausesKeepToTheLimitsAndTheFilesVariables) {
    const MaxSatInstance instance = buildInstance(4, 100, {{100, {1, 2, 3, 4}}, {1, {-1}}});
    SatInstanceLoader loader("", instance);
    std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
    give(*solver, instance, {{-1, -2, -3}, {1, 2}});
    // A learnt clause over a variable of the solver's own (as the phases'
    // totalizers add them) never leaves the solve.
    const Glucose::Variable fresh = solver->createVariable();
    Glucose::SolverVector<Glucose::Literal> lits;
    lits.push(Glucose::makeLiteral(fresh));
    lits.push(Glucose::makeLiteral(instance.originalToInternal[3]));
    const Glucose::ClauseRef c = solver->clauseArena.storeClause(lits.data(), 2, true, true);
    solver->clauseArena[c].setLbd(2);
    solver->learntClauses.push(c);
    solver->attachClause(c);
    ASSERT_EQ(solver->numberOfLearntClauses(), 3);

    struct Case {
        uint32_t lengthLimit;
        uint32_t lbdLimit;
        std::set<Clause> expected;
    };
    const std::vector<Case> cases = {
        {2, 2, {{1, 2}}},
        {3, 2, {{1, 2}}},  // the given clause of three has the distance three
        {3, 3, {{1, 2}, {-3, -2, -1}}},
        {1, 3, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "length " << k.lengthLimit << ", lbd " << k.lbdLimit);
        EXPECT_EQ(taken(*solver, instance, k.lengthLimit, k.lbdLimit), k.expected);
    }
}

TEST(LearntClauseExchange, AnInconsistentSolverHandsOnTheEmptyClauseAlone) {
    const MaxSatInstance instance = exampleInstance();
    SatInstanceLoader loader("", instance);
    std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
    give(*solver, instance, {{-3, -4}, {-1, -4}});
    EXPECT_FALSE(solver->consistent);
    EXPECT_EQ(taken(*solver, instance, 10, 10), (std::set<Clause>{{}}));
}

}  // namespace
