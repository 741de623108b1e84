#pragma once
// The assignment behind each improvement a run reports, for a library's
// solve that hands it to its caller with the cost (run/ImprovementReport.hpp
// reports the cost alone, from whichever stage found it).
//
// Every reporting stage holds the assignment of the cost it reports at the
// moment it reports it; the pipeline notes which stage runs and where that
// assignment lives (ImprovementHolder). Reading it costs nothing to the
// search: the stages' arrays are only read, never changed, and the
// eliminated variables get their values by a walk over the preprocessing
// solver's elimination record into storage of its own (no solve, no write
// into the solver). A run that no library watches only sets the pointers.
//
// One stage's assignment is out of reach when it reports: the SAT-based
// improvement phase on a solver of its own (a run without a CDCL solver,
// runsWithoutCdclSolver). Its best assignment reaches the search when the
// phase hands it over (SearchRounds::continueFrom), and the pipeline passes
// it on to the hand-over observer then.

#include <cstdint>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

class SrSolver;
class WeightingSolver;
struct SoftLiterals;
namespace Glucose {
class Solver;
class SimpSolver;
}  // namespace Glucose

// Where the stage that reports an improvement holds its assignment.
enum class ImprovementHolder : uint8_t {
    None,             // no stage that reports runs
    Start,            // the start assignment, per original variable (`start`)
    SrSearch,         // SrSolver's current assignment: it reports only that one
    WeightingSearch,  // WeightingSolver's best, recorded just before the report
    SolverModel,      // the SAT-based phases on the run's solver: its last model
    HandOver,         // the improvement phase on a solver of its own: out of reach
};

// Set by the pipeline as the stages begin and end; main flow only.
struct ImprovementSources {
    ImprovementHolder holder = ImprovementHolder::None;
    // The holders of a search's rounds and of the SAT-based phases between
    // them, which take turns while the search alternates with the phases.
    ImprovementHolder searchHolder = ImprovementHolder::None;
    ImprovementHolder phaseHolder = ImprovementHolder::None;
    const MaxSatInstance* working = nullptr;
    // The instance before simplification, in whose numbering the
    // preprocessing solver's record is; null or empty when none.
    const MaxSatInstance* original = nullptr;
    // Per original variable: the start's values, which the variables that
    // the working instance lacks keep (fixed ones, eliminated ones before
    // their restoration).
    const BitVector* originalStart = nullptr;
    const Glucose::SimpSolver* preprocessing = nullptr;  // when it eliminated variables
    const BitVector* start = nullptr;
    const SrSolver* srSearch = nullptr;
    const WeightingSolver* weightingSearch = nullptr;
    const Glucose::Solver* phaseSolver = nullptr;
    const SoftLiterals* softLiterals = nullptr;
};

extern ImprovementSources improvementSources;

// Clears every pointer (the end of a run). The sources-end observer, when
// one is set, is called first while the sources of a run are still set.
void clearImprovementSources();

using SourcesEndObserver = void (*)(void* context);
void setSourcesEndObserver(SourcesEndObserver observer, void* context);

// The assignment of the improvement being reported as its holder has it,
// taken at once and cheaply (a copy of the stage's bits, no pass over the
// clauses), to be turned into the original variables later, while the
// run's sources are still set: `internal` tells whether `bits` is per
// internal variable of the working instance (else per original variable).
struct ImprovementSnapshot {
    BitVector bits;
    bool internal = false;
};

// False, with `snapshot` unchanged, when the holder is None or HandOver.
bool snapshotImprovedAssignment(ImprovementSnapshot& snapshot);

// The snapshot per original variable, as readImprovedAssignment gives it.
void originalAssignmentOf(const ImprovementSnapshot& snapshot, BitVector& originalAssignment);

// The assignment of the improvement being reported, one bit per original
// variable (the reader's labels included), every eliminated variable given
// a value that satisfies the clauses removed with it. False, with
// `originalAssignment` unchanged, when the holder is None or HandOver.
bool readImprovedAssignment(BitVector& originalAssignment);

// The same for `internal`, an assignment of the working instance (one bit
// per internal variable).
void originalAssignmentOf(const BitVector& internal, BitVector& originalAssignment);

// Receives a phase's improved assignment (per original variable, as above)
// when it reaches the search while the holder is HandOver.
using HandOverObserver = void (*)(void* context, const BitVector& originalAssignment);
void setHandOverObserver(HandOverObserver observer, void* context);

// Whether a library asks for the assignments (it installs the hand-over
// observer then): a stage must not hold the variable maps packed while a
// search reports, since readImprovedAssignment reads them.
bool improvedAssignmentsWatched();

// Called by the pipeline where a phase's result reaches the search:
// `improved` per internal variable of the working instance.
void noteHandOver(const BitVector& improved);
