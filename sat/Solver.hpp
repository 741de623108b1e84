#pragma once
// Glucose::Solver: the CDCL SAT solver.
//
// Conflict-driven clause learning with two watched literals (binary clauses
// in a table of their own, blocking literals for long clauses), first-UIP
// learning with deep minimisation and binary-clause minimisation, literal
// block distance (LBD) for restarts and clause-database reduction, restart
// blocking on long trails, phase saving, and a one-time strategy adaptation
// after 100000 conflicts. Clauses live in one arena addressed by 32-bit
// offsets. That is configuration 0; configuration 1 (applyMode, or
// SolverParameters::cdclMode) adds stable and focused modes, target phases
// with rephasing, three learnt-clause tiers and vivification (ModeState.hpp).
// Either configuration can write a DRAT proof (Proof.hpp).
//
// Members are plain and public: the rest of the system sets the limits
// (restartLimit, noTimeLimit, silentRun), the phases and the assumptions
// directly between solve calls and reads the model and the clause list.
// The preprocessing subclass (SimpSolver) overrides the virtual operations.
//
// Where the techniques live: ClauseDatabase.cpp (variables, clauses,
// attach/detach, compaction), propagate.cpp, analyze.cpp, search.cpp,
// reduce.cpp, simplify.cpp, adapt.cpp; configuration 1 in modes.cpp,
// rephase.cpp, walk.cpp, tiers.cpp, vivify.cpp.

#include "sat/ActivityHeap.hpp"
#include "sat/ClauseArena.hpp"
#include "sat/Clone.hpp"
#include "sat/ModeState.hpp"
#include "sat/MovingWindow.hpp"
#include "sat/Proof.hpp"
#include "sat/Random.hpp"
#include "sat/SolverParameters.hpp"
#include "sat/SolverVector.hpp"
#include "sat/Types.hpp"
#include "sat/WatchTable.hpp"

#include <atomic>
#include <cstdint>
#include <span>

namespace Glucose {

// Indices into statisticsCounters. Entries 10, 11, 19, 20 and 23 steer the
// search (restarts, adaptation, simplification budget); the others are
// diagnostic counts.
namespace Statistic {
inline constexpr int32_t propagations = 0;      // literals propagated
inline constexpr int32_t restarts = 1;          // rounds ended by a restart
inline constexpr int32_t reductions = 2;        // clause-database reductions
inline constexpr int32_t compactions = 3;       // arena compactions
inline constexpr int32_t learntUnits = 4;       // learnt one-literal clauses
inline constexpr int32_t blockedRestarts = 5;   // LBD window cleared by restart blocking
inline constexpr int32_t removedLiterals = 6;   // literals removed by minimisation
inline constexpr int32_t discardedLearnts = 7;  // learnt clauses discarded by reduction
inline constexpr int32_t glueLearnts = 10;      // learnt clauses created with LBD <= 2
inline constexpr int32_t binaryLearnts = 11;    // learnt binary clauses created
inline constexpr int32_t problemLiterals = 19;  // literals in attached problem clauses
inline constexpr int32_t learntLiterals = 20;   // literals in attached learnt clauses
inline constexpr int32_t conflictsBeforeFirstDecision = 23;  // in a round, before its first decision
inline constexpr int32_t count = 24;
}  // namespace Statistic

class Solver : public Clone {
public:
    explicit Solver(const SolverParameters& parameters = solverParameters);
    ~Solver() override;

    // A deep copy of the solver (clauses, assignment, heuristics state);
    // the copy writes no proof.
    Clone* makeCopy() const override;

    // ---- Virtual operations (overridden by the preprocessing solver) ----

    // Adds variable v = numberOfVariables(); preferNegative sets the initial
    // phase, isDecision whether v may be decided on.
    virtual Variable createVariable(bool preferNegative = true, bool isDecision = true);
    // Makes room for `count` variables in every per-variable array at once,
    // before that many are created: grown one variable at a time they would
    // keep up to half their size in spare capacity, and each regrowth holds
    // the old and the new array together. Changes nothing else.
    virtual void reserveVariables(int32_t count);
    // Makes room for `count` more problem clauses in the clause lists (the
    // preprocessing solver's subsumption queue included), for the same
    // reasons. Changes nothing else.
    virtual void reserveProblemClauses(int32_t count);

    // After many clauses were added: compacts the clause lists (watch lists,
    // and the occurrence lists of the preprocessing solver) and gives their
    // room for growth back. Added one by one, lists leave the smaller blocks
    // they outgrew behind; this frees them. Only the lists' places in memory
    // change, not their contents or order.
    virtual void tightenLists();

