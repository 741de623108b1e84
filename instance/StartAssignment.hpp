#pragma once
// The SAT-based starting assignment (option calcinitsol 3).
//
// The hard clauses of the working instance go into the CDCL solver, which
// returns a model as the start of the local search. When enough of the time
// limit is left (the stage starts within its first sixth) the preprocessing
// solver is used: soft-clause variables are frozen, the hard clauses are
// simplified by subsumption and bounded variable elimination, and, with
// option elim, the working instance is rebuilt from the solver's remaining
// clauses plus the soft clauses, without the variables the solver eliminated
// or fixed at level 0. The instance as it was before moves into
// originalInstance; the eliminated variables get their values back at the
// end of the run from the same solver (the restoration of eliminated
// variables).
//
// The solver stays alive after the stage: the local search uses it for its
// repairs.
//
// Between loading the solver and the end of the solve nothing reads the
// working instance's clauses: an instance of at least
// kPackedStartLiteralThreshold literals holds them packed meanwhile
// (PackedClauses.hpp), and its variable maps too unless an assignment file
// is applied (PackedVariableMaps.hpp), so that the solver's peak comes
// without them, and gets them back unchanged before the rebuild or whatever
// else follows, also when the stage stops early or throws.
//
// A run without a time limit may bound the solve by work instead: a
// conflict budget, after which the stage ends without a model
// (stoppedAtBudget), in the same number of steps on every machine; and the
// variable elimination by a budget of resolution pairs
// (EliminationBudget.hpp), beyond which candidates are held back.
//
// The stage stops at the stage deadline of the run (StageDeadline.hpp),
// which the caller arms: during loading (the solver is then dropped), in
// the simplification or the solve (no model: stoppedAtDeadline), or in the
// rebuild (the model stays the start, the instance stays as it was and
// nothing counts as eliminated).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "sat/SimpSolver.hpp"
#include "sat/Solver.hpp"

// Below it the arrays weigh little next to the rest of the run, and the
// stage reads the list as it is.
constexpr size_t kPackedStartLiteralThreshold = 300000;

// Internal variables of the instance before the rebuild (originalInstance)
// that the preprocessing solver eliminated; filled only with option elim.
extern std::unordered_set<uint32_t> eliminatedVariables;
// Internal variables of that instance assigned at the solver's level 0
// after the solve, with their values (true = the variable is true).
extern std::unordered_map<uint32_t, bool> propagatedValues;

struct StartAssignment {
    BitVector assignment;  // per internal variable of the (possibly rebuilt) working instance
    std::unique_ptr<Glucose::Solver> solver;  // the stage's solver, for the repairs
    // The same object when it is the preprocessing solver, else null: the
    // restoration of eliminated variables needs it.
    Glucose::SimpSolver* simpSolver = nullptr;
    // The stage deadline stopped the stage before a model was found; the
    // assignment is all false then.
    bool stoppedAtDeadline = false;
    // The solve used up its conflict budget before a model was found; the
    // assignment is all false then.
    bool stoppedAtBudget = false;
};

// `startAssignmentOriginal` receives, when the instance is rebuilt, one bit
// per original variable: the model's values, including those of the
// variables that left the instance. activeSatSolver points at the solver
// while it runs. `conflictBudget` bounds the solve, `eliminationBudget` the
// resolution pairs of the variable elimination (0: no bound).
StartAssignment computeStartAssignment(MaxSatInstance& workingInstance, BitVector& startAssignmentOriginal,
                                       MaxSatInstance& originalInstance, uint64_t conflictBudget = 0,
                                       uint64_t eliminationBudget = 0);
