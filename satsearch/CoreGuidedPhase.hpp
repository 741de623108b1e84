#pragma once
// CoreGuidedPhase: lower bounds and optimality proofs by unsatisfiable cores
// (option cores), in turns with the searches like the SAT-based improvement.
//
// OLL (Andres, Kaufmann, Matheis and Schaub 2012; Morgado, Dodaro and
// Marques-Silva 2014) on the CDCL solver that holds the hard clauses, the
// same solver for the whole run, so its learnt clauses carry from turn to
// turn. Every soft clause is an entry: an assumption literal (the literal
// that implies it satisfied, see SoftLiterals) with a weight. A solve under
// the entries' assumptions that is unsatisfiable names a core, a set of
// entries of which every assignment falsifies at least one: the lower bound
// rises by their least weight m, every entry of the core loses m, and a
// totalizer over the core's falsified literals (Totalizer.hpp) gives the
// new entry "fewer than 2 of them falsified" of weight m. An entry that is
// output j of a totalizer and occurs in a core brings output j + 1 in as
// an entry of weight m. This keeps the invariant
//     cost(X) = lowerBound + sum of entry weights X falsifies
// for every assignment X of the hard clauses whose totalizer outputs are set
// to their exact counts, so a model that satisfies every entry is optimal.
// The techniques around it (stratification, weight-aware core extraction,
// core minimization, core exhaustion, hardening, the core-boosted linear
// search) have their own files.
//
// Hardening makes entries heavier than bestCost - lowerBound assumptions at
// every level; a core found with them holds for the assignments cheaper
// than the best only, so the bound proved is min(lowerBound, bestCost),
// and lowerBound >= bestCost proves the best optimal.
//
// The phase adds only implications into fresh variables (the totalizers,
// the at-most-one groups), so the solver's models restricted to the
// instance's variables stay the models of the hard clauses, and the
// search's repairs and the restoration share the solver; the one exception,
// hardening into unit clauses (HeavyEntryHardening.cpp), keeps only the
// models that satisfy soft clauses every assignment cheaper than the best,
// and the best, satisfies. Costs inside the phase are soft costs; reported
// ones add the soft literals' constant cost.

#include <cstdint>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "sat/GeneralizedTotalizer.hpp"
#include "sat/Solver.hpp"
#include "satsearch/CoreMinimization.hpp"
#include "satsearch/SoftLiterals.hpp"
#include "satsearch/Totalizer.hpp"

// The run's time limit when it has none.
inline constexpr int32_t kNoTimeLimit = 2147483647;

struct CoreGuidedSettings {
    int32_t timeoutSeconds = kNoTimeLimit;  // every solve ends before this run time
    bool verbose = false;                 // a statistics line per turn
    // Clauses the totalizers may add in all; 0: a million plus the solver's
    // problem clauses, at most four million. Beyond it the phase gives up.
    uint64_t encodingClauseLimit = 0;
    // The literals of the instance as read, when the working instance was
    // simplified from it (0: the working instance's): the size rule of the
    // linear search's bound counts them (EncodingLimit.hpp).
    uint64_t instanceLiterals = 0;
    // The techniques on top of plain OLL, each of which can be switched off.
    // (hardenIntoClauses: hardening adds the unit clauses of
    // HeavyEntryHardening.cpp as well as its assumptions.)
    bool stratify = true;
    bool weightAwareExtraction = true;
    bool minimizeCores = true;
    bool exhaustCores = true;
    bool harden = true;
    // Groups of soft clauses of which the hard clauses let at most one hold
    // (AtMostOneDetection.cpp), found by propagation before the cores.
    bool detectAtMostOnes = true;
    bool hardenIntoClauses = true;
    // After a turn whose cores ran out of time, the next turn ends with a
    // linear search over the reformulated objective (CoreBoostedSearch.cpp):
    // its second half when the gap is at most an eighth of the upper bound,
    // else its last quarter.
    bool coreBoostedSearch = true;
    // On an instance whose cost is the same for every assignment and its
    // complement (ComplementSymmetry.hpp), every solve assumes one variable
    // true.
    bool breakComplementSymmetry = true;
    // Every other turn is such a linear search, stalled or not, and a turn
    // of cores ends after this many cores (0: no limit): to exercise the
    // linear search on instances the cores alone settle at once.
    bool alternateEveryTurn = false;
    uint32_t coresPerTurn = 0;
};

// The length of a turn that starts `now` (milliseconds of the run) before
// the run's `limit`: at most a quarter of the time left and at most the
// time so far; half the time left while the search finds nothing and the
// run has a time limit; at least 200 ms.
int64_t coreTurnMilliseconds(int64_t now, int64_t limit, bool timeLimited, bool searchStalled);

class CoreGuidedPhase {
public:
    CoreGuidedPhase(const MaxSatInstance& workingInstance, const SoftLiterals& soft, Glucose::Solver& solver,
                    const CoreGuidedSettings& settings);