    // Adds a problem clause at decision level 0. Sorts and simplifies `lits`
    // in place (duplicates and false literals dropped). Tautologies and
    // satisfied clauses are not stored (true); an empty result makes the
    // solver inconsistent (false); a unit is assigned and propagated.
    virtual bool insertClause(SolverVector<Literal>& lits);

    // Copies the live clauses into a fresh arena of the expected size.
    virtual void compactArena();

    // Decides the clauses under assumptionLiterals: 0 satisfiable
    // (modelValues filled), 1 unsatisfiable (failedAssumptions filled when
    // the assumptions are to blame, otherwise the solver becomes
    // inconsistent), 2 stopped by a limit. The flags are for the
    // preprocessing solver; this class ignores them.
    virtual TruthValue solveWithAssumptions(bool simplifyFirst, bool turnOffSimplification);

    // Discards about half of the deletable learnt clauses, worst first.
    virtual void reduceLearntClauses();

    // Moves every clause reachable from the solver's roots (watch lists,
    // reasons, clause lists) into `target` and updates the references.
    virtual void moveClausesTo(ClauseArena& target);

    // ---- Clause database (ClauseDatabase.cpp) ----

    void attachClause(ClauseRef c);
    // Lazy detaching marks the watch lists dirty; strict detaching removes
    // the entries at once.
    void detachClause(ClauseRef c, bool strict = false);
    // Detaches lazily, releases a locked clause's assignment from it, marks
    // it deleted and counts its words as wasted. A problem clause stays in
    // clauseList until the next compaction or top-level simplification
    // drops it.
    void discardClause(ClauseRef c);
    // The clause is the reason of a current assignment.
    bool isLocked(ClauseRef c) const;
    bool hasTrueLiteral(ClauseRef c) const;
    // Moves one clause reference into `target` (once per clause: later
    // references follow the forwarding reference of the relocated copy).
    void relocateClause(ClauseRef& c, ClauseArena& target);
    // Relocates the live clauses of a list into `target` and drops the
    // deleted ones from it, keeping the order of the rest.
    void relocateLiveClauses(SolverVector<ClauseRef>& clauses, ClauseArena& target);
    // Compacts when the wasted words exceed size * fraction.
    void checkGarbage(double fraction);
    void checkGarbage() { checkGarbage(wasteFraction); }
    // Dense renumbering of variables for writing a simplified formula.
    static int32_t compactVariableIndex(Variable v, SolverVector<int32_t>& mapping, int32_t& next);
    // Makes v (un)available for decisions.
    void setDecisionVariable(Variable v, bool isDecision);

    // ---- Propagation and conflict analysis (propagate.cpp, analyze.cpp) ----

    void assignLiteral(Literal p, ClauseRef reason);
    // Unit propagation over both watch tables; the conflicting clause or
    // noClause.
    ClauseRef propagateUnits();
    // First-UIP learning; `learnt` receives the clause with the asserting
    // literal first and the literal of the backtrack level second.
    void analyzeConflict(ClauseRef conflict, SolverVector<Literal>& learnt, int32_t& backtrackLevel,
                         uint32_t& lbd);
    // Number of distinct decision levels among the literals (the LBD).
    uint32_t countLevels(const Clause& c);
    uint32_t countLevels(const SolverVector<Literal>& lits);
    bool isRedundantLiteral(Literal q, uint32_t abstractLevels);
    void collectFailedAssumptions(Literal p);
    void backtrackTo(int32_t level);
    void bumpVariable(Variable v);
    void bumpClause(ClauseRef c);
    void decayActivities();

    // ---- Search (search.cpp, reduce.cpp, simplify.cpp, adapt.cpp) ----

    // One search round up to a restart (2), a model (0) or a refutation (1).
    // `conflictBudget` is the round's limit under Luby restarts.
    TruthValue searchRound(int32_t conflictBudget);
    Literal chooseDecision();
    // y^seq for round x of the Luby sequence with base y.
    static double lubyValue(double y, int32_t x);
    // Level-0 simplification: removes satisfied clauses (when the
    // propagation budget allows) and rebuilds the decision heap.
    bool simplifyAtTopLevel();
    // Discards the satisfied clauses of the list and drops them, together
    // with clauses discarded earlier, from it (order of the rest kept).
    void dropSatisfiedClauses(SolverVector<ClauseRef>& clauses);
    // Drops the clauses discarded since they were listed (order kept).
    void dropDiscardedClauses(SolverVector<ClauseRef>& clauses);
    void rebuildDecisionHeap();
    // The one-time strategy adaptation at the 100000th conflict; false when
    // the time limit stopped the call instead.
    bool adaptStrategy();
    // The wall-clock check of the search loop (unless noTimeLimit), and the
    // interrupt flag, and the stage deadline of the run (always).
    bool timeLimitReached() const;
    bool interruptRequested() const {
        return interruptFlag != nullptr && interruptFlag->load(std::memory_order_relaxed);
    }
    // The budget of the call above is used up; `readClock` allows the
    // millisecond clock to be read.
    bool callBudgetExhausted(bool readClock) const;

