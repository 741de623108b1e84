#pragma once
// The clauses a library's solve exchanges with its caller through the CDCL
// solver that holds the hard clauses (the one the SAT-based phases and the
// repairs share), in the numbering of the file the solve read (variable
// i + 1 for original index i).
//
// Given clauses, which the caller vouches are implied by the file's hard
// clauses, go into that solver as learnt clauses once the CDCL start is
// over (it eliminates no variable after that): the clause-database
// reduction may drop them again like any learnt clause. A given clause with
// a variable that has no solver variable (fixed by the preprocessing and
// gone) or that the CDCL start eliminated is left out, and so is one
// satisfied at level 0; literals false there are dropped.
//
// Taken, once the run has ended and before the solver goes: its learnt
// clauses and level-0 units. Each is implied by the clauses the solver was
// loaded with: the file's hard clauses, together with what the
// preprocessing and the CDCL start derived from them (units of fixed
// variables, resolvents of eliminated ones). Besides those the solver only
// ever holds clauses that define fresh variables (the soft clauses'
// literals, the totalizers and bounds of the phases, all implications into
// variables of their own, which any assignment of the file's variables can
// satisfy), so a clause over the file's variables derived with their help is
// implied without them; and the given clauses, implied by the caller's
// word. The bounds on the cost, hardening by assumptions and the repairs'
// unit clauses are assumptions and leave no clause behind. Two things do
// leave clauses behind that the hard clauses need not imply, and a run with
// either hands on nothing: a repair that inserted clauses of two or more
// literals (soft clauses of the search, taken out again after its solve),
// and the core phase's hardening into unit clauses (they hold only for the
// assignments cheaper than that run's best).
//
// Clauses that mention a variable of no file line (a label, a fresh
// variable of the phases) are not taken, nor clauses longer than the length
// limit or learnt with a higher literal block distance than its limit. An
// inconsistent solver hands on the empty clause alone.

#include <cstdint>
#include <span>

class MaxSatInstance;
namespace Glucose { class Solver; }

struct LearntClauseExchange {
    // The given clauses, each followed by a 0.
    std::span<const int32_t> given;
    uint32_t lengthLimit = 0;  // literals of a clause taken, at most
    uint32_t lbdLimit = 0;     // literal block distance of a learnt clause taken, at most
    // Receives each clause taken (null: none are).
    void (*take)(void* context, std::span<const int32_t> literals) = nullptr;
    void* context = nullptr;
};

// The exchange of the library's solves on the calling thread (null: none).
// The pipeline runs on the thread that called the solve, so an exchange set
// around one solve serves that solve only.
void setLearntClauseExchange(const LearntClauseExchange* exchange);
const LearntClauseExchange* learntClauseExchange();

// `solver`'s variables are the internal variables of `solverInstance`
// (and fresh ones after them). Clauses are given at level 0 only.
void giveLearntClauses(Glucose::Solver& solver, const MaxSatInstance& solverInstance,
                       const LearntClauseExchange& exchange);
void takeLearntClauses(const Glucose::Solver& solver, const MaxSatInstance& solverInstance,
                       const LearntClauseExchange& exchange);
