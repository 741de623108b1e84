#pragma once
// SrSolver: the stochastic local search over complete assignments.
//
// The search maximises the objective, the summed weight of the satisfied
// clauses (a hard clause weighs topWeight); searchTotalWeight minus the
// objective is the gap. All sums of weights are WideWeight (128 bits), so
// that no sum or comparison can wrap. Each outer iteration makes a random
// number of plateau moves, perturbs the assignment (random walk), repairs the
// queued unsatisfied clauses by improvement steps and then decides whether
// the result is a new best, is accepted as the level to search from, or is
// undone.
//
// There are no variable scores and no clause weighting: a flip computes its
// own objective change while it updates the true-literal counts, and the
// weights never change.
//
// Invariants between two operations:
//  1. trueCounts[k] is the number of true literals of clause k (a duplicated
//     literal counts twice); objective is the weight of the clauses with a
//     positive count.
//  2. unsatCandidates holds every clause recorded as unsatisfied: all
//     unsatisfied clauses with literals at the start of solve and every
//     clause that a flip breaks, inserted by the flip or later from the
//     broken-clause lists of improvement steps and random walks. Satisfied
//     clauses may linger; readers filter them.
//  3. A clause is in unsatQueue at most once; inUnsatQueue marks exactly the
//     queued clauses.
//  4. currentAssignment with every variable whose changedSinceBest bit is set
//     inverted is the best assignment (objective bestObjective); likewise
//     changedSinceAccepted for the accepted level. Neither assignment is
//     stored; both are reached again by flipping back.
//  5. During an improvement step flippedInStep marks exactly the variables of
//     stepFlips.
//
// The hash sets of the search are IndexSets iterated in insertion order, the
// one fixed order that every order-dependent choice (flipping back, the next
// clause of a random walk, the order of unsatSample) follows.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "localsearch/CdclRepair.hpp"
#include "localsearch/ClauseQueue.hpp"
#include "localsearch/IndexSet.hpp"
#include "localsearch/SearchParameters.hpp"
#include "localsearch/WideWeight.hpp"

namespace Glucose { class Solver; }

// Clause index meaning "no clause" (all 32 bits set).
constexpr uint32_t kNoClause = 0xFFFFFFFFu;

class SrSolver {
public:
    // The search reads `instance` for as long as it lives and copies only
    // what it permutes or reads in its hot loops (the flat arrays below), so
    // that a large instance is not held twice. The instance must outlive the
    // search and must not change under it.
    SrSolver(const MaxSatInstance& instance, const SearchParameters& parameters,
             Glucose::Solver* satSolver, MaxSatInstance* satInstance);
    // The same search over an instance it takes over and owns.
    SrSolver(MaxSatInstance&& instance, const SearchParameters& parameters,
             Glucose::Solver* satSolver, MaxSatInstance* satInstance);
    ~SrSolver();
    SrSolver(const SrSolver&) = delete;
    SrSolver& operator=(const SrSolver&) = delete;

    // --- Search loop (solve.cpp) ------------------------------------------
    // Runs the whole search from `startAssignment` (empty keeps all false).
    // Afterwards currentAssignment is the best assignment found and
    // bestObjective its objective.
    void solve(BitVector startAssignment);
    // Builds the initial search state: generators, counts, objective, best
    // and accepted levels, the initial queue. False for an instance without
    // variables, after its gap line has been printed.
    bool beginSearch(BitVector startAssignment);
    // The outer iterations, until a limit, a stop request, a complete
    // solution or a walk without a start clause ends them.
    void runIterations();
    // Back to the best assignment, free flips of the label variables, mark.
    void finishSearch();
    void printStatistics() const;

    // --- Rounds (rounds.cpp) ------------------------------------------------
    // A caller that alternates the search with another improvement method
    // runs it in rounds: beginSearch, then runIterations with stallLimit set
    // (it also returns once iterationsSinceNewBest reaches the limit), then
    // resumeFrom with a better assignment found elsewhere, runIterations
    // again, and so on; finishSearch and the statistics at the end. The
    // iteration counter, the statistics and the best carry over between
    // rounds. With stallLimit 0 a single runIterations is the whole search.
    // The best assignment (currentAssignment with the changedSinceBest
    // parities undone), without moving the search.
    BitVector bestAssignment() const;
    // Moves the search to `assignment` by flips (so every count follows), makes
    // it the best and the accepted level when it is better than the best
    // (with the new-best line), otherwise the accepted level, and queues its
    // unsatisfied clauses for the next round's first improvement phase.
    void resumeFrom(const BitVector& assignment);