    // ---- Configuration 1 (modes.cpp, rephase.cpp, walk.cpp, tiers.cpp, vivify.cpp) ----

    // Selects the configuration: 0 as built (the default), 1 with the
    // modes, target phases, tiers and vivification. Call it before the
    // first solve (the constructor applies SolverParameters::cdclMode);
    // later it takes effect from the next search round. Going back from 1
    // to 0 restores the restart policy and the decisions of 0 but not the
    // settings 1 replaced (adaptation, Luby restarts, forced phases).
    void applyMode(int32_t mode);
    int32_t cdclMode() const { return modes.enabled ? 1 : 0; }
    // Mode 1's restart test for the current round.
    bool modeRestartDue(int32_t roundConflicts) const;
    // The learnt clause of a conflict was learnt with this LBD.
    void noteLearntGlue(uint32_t lbd);
    // Between search rounds, at the level the restart left: mode switch,
    // rephasing and vivification when they are due.
    void runModeMaintenance();
    void switchMode();
    // The trail's first `consistentSize` literals were propagated without
    // conflict: they become the target (and best) phases when longer than
    // the current ones.
    void updateTargetPhases(int32_t consistentSize);
    void rephase();
    // A short local search (probSAT) on the problem clauses from the saved
    // phases; its best assignment becomes the saved phases.
    void walkPhases();
    // A learnt clause took part in conflict analysis.
    void noteClauseUse(Clause& c, uint32_t newLbd);
    // Tier reduction of the learnt clauses (replaces reduceLearntClauses).
    void reduceByTiers();
    // Vivifies learnt clauses (and sometimes problem clauses); false when
    // that proves the formula unsatisfiable.
    bool vivifyClauses();
    // Shortens one clause by propagating the negations of its literals;
    // false on a level-0 conflict.
    bool vivifyClause(ClauseRef cr, bool& changed);
    // Problem clauses may be replaced (the preprocessing solver forbids it
    // while its occurrence lists are kept).
    virtual bool problemClausesReplaceable() const { return true; }

    // ---- Proof output ----

    void proofAdd(const Literal* lits, uint32_t count) {
        if (proof != nullptr) proof->addClause(lits, count);
    }
    void proofDelete(const Literal* lits, uint32_t count) {
        if (proof != nullptr) proof->deleteClause(lits, count);
    }

    // ---- Small accessors ----

    int32_t numberOfVariables() const { return variableInfo.size(); }
    int32_t numberOfAssigned() const { return assignmentTrail.size(); }
    int32_t decisionLevel() const { return levelStart.size(); }
    TruthValue variableValue(Variable v) const { return assignment[v]; }
    TruthValue literalValueOf(Literal p) const { return literalValue(assignment[variableOf(p)], p); }
    bool isTrue(Literal p) const { return assignment[variableOf(p)] == static_cast<TruthValue>(p & 1); }
    bool isFalse(Literal p) const {
        return assignment[variableOf(p)] == static_cast<TruthValue>((p & 1) ^ 1);
    }
    bool isUndefined(Literal p) const { return assignment[variableOf(p)] == truthUndefined; }
    int32_t levelOf(Variable v) const { return variableInfo[v].level; }
    ClauseRef reasonOf(Variable v) const { return variableInfo[v].reason; }
    void newDecisionLevel();
    double drawRandom() { return Glucose::drawRandom(seedState); }
    int32_t numberOfProblemClauses() const { return clauseList.size(); }
    int32_t numberOfLearntClauses() const { return learntClauses.size(); }

    // ---- Members, in declaration order ----

    SolverVector<TruthValue> modelValues;   // model after a satisfiable answer
    SolverVector<Literal> failedAssumptions;  // negations of the failing assumptions
    bool silentRun = false;                 // suppresses the solver's own comment lines

    double forceRestartFactor;    // K
    double blockRestartFactor;    // R
    double lbdWindowSize;         // capacity of lbdWindow
    double trailWindowSize;       // capacity of trailWindow
    int32_t firstReduceAt;
    int32_t reduceIncrement;
    int32_t specialReduceIncrement;
    int32_t protectLbdBound;
    bool chanseokMode;
    int32_t permanentLbdBound;
    int32_t minimizeSizeBound;
    int32_t minimizeLbdBound;
    double activityDecay;
    double activityDecayLimit;
    double clauseActivityDecay;
    double randomDecisionFrequency;
    double seedState;             // state of the pseudo-random generator
    int32_t minimizationMode;
    int32_t savedPhaseMode;
    bool randomInitialActivity;
    double wasteFraction;

