#pragma once
// SatImprovement: the SAT-based improvement phase on the CDCL solver that
// holds the hard clauses (option satimprove).
//
// One phase starts from the best assignment of the local search and looks
// for a cheaper one by two methods, each solve with the best as the
// solver's phases:
//  1. solution-guided improvement (SolutionGuidedImprovement.cpp): each soft
//     clause the best falsifies, heaviest first, is assumed satisfied for
//     one solve with a small conflict budget; a cheaper model becomes the
//     best. Passes over the falsified clauses repeat while they improve.
//  2. linear search with a bound (LinearSearchImprovement.cpp): "cost <
//     best" over the soft clauses' falsified literals as a generalized
//     totalizer, with the weights coarsened when the exact encoding is too
//     large; unsatisfiable proves the best optimal.
//
// The solver works on the simplified hard clauses, in the numbering of the
// instance it was loaded from (solverInstance: the instance before the
// rebuild when the SAT-based start rebuilt the working instance, otherwise
// the working instance itself). Every soft clause of the working instance
// gets a solver literal that implies it satisfied (SoftLiterals.hpp): the
// clause's literal for a unit clause, otherwise a fresh variable r with the
// clause (-r | C), shared with the core-guided phase on the same solver. The
// clauses and variables the phase adds are implications into fresh
// variables only, so the solver's models restricted to the instance's
// variables stay exactly the models of the hard clauses: the repairs of the
// search and the restoration of eliminated variables use the same solver
// unchanged.
//
// A run that has no solver yet (an instance without hard clauses of its own,
// which the search needs none for) gives none: the phase then loads the hard
// clauses of solverInstance into a plain solver of its own when it first
// runs, so that the search starts without waiting for it and no solver is
// held before the phase needs one. The soft clauses get their solver
// literals at the same moment.
//
// Costs inside the phase are the soft weight an assignment falsifies;
// reported costs add the constant part of the search's gap (the weight of
// clauses dropped as falsified while the instance was built, and of soft
// clauses without literals). Every model the phase accepts is evaluated on
// the working instance: it must satisfy every hard clause and be cheaper
// than the best.

#include <cstdint>
#include <memory>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "sat/GeneralizedTotalizer.hpp"
#include "sat/Solver.hpp"
#include "satsearch/SoftLiterals.hpp"

class PackedVariableMaps;

struct SatImprovementSettings {
    int32_t timeoutSeconds = 2147483647;  // every solve ends before this run time
    int32_t seed = 0;                     // order of equal-weight soft clauses
    bool verbose = false;                 // a statistics line per phase
    // Clauses the bound's encoding may add; 0: a million plus the solver's
    // problem clauses, at most four million, and on an instance of 500,000
    // literals or more at most one per 64 literals. Beyond it the weights
    // are coarsened.
    uint64_t encodingClauseLimit = 0;
    // A phase without a solver of the run builds none of its own for a
    // solver instance of this many literals or more (0: no limit): the phase
    // is then off. For instances whose hard clauses are all label clauses or
    // none, where its solver would hold a clause per soft clause, more than
    // the search itself, and the bound would not fit its size limit anyway.
    uint64_t ownSolverLiteralLimit = 0;
};

class SatImprovement {
public:
    // Adds the soft clauses' literals to the solver, or reads them from
    // `shared` when they were added already for the phases on this solver
    // (no copy is taken: `shared` must outlive the phase unchanged).
    SatImprovement(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                   Glucose::Solver& solver, const SatImprovementSettings& settings,
                   const SoftLiterals* shared = nullptr);
    // Without a solver: the first phase builds one from solverInstance's
    // hard clauses (none when the stage deadline stops the loading: the
    // phase then finds nothing, now and later).
    SatImprovement(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                   const SatImprovementSettings& settings);

    // One phase from `best`. True when it found a cheaper assignment, which
    // is then in `improved`. Every improvement is reported
    // (reportImprovedCost); a proof of optimality sets bestProvedOptimal.
    bool improve(const BitVector& best, BitVector& improved);

