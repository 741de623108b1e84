#pragma once
// Glucose::SimpSolver: the CDCL solver with preprocessing of the problem
// clauses at decision level 0.
//
// Three techniques, in the style of SatELite (Eén and Biere, "Effective
// Preprocessing in SAT through Variable and Clause Elimination", 2005):
// - backward subsumption: a clause removes every clause it subsumes
//   (subsume.cpp);
// - self-subsuming resolution: a clause C ∨ x strengthens D ∨ ¬x with C ⊆ D
//   to D (subsume.cpp); level-0 units take part through a one-literal
//   helper clause;
// - bounded variable elimination by clause distribution: a variable is
//   replaced by all non-tautological resolvents of its clauses when that
//   does not increase the clause count by more than growLimit and no
//   resolvent is longer than resolventLengthLimit (eliminate.cpp).
// The clauses removed with an eliminated variable are kept in
// eliminationRecord so that a model of the simplified clauses can be
// extended to the eliminated variables (extend.cpp). Compaction of the
// arena relocates the preprocessing references too (SimpCompaction.cpp).
//
// Invariants while preprocessingActive is set:
// - every live problem clause (clauseList) is in the occurrence list of each
//   of its variables; lists may also hold deleted clauses until cleaned;
// - occurrenceCounts[l] is the number of live problem clauses containing l;
// - a variable that is frozen, eliminated or assigned is never eliminated;
//   eliminated variables are non-decision variables without clauses.
// Clause marks: 0 live, 1 deleted, 2 temporarily while gathering the
// subsumption queue (to queue each clause once).
//
// Frozen variables (set by the caller, and assumption variables for the
// duration of one solve call) are never eliminated.

#include "sat/ClauseQueue.hpp"
#include "sat/EliminationHeap.hpp"
#include "sat/OccurrenceLists.hpp"
#include "sat/Solver.hpp"

#include <cstdint>

namespace Glucose {

// Result of the subsumption test when a clause does not subsume another.
inline constexpr Literal noSubsumption = -3;

class SimpSolver : public Solver {
public:
    explicit SimpSolver(const SolverParameters& parameters = solverParameters);
    ~SimpSolver() override;

    Clone* makeCopy() const override;

    // ---- Overrides ----

    // Also adds the variable's frozen and eliminated flags and, while
    // preprocessing, its occurrence list and counts and makes it a
    // candidate for elimination.
    Variable createVariable(bool preferNegative = true, bool isDecision = true) override;
    void reserveVariables(int32_t count) override;
    void reserveProblemClauses(int32_t count) override;
    // While preprocessing, a stored clause is queued for subsumption and
    // entered into the occurrence lists of its variables.
    bool insertClause(SolverVector<Literal>& lits) override;
    void tightenLists() override;
    // Keeps the arena's extra word (the abstraction) for problem clauses and
    // relocates the preprocessing references too.
    void compactArena() override;
    // Moves only the preprocessing references: occurrence lists, the
    // subsumption queue and the helper clause.
    void moveClausesTo(ClauseArena& target) override;
    // With simplifyFirst and while preprocessing, freezes the assumption
    // variables for this call and eliminates first; extends every model to
    // the eliminated variables.
    TruthValue solveWithAssumptions(bool simplifyFirst, bool turnOffSimplification) override;
    // Vivification may replace problem clauses only once the occurrence
    // lists are no longer kept.
    bool problemClausesReplaceable() const override { return !preprocessingActive; }

    // ---- Preprocessing (SimpSolver.cpp, subsume.cpp, eliminate.cpp, extend.cpp) ----

