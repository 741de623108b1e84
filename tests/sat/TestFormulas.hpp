#pragma once
// Formula generators and helpers shared by the solver tests.

#include "sat/Solver.hpp"

#include <cstdint>
#include <random>
#include <vector>

namespace satTest {

using Formula = std::vector<std::vector<Glucose::Literal>>;

// Uniform random k-SAT: `clauses` clauses of k distinct variables.
inline Formula randomFormula(std::mt19937& rng, int32_t variables, int32_t clauses, int32_t k = 3) {
    Formula f;
    std::uniform_int_distribution<int32_t> pickVariable(0, variables - 1);
    std::bernoulli_distribution pickSign(0.5);
    for (int32_t c = 0; c < clauses; ++c) {
        std::vector<Glucose::Literal> clause;
        while (static_cast<int32_t>(clause.size()) < k) {
            const Glucose::Variable v = pickVariable(rng);
            bool fresh = true;
            for (Glucose::Literal l : clause) fresh = fresh && Glucose::variableOf(l) != v;
            if (fresh) clause.push_back(Glucose::makeLiteral(v, pickSign(rng)));
        }
        f.push_back(clause);
    }
    return f;
}

// Pigeonhole: `pigeons` pigeons into pigeons - 1 holes; unsatisfiable.
// Variable p * holes + h: pigeon p sits in hole h.
inline Formula pigeonhole(int32_t pigeons, int32_t& variables) {
    const int32_t holes = pigeons - 1;
    variables = pigeons * holes;
    Formula f;
    for (int32_t p = 0; p < pigeons; ++p) {
        std::vector<Glucose::Literal> somewhere;
        for (int32_t h = 0; h < holes; ++h) somewhere.push_back(Glucose::makeLiteral(p * holes + h));
        f.push_back(somewhere);
    }
    for (int32_t h = 0; h < holes; ++h)
        for (int32_t p = 0; p < pigeons; ++p)
            for (int32_t q = p + 1; q < pigeons; ++q)
                f.push_back({Glucose::makeLiteral(p * holes + h, true),
                             Glucose::makeLiteral(q * holes + h, true)});
    return f;
}

// Loads the formula; returns insertClause's last verdict chain.
inline bool load(Glucose::Solver& solver, int32_t variables, const Formula& f) {
    for (int32_t v = 0; v < variables; ++v) solver.createVariable(true, true);
    Glucose::SolverVector<Glucose::Literal> lits;
    bool ok = true;
    for (const auto& clause : f) {
        lits.clear();
        for (Glucose::Literal l : clause) lits.push(l);
        ok = solver.insertClause(lits) && ok;
    }
    return ok;
}

inline Glucose::SolverVector<Glucose::Literal> literals(std::initializer_list<Glucose::Literal> list) {
    Glucose::SolverVector<Glucose::Literal> lits;
    for (Glucose::Literal l : list) lits.push(l);
    return lits;
}

}  // namespace satTest