    // The soft weight `assignment` falsifies, or kInfeasible when it
    // falsifies a hard clause.
    uint64_t softCostOf(const BitVector& assignment) const;
    // The cost as the local search prints its gap.
    uint64_t reportedCost(uint64_t softCost) const { return soft_.constantCost + softCost; }
    bool provedOptimal() const { return provedOptimal_; }

    static constexpr uint64_t kInfeasible = SoftLiterals::kInfeasible;

    // --- Statistics over all phases ------------------------------------------
    uint64_t solveCount = 0;
    uint64_t modelCount = 0;
    uint64_t improvementCount = 0;

    // The solver is loaded and the soft clauses have their literals.
    bool isSetUp() const { return setUp_; }
    // Variable maps of the instances that the caller holds packed while the
    // search runs (null: none): the set-up reads the maps, so it unpacks
    // them first. The caller resets this before `maps` goes.
    void unpackMapsBeforeSetUp(PackedVariableMaps* maps) { packedMaps_ = maps; }

private:
    // Loads the owned solver, then gives every soft clause its solver
    // literal (the phase without a solver of the run, before its first run).
    void setUp();
    // Phase 1 (SolutionGuidedImprovement.cpp); false when the time, the stop
    // request or the model rate ended it.
    bool runSolutionGuided();
    // Phase 2 (LinearSearchImprovement.cpp).
    void runLinearSearch();
    // Encodes "coarse cost <= (bestSoft_ - 1) / d" for the smallest power-of-
    // two multiple d of lowestDivisor up to highestDivisor whose encoding
    // fits the clause limit; false when none does.
    bool encodeBound(uint64_t lowestDivisor, uint64_t highestDivisor);

    // One solve under `assumptions` with the best as phases, ended by the
    // conflict budget, the phase's deadline and the stop request. A model is
    // taken as the new best when it is cheaper (true).
    Glucose::TruthValue solveOnce(const Glucose::SolverVector<Glucose::Literal>& assumptions,
                                  uint64_t conflictBudget, bool& improvedBest);
    void setPhasesToBest();
    bool phaseTimeLeft() const;

    const MaxSatInstance& instance_;
    const MaxSatInstance& solverInstance_;
    // The solver built by the phase itself (empty until it first runs), when
    // the run gave none; declared before solver_, which refers to it then.
    std::unique_ptr<Glucose::Solver> ownedSolver_;
    Glucose::Solver& solver_;
    bool setUp_ = false;
    bool loadingStopped_ = false;        // the owned solver lacks hard clauses, or was not built
    PackedVariableMaps* packedMaps_ = nullptr;  // unpacked by the set-up; not owned
    SatImprovementSettings settings_;
    // The soft clauses with literals and positive weight as solver literals:
    // ownSoft_ when the phase added them itself (empty otherwise), soft_
    // the ones it reads, its own or the shared ones.
    SoftLiterals ownSoft_;
    const SoftLiterals& soft_;
    BitVector softNeverSatisfiable_;  // per soft entry: refuted under the hard clauses alone

    BitVector best_;                     // the phase's best assignment
    uint64_t bestSoft_ = kInfeasible;    // its soft cost
    bool improvedInPhase_ = false;
    int64_t phaseDeadline_ = 0;          // elapsed milliseconds at which the phase ends
    uint64_t rngState_;                  // splitmix64 state for the orders of equal weights

    // Linear search state, kept between phases: the encoding, its divisor,
    // the conflict budget of its solves (doubled when one runs out).
    Glucose::GeneralizedTotalizer totalizer_;
    bool encoded_ = false;
    bool encodingRefused_ = false;       // no divisor fits: the linear search is off
    uint64_t divisor_ = 1;
    uint64_t linearConflictBudget_;
    bool provedOptimal_ = false;
};