    // Removes a problem clause, keeping the occurrence counts, the
    // occurrence lists (lazily) and the elimination heap up to date.
    void removeClause(ClauseRef c);
    // Restores the heap position of v after its counts changed, or makes v a
    // candidate again when it may still be eliminated.
    void updateEliminationCandidate(Variable v);
    // Removes literal l from clause c (self-subsuming resolution); false when
    // this leaves a conflict at level 0. A caller that is walking the
    // occurrence list of var(l) removes c from it itself.
    bool shortenClause(ClauseRef c, Literal l, bool removeFromOccurrenceList = true);
    // Queues every live clause containing a touched variable.
    void gatherTouchedClauses();
    // Backward subsumption and strengthening with every queued clause and
    // every level-0 unit not yet used; false on unsatisfiability.
    bool runSubsumptionQueue(bool verbose);
    // Subsumption and elimination until nothing changes (or the time budget
    // of one sixth of globalTimeLimit is used up); false on unsatisfiability.
    bool eliminateVariables(bool turnOffElimination);
    // Replaces v by its resolvents when the limits allow it; true also when
    // it refuses, false only on unsatisfiability.
    bool tryEliminateVariable(Variable v);
    // Gives the eliminated variables values that satisfy their removed
    // clauses, latest elimination first.
    void completeModel();
    // Drops deleted clauses from the dirty occurrence lists and clauseList.
    void purgeDeletedClauses();
    // Gives back the memory of the watch tables (and, while preprocessing,
    // of the occurrence lists) when most of it is no longer in use.
    void shrinkSparseLists();

    // Marks v as never to be eliminated (or releases it).
    void setFrozen(Variable v, bool frozen);
    bool isEliminated(Variable v) const { return eliminatedFlags[v] != 0; }
    // Ends preprocessing for good: later solves search the simplified
    // clauses and eliminate nothing more, so the occurrence lists, counts
    // and queues of the preprocessing are freed now rather than at the
    // next compaction (which would free them anyway).
    void finishPreprocessing() {
        preprocessingActive = false;
        releasePreprocessingStructures();
        shrinkSparseLists();
    }

    // ---- Members, in declaration order ----

    int32_t growLimit;                   // clauses an elimination may add
    int32_t resolventLengthLimit;        // longest resolvent allowed; -1 no limit
    int32_t subsumeSizeLimit;            // candidates this long are not checked; -1 no limit
    double eliminationGarbageFraction;   // compaction threshold during elimination
    bool eliminationEnabled;             // variables may be eliminated
    bool preprocessingActive = true;     // structures maintained, solve calls may eliminate

    // Removed clauses: per clause its literal codes, the eliminated
    // variable's literal first, followed by the length.
    SolverVector<uint32_t> eliminationRecord;
    SolverVector<uint8_t> touchedFlags;  // per variable
    OccurrenceLists occurrenceLists;     // per variable
    SolverVector<int32_t> occurrenceCounts;  // per literal
    EliminationHeap eliminationCandidates;
    ClauseQueue pendingSubsumers;
    SolverVector<uint8_t> frozenFlags;      // per variable
    SolverVector<uint8_t> eliminatedFlags;  // per variable
    int32_t unitsChecked = 0;            // trail prefix already used for subsumption
    int32_t touchedCount = 0;            // touch events since the last gathering
    ClauseRef unitHelperClause = noClause;  // one-literal scratch clause

    // Working storage.
    SolverVector<uint8_t> literalMarks;     // per literal, clear between uses
    SolverVector<Variable> frozenForCall;   // assumption variables frozen by this call
    SolverVector<ClauseRef> positiveClauses, negativeClauses;
    SolverVector<Literal> resolventBuffer;

protected:
    SimpSolver(const SimpSolver& other) = default;

private:
    // Subsumption test of c against d: noSubsumption, undefinedLiteral when
    // c subsumes d, or the literal x of c that occurs negated in d (so that
    // d can drop ¬x). Uses literalMarks holding the literals of c.
    Literal subsumptionTest(const Clause& c, const Clause& d) const;
    // Resolvent of p and n on v: false for a tautology; otherwise its
    // length. With `output` the literals are also written there.
    bool resolve(ClauseRef p, ClauseRef n, Variable v, int32_t& length, SolverVector<Literal>* output);
    // Appends the record of a removed clause with v's literal first.
    void recordClause(ClauseRef c, Variable v);
    void releasePreprocessingStructures();
};

}  // namespace Glucose