    // --- Flips (flip.cpp) -------------------------------------------------
    // Flips v, keeps invariants 1, 2 and 4, appends the clauses it breaks to
    // brokenOut and the clauses whose count goes from 1 to 2 to doubleOut
    // (when given); with recordUnsat the broken clauses enter
    // unsatCandidates. Returns the objective change.
    WeightDelta flipAndCollect(uint32_t v, std::vector<uint32_t>* brokenOut,
                               std::vector<uint32_t>* doubleOut, bool recordUnsat);
    void flipVariable(uint32_t v, bool recordUnsat);
    // Flips v only when that breaks no clause; returns the weight gained,
    // or -1 (nothing flipped).
    WeightDelta tryFreeFlip(uint32_t v);
    // The read-only pass of tryFreeFlip (TrialFlip.hpp): true, with its
    // visits counted, when flipping v would break a clause.
    bool freeFlipRefused(uint32_t v);
    // The flip of a trial that was not refused; returns the weight gained.
    WeightDelta flipFreely(uint32_t v);

    // --- Improvement step (improve.cpp) -----------------------------------
    void improveStep(uint32_t c);

    // --- Perturbations (plateau.cpp, pickUnsatClause.cpp, randomWalk.cpp) --
    void plateauMoves();
    // Weighted random choice of an unsatisfied clause, or kNoClause.
    uint32_t pickUnsatClause();
    // False when no unsatisfied clause to start from was found.
    bool randomWalk();

    // --- Repair through the CDCL solver (satRepair.cpp) ---------------------
    // Moves the search to a model of the hard clauses and a few sampled
    // unsatisfied soft clauses, starting the solver from currentAssignment.
    void repairThroughSat();

    // --- Best assignment and acceptance (acceptance.cpp, finalCheck.cpp) --
    void endIteration();
    // Records the current assignment as a new, higher best and as the
    // accepted level, with its progress line.
    void takeNewBest();
    void markBest();
    void restoreBest();
    // Recounts the satisfied weight of currentAssignment; reports every
    // unsatisfied hard clause and ends the process with status 1 when the
    // recount differs from bestObjective (under evaluationOutput: one line
    // with their number, and a mismatch is logged only, the run's check of
    // its answer then rejects the assignment).
    void finalCheck() const;
    // Under evaluationOutput: reports the gap of bestObjective when the
    // current assignment, which must be the best one, satisfies every hard
    // clause.
    void reportFeasibleBest() const;
    bool hardClausesAllSatisfied() const;

    // --- Automatic parameters (autoparam.cpp) -----------------------------
    // Acts at iterations 0, 200, 1000 and 10000 only.
    void applyAutoParameters();

    // Approximate seconds of search, estimated from the work counter.
    int32_t approximateSeconds() const;
    bool isHard(uint32_t clause) const { return clauseWeights[clause] == instance.topWeight; }
    // The gap searchTotalWeight - satisfied as printed, reduced modulo 2^64.
    uint64_t printedGap(WideWeight satisfied) const { return lowWord(searchTotalWeight - satisfied); }

