#pragma once
// Shared helpers of the preprocessing-solver tests: loading a clause list
// into a solver, checking models against the original clauses, and checking
// the preprocessing bookkeeping against the clause database.

#include "RandomFormula.hpp"
#include "sat/SimpSolver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace simptest {

inline void loadFormula(Glucose::Solver& solver, int variableCount, const ClauseList& clauses) {
    for (int v = 0; v < variableCount; ++v) solver.createVariable(true, true);
    Glucose::SolverVector<Glucose::Literal> lits;
    for (const auto& clause : clauses) {
        lits.clear();
        for (int l : clause) lits.push(l);
        solver.insertClause(lits);
    }
}

// Every clause has a literal that is true under modelValues (undefined
// counts as not satisfying).
inline bool modelSatisfies(const Glucose::Solver& solver, const ClauseList& clauses) {
    if (solver.modelValues.size() != solver.numberOfVariables()) return false;
    for (const auto& clause : clauses) {
        bool satisfied = false;
        for (int l : clause) {
            satisfied |= Glucose::literalValue(solver.modelValues[Glucose::variableOf(l)], l) == Glucose::truthTrue;
        }
        if (!satisfied) return false;
    }
    return true;
}

inline int eliminatedCount(const Glucose::SimpSolver& solver) {
    int count = 0;
    for (int v = 0; v < solver.numberOfVariables(); ++v) count += solver.isEliminated(v) ? 1 : 0;
    return count;
}

// The literal sets of the live problem clauses, each sorted.
inline ClauseList liveClauses(const Glucose::Solver& solver) {
    ClauseList result;
    for (Glucose::ClauseRef c : solver.clauseList) {
        const Glucose::Clause& clause = solver.clauseArena[c];
        if (clause.mark() != 0) continue;
        std::vector<int> lits(clause.begin(), clause.end());
        std::sort(lits.begin(), lits.end());
        result.push_back(lits);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Checks that the occurrence lists, occurrence counts and watch lists agree
// with the live problem clauses, and that no live clause mentions an
// eliminated variable.
inline void expectConsistentBookkeeping(Glucose::SimpSolver& solver) {
    using namespace Glucose;
    const int32_t n = solver.numberOfVariables();
    std::vector<int32_t> counts(2 * n, 0);
    for (ClauseRef c : solver.clauseList) {
        const Clause& clause = solver.clauseArena[c];
        if (clause.mark() != 0) continue;
        // Clauses of more than two literals keep their abstraction stored,
        // and every stored one is up to date.
        if (clause.size() > 2) {
            EXPECT_TRUE(clause.hasExtraWord());
        }
        EXPECT_EQ(clause.abstraction(), clause.computeAbstraction());
        for (Literal l : clause) {
            ++counts[l];
            EXPECT_FALSE(solver.isEliminated(variableOf(l)));
            if (solver.preprocessingActive) {
                const OccurrenceLists::List list = solver.occurrenceLists[variableOf(l)];
                EXPECT_NE(std::find(list.begin(), list.end(), c), list.end());
            }
        }
        // Watched by its first two literals in the table of its kind.
        const WatchTable& table = clause.size() == 2 ? solver.binaryWatches : solver.longWatches;
        for (int i = 0; i < 2; ++i) {
            const WatchTable::ConstList list = table[negate(clause[i])];
            bool found = false;
            for (const WatchEntry& w : list) found |= w.clause == c;
            EXPECT_TRUE(found);
        }
    }
    if (!solver.preprocessingActive) return;
    for (Literal l = 0; l < 2 * n; ++l) {
        if (!solver.isEliminated(variableOf(l))) {
            EXPECT_EQ(solver.occurrenceCounts[l], counts[l]);
        }
    }
    for (Variable v = 0; v < n; ++v) {
        for (ClauseRef c : solver.occurrenceLists[v]) {
            const Clause& clause = solver.clauseArena[c];
            if (clause.mark() != 0) continue;
            bool contains = false;
            for (Literal l : clause) contains |= variableOf(l) == v;
            EXPECT_TRUE(contains);
        }
    }
}

}  // namespace simptest
