// The work budget of variable elimination: which candidates it holds back
// (cheapest by pos * neg first, ties by index), that they stay uneliminated,
// and that releasing them leaves the frozen flags as they were before.

#include <gtest/gtest.h>

#include <vector>

#include "instance/EliminationBudget.hpp"
#include "sat/SimpSolver.hpp"

namespace {

using Glucose::makeLiteral;
using Glucose::Variable;

// a = 0 .. f = 5: (a b) (-a c) (d e) (d f) (-d e) (-d f). Resolution pairs:
// a 1 * 1 = 1, d 2 * 2 = 4, b, c, e and f 0 (pure).
constexpr Variable a = 0, d = 3;

void load(Glucose::SimpSolver& solver) {
    for (int v = 0; v < 6; ++v) solver.createVariable();
    const std::vector<std::vector<Glucose::Literal>> clauses = {
        {makeLiteral(0), makeLiteral(1)},       {makeLiteral(0, true), makeLiteral(2)},
        {makeLiteral(3), makeLiteral(4)},       {makeLiteral(3), makeLiteral(5)},
        {makeLiteral(3, true), makeLiteral(4)}, {makeLiteral(3, true), makeLiteral(5)}};
    Glucose::SolverVector<Glucose::Literal> buffer;
    for (const auto& clause : clauses) {
        buffer.clear();
        for (const Glucose::Literal l : clause) buffer.push(l);
        ASSERT_TRUE(solver.insertClause(buffer));
    }
}

TEST(EliminationBudget, HoldsBackTheCandidatesBeyondTheBudgetCheapestFirst) {
    struct Case {
        const char* name;
        uint64_t budget;
        bool aFrozenBefore;  // a variable of a soft clause, frozen by the loader
        std::vector<Variable> heldBack;
    };
    const Case cases[] = {
        {"no pairs: only the pure variables", 0, false, {a, d}},
        {"a alone fits", 1, false, {d}},
        {"a fits, d not in the rest", 4, false, {d}},
        {"both fit", 5, false, {}},
        {"a frozen already leaves the budget to d", 4, true, {}},
        {"a frozen already, d beyond", 3, true, {d}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Glucose::SimpSolver solver;
        solver.silentRun = true;
        load(solver);
        if (c.aFrozenBefore) solver.setFrozen(a, true);
        const std::vector<Variable> heldBack = freezeCandidatesBeyondBudget(solver, c.budget);
        EXPECT_EQ(heldBack, c.heldBack);
        for (const Variable v : heldBack) EXPECT_NE(solver.frozenFlags[v], 0);
        ASSERT_TRUE(solver.eliminateVariables(false));
        for (const Variable v : heldBack) EXPECT_FALSE(solver.isEliminated(v)) << v;
        releaseFrozenCandidates(solver, heldBack);
        for (Variable v = 0; v < 6; ++v) EXPECT_EQ(solver.frozenFlags[v] != 0, c.aFrozenBefore && v == a) << v;
    }
}

// Without a bound the same fixture eliminates d (and everything else), so the
// variable held back above is one elimination would have taken.
TEST(EliminationBudget, UnboundedEliminationTakesTheVariableHeldBack) {
    Glucose::SimpSolver solver;
    solver.silentRun = true;
    load(solver);
    ASSERT_TRUE(solver.eliminateVariables(false));
    EXPECT_TRUE(solver.isEliminated(d));
    EXPECT_TRUE(solver.isEliminated(a));
}

}  // namespace