    // --- State, in this order ----------------------------------------------
    BitVector assignmentBeforeStep;      // copy at the start of each step, only with veryVerbose
    // Set only when the search was given an instance to own.
    std::unique_ptr<const MaxSatInstance> ownedInstance;
    const MaxSatInstance& instance;      // read only; the flat copies below hold what the search permutes
    // Snapshots of search figures, printed with the statistics (autoparam.cpp),
    // starting from those of the instance.
    std::array<uint32_t, 16> searchFeatures{};
    int32_t maxIterations;               // outer iteration limit
    int32_t iterationsWithoutImprovement = 0;  // since the best was last reached (or last repair)
    int32_t stallLimit = 0;              // runIterations returns at this many iterationsSinceNewBest; 0 never
    int32_t iterationsSinceNewBest = 0;  // since the best last rose (repairs and ties do not reset it)
    int32_t timeoutSeconds;              // time limit, seconds since program start
    int32_t iteration = 0;               // finished outer iterations
    int32_t worseIterations = 0;         // worse iterations since the accepted level was raised to a best or restored
    WideWeight hardWeightSum = 0;        // topWeight * number of hard clauses
    int32_t numBreaks = 0;               // steps that ran out of candidates in permissive mode
    int32_t alsoWorseFlips = 0;          // permissive-mode flips that stayed, improving steps only
    int32_t onlyImproveFlips = 0;        // strict-mode flips that stayed, improving steps only
    double geomParameter;                // parameter of the perturbation-length draws
    int32_t maxStepsWorse;               // worse iterations tolerated before the best is restored
    int32_t maxRandomClauses;            // random index draws of pickUnsatClause
    int32_t innerMaxIterations;          // passes per improvement step
    int32_t perturbToWeights;            // hits among which pickUnsatClause takes the heaviest
    bool autoParamOff;                   // true: no automatic parameter rules
    double plateauParameter = 0.01;      // parameter of the plateau-move count draw
    int32_t maxStepsPerturbToSat;        // stall length that calls for a repair
    int32_t iterLimitGlucose;            // restart limit of a repair solve
    int32_t approxTimeFactor;            // approxTimeFactor * 10000 clause visits = 1 ms
    BitVector flippedInStep;             // variables flipped in the current step (invariant 5)
    std::vector<uint32_t> stepFlips;     // those variables in flip order
    IndexSet rejectedInStep;             // variables tried and undone in the current step
    IndexSet walkFlipped;                // variables flipped by the current random walk
    uint64_t searchRng;                  // Lehmer generator state
    int32_t notImprovedSteps = 0;        // steps that did not raise the objective
    int32_t improvedSteps = 0;           // steps that raised it
    int32_t bestUpdates = 0;             // times bestObjective was raised
    uint64_t clauseVisits = 0;           // occurrence entries examined by flips and trial flips
    BitVector changedSinceAccepted;      // flip parity since the accepted level was set
    IndexSet changedSinceAcceptedSet;    // every variable flipped since then (superset of set bits)
    BitVector changedSinceBest;          // flip parity since the best was recorded
    IndexSet changedSinceBestSet;        // every variable flipped since then (superset of set bits)
    BitVector currentAssignment;         // the current assignment, one bit per variable
    std::vector<int32_t> trueCounts;     // true literals per clause (invariant 1)
    WideWeight objective = 0;            // weight of the satisfied clauses
    ClauseQueue unsatQueue;              // unsatisfied clauses waiting for a step
    BitVector inUnsatQueue;              // marks the queued clauses (invariant 3)
    WideWeight stepStartObjective = 0;   // objective at the start of the current step
    WideWeight acceptedObjective = 0;    // objective of the accepted level
    WideWeight bestObjective = 0;        // highest objective recorded
    std::vector<uint32_t> unsatSample;   // unsatisfied clauses rebuilt for a random choice
    IndexSet unsatCandidates;            // clauses recorded as unsatisfied (invariant 2)
    std::vector<uint32_t> brokenClauses; // broken during the current step or walk
    std::vector<uint32_t> newlyBroken;   // broken by the last candidate flip
    std::vector<uint32_t> madeDoublySatisfied;  // count 1 -> 2 by the last candidate flip
    std::atomic<bool> stopRequested{false};     // set by the termination handler
    // The repairs: the CDCL solver (handed over or loaded at the first
    // repair), its variable map, seed and last model.
    CdclRepair cdclRepair;
    // Working storage of one repair: the chosen clauses and their literals.
    std::vector<uint32_t> repairSelection;
    std::vector<LiteralSpan> repairSpans;