    // One turn from `best`, the search's best assignment (its cost is the
    // upper bound of hardening and of the proof). True when a model cheaper
    // than it was found, which is then in `improved` (reported through
    // reportImprovedCost). A proof sets bestProvedOptimal, a refutation of
    // the hard clauses hardClausesRefuted; each rise of the bound is a log
    // line "cores: lower bound N".
    // With `searchStalled` (the search found nothing since the last turn)
    // the turn may take up to half the time left.
    bool takeTurn(const BitVector& best, BitVector& improved, bool searchStalled = false);

    // Without a solve: proves `best` optimal when it costs no more than the
    // bound (a best without falsified soft clauses always).
    void proveIfBoundReached(const BitVector& best);

    // The soft cost of `assignment` (kInfeasible when it breaks a hard
    // clause), to compare assignments by.
    uint64_t softCostOf(const BitVector& assignment) const { return soft_.softCostOf(instance_, assignment); }
    bool provedOptimal() const { return provedOptimal_; }
    // The phase can still raise its bound: no proof, refutation or giving up.
    bool atWork() const { return !provedOptimal_ && !refuted_ && !givenUp_; }
    bool refutedHardClauses() const { return refuted_; }
    bool lowerBoundRoseInLastTurn() const { return roseInTurn_; }
    // The proved bound as reported costs count it.
    uint64_t reportedLowerBound() const;
    // The closing line: cost of `result` beside the last lower bound.
    void logFinalStatistics(const BitVector& result) const;

    // --- Statistics over all turns -------------------------------------------
    uint64_t solveCount = 0;
    uint64_t coreCount = 0;
    uint64_t modelCount = 0;
    uint64_t levelCount = 0;                    // stratification levels that were satisfiable
    uint64_t coresBeforeFirstRelaxation = 0;    // the disjoint cores of the first round
    uint64_t exhaustedSteps = 0;                // bound rises by core exhaustion
    uint64_t encodingClauses = 0;               // clauses of all totalizers
    uint64_t linearTurns = 0;                   // turns of the core-boosted linear search
    uint64_t linearModels = 0;                  // cheaper models it found
    uint64_t atMostOneGroups = 0;               // groups of mutually exclusive soft clauses
    uint64_t hardenedEntries = 0;               // soft clauses made unit clauses by hardening
    // The variable of the working instance assumed true by complement
    // symmetry, or -1.
    int32_t symmetryVariable() const { return symmetryVariable_; }

private:
    // An assumption literal with its weight; totalizer >= 0 when it is
    // "fewer than `output` inputs of that totalizer true".
    struct Entry {
        Glucose::Literal assumed;
        uint64_t weight;
        int32_t totalizer;
        uint32_t output;
    };
    // A core whose totalizer waits for the next satisfiable answer (weight-
    // aware extraction): its entries are pendingEntries_[begin, end).
    struct PendingCore {
        uint32_t begin;
        uint32_t end;
        uint64_t weight;
    };

    // --- CoreGuidedPhase.cpp: the turn, models, proofs, log lines ---
    Glucose::TruthValue solve(std::span<const Glucose::Literal> assumptions, uint64_t conflictBudget);
    void takeModel();
    bool timeLeft() const;
    void noteLowerBound();
    void proveBest();
    void giveUp(const char* reason);
    void noteRefuted();

    // --- Stratification.cpp: the assumptions of the next solve ---
    void initialiseThreshold();
    void collectAssumptions();
    // After a satisfiable answer: false when every entry was assumed.
    bool lowerThreshold();
    // upperBound - lowerBound while hardening applies, else 0: entries
    // heavier than it are assumed at every level.
    uint64_t hardeningSlack() const;

    // --- OllRelaxation.cpp: cores and totalizers ---
    // The entries of the failed assumptions in core_ (cleared when none).
    void readCore();
    void processCore();
    // Adds the totalizers of the pending cores; false when the encodings
    // would not fit (the phase gives up) or a stop request came first (the
    // rest waits).
    bool relaxPendingCores();
    void addEntry(Glucose::Literal assumed, uint64_t weight, int32_t totalizer, uint32_t output);
    bool extendTotalizer(Totalizer& totalizer, uint32_t bound);
    void exhaust(size_t entry);

    // --- HeavyEntryHardening.cpp ---
    // Soft entries heavier than hardeningSlack() become unit clauses.
    void hardenHeavyEntries();

    // --- AtMostOneDetection.cpp: groups of mutually exclusive entries ---
    // Probes the soft entries from where the last turn stopped until the
    // deadline, relaxing each group found.
    void detectAtMostOnes();
    // Propagates `assumed` on a new decision level and lists the entries it
    // falsifies; false (and none) on a conflict or an assigned literal.
    bool probeExcluded(Glucose::Literal assumed, std::vector<uint32_t>& falsified);
    // Relaxes the group in group_: the bound rises by (size - 1) times its
    // least weight, and "some member holds" becomes an entry.
    void relaxAtMostOne();

