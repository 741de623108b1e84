#pragma once
// CdclRepair: the repair of a stalled local search through the CDCL solver,
// shared by both searches.
//
// A search that has stalled hands over a few clauses it cannot satisfy and
// its current assignment; the solver looks for a model of the hard clauses
// together with those clauses, starting its decisions from the assignment
// (its phases are set to it) under a small restart budget, so that the model
// tends to lie close to where the search is. The search then moves there by
// its own flips. Which clauses to hand over is the search's choice.
//
// The chosen clauses must not stay in the solver: clauses of two or more
// literals are inserted for one solve and discarded right after it, and
// unit clauses are passed as assumptions, which leave no trace. Only a
// clause that the solver itself shortens to a unit at level 0 becomes a
// lasting fact (a warning says so when it cannot be taken back).
//
// A run that started without the SAT-based start has no solver; the first
// repair then loads the hard clauses of satInstance into a plain solver of
// its own and keeps it for later repairs.

#include <cstdint>
#include <memory>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

namespace Glucose { class Solver; }

// The literals of one clause handed to a repair, in the search's numbering.
struct LiteralSpan {
    const ModelLiteral* begin;
    const ModelLiteral* end;
};

class CdclRepair {
public:
    // Neither the solver nor the instance is owned; either may be null
    // (without satInstance no repair is possible).
    CdclRepair(Glucose::Solver* solver, MaxSatInstance* satInstance);
    ~CdclRepair();
    CdclRepair(const CdclRepair&) = delete;
    CdclRepair& operator=(const CdclRepair&) = delete;

    bool available() const { return satInstance != nullptr; }
    bool attached(uint32_t numVars) const { return satVariableOf.size() == numVars; }
    // Builds satVariableOf for a search whose variable v has the original
    // index internalToOriginal[v]; without a solver first loads satInstance's
    // hard clauses into a plain solver owned here (none when the stage
    // deadline stopped the loading: the repair stays unattached and solves
    // nothing).
    void attach(const std::vector<int32_t>& internalToOriginal, uint32_t numVars);
    // One solve with `clauses` added to the hard clauses and the phases of
    // `phases` (one bit per search variable). True when a model was found;
    // satModel then holds it per search variable. Needs attach first; false
    // without a solver.
    bool solve(const std::vector<LiteralSpan>& clauses, const BitVector& phases, int32_t restartLimit,
               bool verbose);
    // Removes the clauses stored by the current repair from the solver.
    void discardRepairClauses();

    double satSeed = 1.0;                // seed of the next repair solve
    Glucose::Solver* satSolver;          // CDCL solver for repairs; may be null until attach
    MaxSatInstance* satInstance;         // instance whose numbering satSolver uses; not owned
    BitVector satModel;                  // model of the last successful repair
    // Clauses of two or more literals inserted into satSolver by the
    // repairs so far: what the solver learnt since need not follow from the
    // hard clauses alone, though the inserted clauses are gone again.
    uint64_t insertedClauseCount = 0;
    // The solver of the repairs when the run had none to hand over.
    std::unique_ptr<Glucose::Solver> ownedSatSolver;
    // Per search variable, its solver variable (through the original index
    // and satInstance's numbering); built by attach.
    std::vector<int32_t> satVariableOf;
    // Working storage of one repair: the sorted solver literals of the
    // clauses it stored (clause j is
    // repairClauseLiterals[repairClauseStarts[j] .. repairClauseStarts[j + 1])).
    std::vector<int32_t> repairClauseLiterals;
    std::vector<uint32_t> repairClauseStarts;
    std::vector<int32_t> repairScratch;
};
