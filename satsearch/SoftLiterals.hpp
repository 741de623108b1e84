#pragma once
// SoftLiterals: the soft clauses of the working instance as solver literals,
// shared by the SAT-based phases that run on the CDCL solver holding the
// hard clauses (the SAT-based improvement and the core-guided phase).
//
// The solver works in the numbering of the instance it was loaded from
// (solverInstance: the instance before the rebuild when the SAT-based start
// rebuilt the working instance, otherwise the working instance itself).
// Every soft clause with literals and positive weight gets a solver literal
// that implies it satisfied: the clause's literal for a unit clause,
// otherwise a fresh variable r with the clause (-r | C). Only implications
// into fresh variables are added, so the solver's models restricted to the
// instance's variables stay exactly the models of the hard clauses.
//
// Costs are the soft weight an assignment falsifies; reported costs add
// constantCost, the weight of clauses dropped as falsified while the
// instance was built and of soft clauses without literals.

#include <cstdint>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "sat/Solver.hpp"

struct SoftLiterals {
    std::vector<int32_t> solverVariableOf;  // per internal variable of the working instance
    // Per soft entry: clause index in the working instance and the solver
    // literal that implies the clause satisfied. The entry's weight is its
    // clause's (weightOf): the instance keeps the weights by dictionary in
    // a byte or two per clause, where a copy would take 8 bytes per entry.
    std::vector<uint32_t> clause;
    std::vector<Glucose::Literal> satisfied;
    uint64_t constantCost = 0;

    static constexpr uint64_t kInfeasible = UINT64_MAX;

    // The weight of soft entry i, read from the working instance.
    uint64_t weightOf(const MaxSatInstance& instance, size_t i) const { return instance.clauses[clause[i]].weight; }

    // The soft weight `assignment` (internal numbering) falsifies, or
    // kInfeasible when it falsifies a hard clause.
    uint64_t softCostOf(const MaxSatInstance& instance, const BitVector& assignment) const;
    // The solver's model after a satisfiable answer as an assignment of the
    // working instance; values the instance fixed are taken from it, and
    // labels true without need are set false (instance/LabelPolish.hpp).
    BitVector modelOf(const MaxSatInstance& instance, const Glucose::Solver& solver) const;
    // The solver's phases become `assignment`; a fresh variable of a longer
    // soft clause follows the clause's value.
    void setPhases(const MaxSatInstance& instance, const BitVector& assignment, Glucose::Solver& solver) const;
};

// Adds the literals that imply the soft clauses satisfied to `solver`.
SoftLiterals buildSoftLiterals(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                               Glucose::Solver& solver);
// The same into `soft`, stopping before the next soft clause once a stop of
// the run is requested (runStopRequested): false then, and `soft` and the
// solver hold only part of the soft clauses and must not be used.
bool buildSoftLiteralsUnlessStopped(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                                    Glucose::Solver& solver, SoftLiterals& soft);