    // --- CoreBoostedSearch.cpp: linear search over the reformulated objective ---
    // Runs until the turn's deadline, a proof or a refutation.
    void runBoostedSearch();
    // Encodes "falsified entry weight <= upperBound_ - lowerBound_ - 1" over
    // the current entries when the bound rose since the last encoding;
    // false when no encoding is usable.
    bool encodeBoostedBound();
    // Proves the best optimal when the bound has reached it (true then).
    bool proveIfReached();
    // The weight output k of totalizer t carries in the reformulated
    // objective: its core's weight less what cores took from the output.
    uint64_t residualWeight(size_t t, uint32_t k) const;
    // Records that a core took `weight` from `entry`.
    void noteTaken(const Entry& entry, uint64_t weight);

    // --- ComplementSymmetry.cpp: the assumption of a symmetric instance ---
    // Chooses symmetryLiteral_ when the instance and the solver allow it.
    void breakComplementSymmetry();
    // The solver's phases from `assignment`, or from its complement when
    // that agrees with the symmetry assumption.
    void setPhasesFrom(const BitVector& assignment);
    // The assumptions every solve starts with: the symmetry literal or none.
    std::span<const Glucose::Literal> fixedAssumptions() const {
        return {&symmetryLiteral_, symmetryVariable_ >= 0 ? size_t{1} : size_t{0}};
    }

    // --- CoreMinimization.cpp (through minimizeCore) ---
    void minimizeCurrentCore();

    const MaxSatInstance& instance_;
    const SoftLiterals& soft_;
    Glucose::Solver& solver_;
    CoreGuidedSettings settings_;
    uint64_t clauseLimit_ = 0;
    uint64_t boostedSizeLimit_ = UINT64_MAX;  // the linear search's bound on a large instance

    std::vector<Entry> entries_;
    // Per entry made for a soft clause (the first entries): a soft clause
    // index whose literal it assumes.
    std::vector<uint32_t> entrySoft_;
    std::vector<int32_t> entryOfLiteral_;  // per solver literal code: entry assuming it, or -1
    std::vector<Totalizer> totalizers_;
    std::vector<uint64_t> totalizerWeight_;          // per totalizer: the weight of its core
    std::vector<std::vector<uint64_t>> takenFrom_;   // per totalizer and output: weight cores took
    BitVector excluded_;                   // per entry: out of the assumptions until the relaxation
    std::vector<PendingCore> pending_;
    std::vector<uint32_t> pendingEntries_;

    uint64_t lowerBound_ = 0;              // soft units; valid as min(lowerBound_, bestSoft_)
    uint64_t threshold_ = 1;               // stratification: entries of this weight and more are assumed
    uint64_t printedBound_ = 0;            // the last reported bound printed
    bool boundPrinted_ = false;
    bool provedOptimal_ = false;
    bool refuted_ = false;
    bool givenUp_ = false;
    bool relaxedOnce_ = false;
    bool roseInTurn_ = false;
    bool improvedInTurn_ = false;
    int64_t deadline_ = 0;                 // elapsed milliseconds at which the turn ends
    uint64_t phaseMilliseconds_ = 0;

    BitVector best_;
    uint64_t bestSoft_ = SoftLiterals::kInfeasible;
    // The lowest soft cost of an assignment seen: the upper bound of
    // hardening, under which the cores found since hold.
    uint64_t upperBound_ = SoftLiterals::kInfeasible;
    CoreMinimizer minimizer_;
    int32_t symmetryVariable_ = -1;
    Glucose::Literal symmetryLiteral_ = Glucose::undefinedLiteral;
    BitVector phaseSource_;

    // The core-boosted linear search: its encoding over the entries as they
    // were at lowerBound_ == boostedBase_, and whether the next turn is one.
    Glucose::GeneralizedTotalizer boosted_;
    bool boostedEncoded_ = false;
    bool boostedOff_ = false;
    uint64_t boostedBase_ = 0;
    uint64_t boostedRefusedGap_ = 0;       // the gap of the last encoding that did not fit
    bool boostedTurnNext_ = false;         // alternating: the next turn is a linear search
    bool coresStalled_ = false;            // the last turn's cores ran out of time
    uint64_t turnsTaken_ = 0;
    Glucose::SolverVector<Glucose::Literal> boundAssumptions_;
    std::vector<Glucose::WeightedLiteral> boostedInputs_;
    std::vector<uint32_t> boostedReach_;

    // The detection of at-most-one groups: the soft entries heaviest first,
    // the next one to probe, and the entries in a group already.
    bool atMostOneDone_ = false;
    std::vector<uint32_t> atMostOneOrder_;
    size_t atMostOneCursor_ = 0;
    uint64_t seedsProbed_ = 0;
    BitVector grouped_;
    std::vector<uint32_t> probeFalsified_;
    std::vector<uint32_t> candidates_;
    std::vector<uint32_t> group_;
    BitVector marked_;                     // per entry: falsified by the probe at hand
    Glucose::SolverVector<Glucose::Literal> groupClause_;
    Glucose::SolverVector<Glucose::Literal> hardenedUnit_;

    // Working storage of the solves.
    std::vector<uint32_t> order_;          // entries of the next assumptions, heaviest first
    std::vector<Glucose::Literal> assumptions_;
    std::vector<uint32_t> core_;           // entries of the last core
    std::vector<Glucose::Literal> coreLiterals_;
    std::vector<Glucose::Literal> inputs_;
};