    SolverVector<uint64_t> statisticsCounters;  // Statistic::count entries
    uint64_t decisionCount = 0;
    uint64_t conflictCount = 0;
    uint64_t conflictsSinceReset = 0;

    bool noTimeLimit = false;     // no wall-clock checks
    int32_t restartLimit = 0;     // search rounds per solve call; 0 unlimited
    // The budget of one solve call, for callers that need short answers
    // (the SAT-based improvement): the call ends with answer 2 once
    // conflictLimit of its conflicts have passed (0 unlimited), once the
    // run's elapsed milliseconds reach deadlineMilliseconds (0 none; the
    // clock is read before each round and every 256 conflicts), or once
    // *interruptFlag is set (read at every conflict and before every
    // propagation of the search loop, whatever noTimeLimit and restartLimit
    // say: how a run that must stop interrupts the CDCL solver; the variable
    // elimination reads it too). All three are off by default, and then the
    // search takes exactly the same steps as without.
    uint64_t conflictLimit = 0;
    int64_t deadlineMilliseconds = 0;
    const std::atomic<bool>* interruptFlag = nullptr;
    uint64_t callStartConflicts = 0;  // conflictCount when the current call began

    uint64_t reduceRound = 1;
    bool glucoseReduction;
    int32_t lubyBase;
    bool useLubyRestarts;
    bool adaptationPending;
    int32_t lubyFactor;
    bool randomizePhaseOnRestart;
    bool fixedRandomPhase;
    bool firstDescent = false;
    uint32_t randomDescentBits = 0;
    bool useForcedPhase;
    bool consistent = true;       // false once unsatisfiable at level 0

    double clauseActivityIncrement = 1.0;
    SolverVector<double> variableActivity;
    double variableActivityIncrement = 1.0;
    WatchTable longWatches;       // clauses of 3 or more literals
    WatchTable binaryWatches;     // clauses of exactly 2 literals
    SolverVector<ClauseRef> clauseList;     // problem clauses
    SolverVector<ClauseRef> learntClauses;  // deletable learnt clauses
    SolverVector<ClauseRef> keptLearnts;    // learnt clauses never deleted (Chanseok mode)
    SolverVector<TruthValue> assignment;    // per variable
    SolverVector<uint8_t> phasePreference;  // per variable: 1 decide false first, 0 true first
    SolverVector<int8_t> forcedPhase;       // per variable: +1, -1 or 0
    SolverVector<uint8_t> decisionFlags;    // per variable: may be decided on
    SolverVector<Literal> assignmentTrail;  // literals in assignment order
    SolverVector<int32_t> levelStart;       // trail index where each decision level begins
    SolverVector<VariableInfo> variableInfo;  // per variable; its size is the variable count
    int32_t propagationHead = 0;
    int32_t assignsAtLastSimplify = -1;
    int64_t simplifyPropagationBudget = 0;
    SolverVector<Literal> assumptionLiterals;  // assumptions of the next solve call
    ActivityHeap decisionHeap;
    bool purgeSatisfiedProblemClauses = true;
    SolverVector<uint32_t> levelStamps;     // indexed by level (LBD) or by variable
    SolverVector<Literal> lastLevelImpliedLits;
    ClauseArena clauseArena;
    int32_t reduceInterval;
    MovingWindow trailWindow;
    MovingWindow lbdWindow;
    float lbdTotal = 0.0f;
    SolverVector<uint8_t> seenFlags;
    SolverVector<Literal> minimizeStack;
    SolverVector<Literal> minimizeClearList;
    uint32_t stampCounter = 0;
    int32_t incrementalMode = 0;

    // Working storage that keeps the conflict loop free of allocation.
    SolverVector<Literal> learntBuffer;

    SolverVector<ClauseRef> reduceCandidates;  // tier reduction and vivification
    SolverVector<Literal> vivifyBuffer;
    SolverVector<uint8_t> savedPhases;          // phases kept across a vivification
    ModeState modes;               // configuration 1's state (unused in 0)
    ProofWriter* proof = nullptr;  // receives the DRAT proof when set

protected:
    Solver(const Solver& other) = default;
    // Points the watch tables and the heap at this object's arena and
    // activities (after a member-wise copy) and detaches the proof.
    void rebindInternalPointers();
};

// Makes solver.assumptionLiterals an exact copy of `assumptions` and solves.
TruthValue solveWithAssumptionList(Solver& solver, std::span<const Literal> assumptions);

}  // namespace Glucose