    // --- Run constants and flat search data derived at construction ------
    int32_t seed;                        // seeds walkRandomState when solve starts
    bool verbose;                        // lines of the repairs
    bool veryVerbose;                    // report of undone improvement steps
    bool evaluationOutput;               // option mse, see SearchParameters
    // Clause weights, indexed by clause: a view of the instance's own
    // weights, which the flips read directly.
    WeightView clauseWeights;
    // The weight of every clause satisfied: the clause weights summed without
    // wrapping, plus the weight that instance.totalWeight still carries for
    // clauses the instance no longer holds (falsified and dropped while it
    // was built). It is congruent to instance.totalWeight modulo 2^64 and
    // equal to it whenever that total did not wrap.
    WideWeight searchTotalWeight = 0;
    // The weight of the clauses that have literals, so that only they can
    // be satisfied: the objective falls short of it exactly while such a
    // clause is unsatisfied.
    WideWeight satisfiableWeight = 0;
    // True when topWeight exceeds the sum of all soft weights: an objective
    // of at least hardWeightSum then means every hard clause is satisfied.
    bool hardWeightDominates = false;
    // The occurrence lists of instance.occurrences: the list of variable v
    // is occurrenceEntries[occurrenceStart[v] .. occurrenceStart[v + 1]),
    // read in the instance's own flat arrays. The offsets cover every
    // variable: the instance's own when its table has a list for each,
    // otherwise ownOccurrenceStarts, which extends them by empty lists.
    std::span<const uint32_t> occurrenceStart;
    std::span<const OccurrenceEntry> occurrenceEntries;
    std::vector<uint32_t> ownOccurrenceStarts;
    // Variables with two entries for one clause (a clause holding the same
    // variable twice); the trial flips of the others take a simpler pass.
    BitVector repeatsClause;
    // True when the hot per-clause and per-variable arrays exceed what the
    // caches hold, so that prefetching ahead of random accesses pays; on
    // small instances the prefetch loops are pure overhead.
    bool prefetchPays = false;
    // The clause literal lists flattened the same way: clause k holds
    // clauseLiterals[clauseLiteralStart[k] .. clauseLiteralStart[k + 1]).
    // The search reads and permutes this copy (the scans of doubly satisfied
    // clauses shuffle it in place); instance.clauses keep their order. The
    // copy has the instance's layout, so the offsets are the instance's own
    // (a single 0 of the search's own for an instance without clauses).
    std::span<const uint32_t> clauseLiteralStart;
    uint32_t emptyClauseStart = 0;
    std::vector<ModelLiteral> clauseLiterals;
    // Reused scratch of the shuffled scans over virtual copies, for the
    // long scans that fall back to a real copy (shuffledScanOfCopy).
    std::vector<uint32_t> literalBuffer;
    std::vector<uint32_t> occurrenceBuffer;
    std::vector<uint64_t> unsatSampleWeights;  // weights of unsatSample, position by position
    std::vector<uint32_t> plateauVariables;  // the drawn variables of one round of plateau moves

    static_assert(std::atomic<bool>::is_always_lock_free, "the termination handler needs a lock-free flag");

    uint32_t numVars() const { return static_cast<uint32_t>(instance.nVars); }
    uint32_t numClauses() const { return static_cast<uint32_t>(instance.nClauses); }
    ModelLiteral* mutableLiterals(uint32_t k) { return clauseLiterals.data() + clauseLiteralStart[k]; }
    const ModelLiteral* literalsBegin(uint32_t k) const { return clauseLiterals.data() + clauseLiteralStart[k]; }
    const ModelLiteral* literalsEnd(uint32_t k) const { return clauseLiterals.data() + clauseLiteralStart[k + 1]; }
    uint32_t literalCount(uint32_t k) const {
        return static_cast<uint32_t>(clauseLiteralStart[k + 1] - clauseLiteralStart[k]);
    }
    const OccurrenceEntry* occurrencesBegin(uint32_t v) const { return occurrenceEntries.data() + occurrenceStart[v]; }
    const OccurrenceEntry* occurrencesEnd(uint32_t v) const { return occurrenceEntries.data() + occurrenceStart[v + 1]; }
    bool literalIsTrue(ModelLiteral literal) const {
        return literalIsPositive(literal) == currentAssignment[literalVariable(literal)];
    }
    // Queues an unsatisfied clause for the improvement phase once and records it.
    void queueAndRecord(uint32_t clause) {
        if (!inUnsatQueue[clause]) {
            inUnsatQueue.set(clause, true);
            unsatQueue.push(clause);
        }
        unsatCandidates.insert(clause);
    }
    // Sets the bit vector of a tracking pair back to all false and empties its
    // set. Only members of the set can have a set bit, so clearing their bits
    // clears the whole vector.
    static void clearTracking(BitVector& parity, IndexSet& touched) {
        touched.clear([&](uint32_t v) { parity.set(v, false); });
    }

private:
    // Both public constructors: `owned` is null when `borrowed` is the instance.
    SrSolver(const MaxSatInstance* borrowed, std::unique_ptr<const MaxSatInstance> owned,
             const SearchParameters& parameters, Glucose::Solver* satSolver, MaxSatInstance* satInstance);

    template <bool kCollectBroken, bool kCollectDouble, bool kRecordUnsat>
    WeightDelta flipWith(uint32_t v, std::vector<uint32_t>* brokenOut, std::vector<uint32_t>* doubleOut);
};
