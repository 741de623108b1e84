#pragma once
// WeightingSolver: local search with dynamic clause weights and cached
// variable scores (the family of SATLike 3.0, NuWLS and SPB-MaxSAT).
//
// Every clause has its original weight, used only for the cost, and a
// dynamic weight that drives the search. score(x) is the dynamic weight of
// the falsified clauses that flipping x would satisfy minus the dynamic
// weight of the satisfied clauses it would falsify. A step flips a variable
// of positive score ("decreasing") when there is one, chosen by best from
// multiple selections; at a local optimum the weights are updated
// (clauseWeighting.cpp) and a variable of a falsified clause is flipped
// (weightingStep.cpp). Whenever every hard clause holds and the cost is
// below the best, the assignment becomes the new best.
//
// The search works on flat clause and occurrence arrays. Clauses are
// renumbered, the hard ones first: clause c is hard exactly when c <
// numHardClauses. Within a clause every variable occurs once (duplicate
// literals are merged); clauses with a complementary pair always hold and
// are left out, empty clauses are always falsified and are only counted
// (constantCost, emptyHardClauses). When the instance's own arrays already
// have that form (its hard clauses come first, no clause is empty or
// repeats a variable, and it holds its occurrence lists) a search whose
// settings allow it reads them where they are instead of building a copy
// (sharesInstanceArrays): the literals, the occurrence lists, both offset
// tables, the weights and the fixed values; the instance then must outlive
// the search unchanged. Its lists are the ones the search would build,
// except that a label's list holds the label's unit first; a unit clause has
// no other variable, so a flip takes the same steps in either order.
//
// Invariants between two operations (checked by checkInvariants):
//  1. trueCount[c] is the number of true literals of clause c; with
//     trueCount[c] > 0, trueXor[c] is the exclusive or of the indices of
//     their variables, so that with trueCount[c] == 1 it is the single true
//     variable, and with trueCount[c] == 0 it is the clause's place in its
//     falsified array (FalsifiedSet.hpp).
//  2. score[x] is the score of x under the dynamic weights.
//  3. decreasing holds exactly the variables with score > 0.
//  4. falsifiedHard and falsifiedSoft hold exactly the hard and the soft
//     clauses with trueCount 0; falsifiedSoftWeight is the summed original
//     weight of falsifiedSoft.
//  5. bestValues is the best assignment (all false before the first
//     record); unless trailOverflowed, flippedSinceBest lists every
//     variable flipped since it was recorded (repeats allowed), so that
//     recording the current assignment sets only those.
//
// The search runs in rounds (runRound): a round starts from a given
// assignment and runs until a limit, a stop request, a stall or an
// assignment that satisfies every clause; the best assignment, the flip
// count and the statistics carry over to the next round. The first round
// starts with fresh weights, and so does every SPB round; a later NuWLS
// round goes on with the weights learnt so far. Within an SPB round,
// settings.restartFlips flips without a new best restart the search from
// the best assignment with fresh weights; in any round settings.repairFlips
// flips without a feasible assignment call the CDCL repair.
//
// Costs are exact: original weights are 64-bit and every sum of them is
// WideWeight (128 bits). Dynamic weights and scores are int64: they grow by
// small increments from small starts, far below 2^63 in any feasible run
// (SPB's geometric growth is halved back well before, rescaleWeights).

#include <cstdint>
#include <vector>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"
#include "localsearch/CdclRepair.hpp"
#include "localsearch/FalsifiedSet.hpp"
#include "localsearch/LabelFolding.hpp"
#include "localsearch/OffsetTable.hpp"
#include "localsearch/Random.hpp"
#include "localsearch/SoftInitialWeights.hpp"
#include "localsearch/SwapSet.hpp"
#include "localsearch/TrueCounts.hpp"
#include "localsearch/WeightingParameters.hpp"
#include "localsearch/WideWeight.hpp"

namespace Glucose { class Solver; }

// Why a round ended.
enum class RoundEnd { Limit, Stop, Stall, Complete };

class WeightingSolver {
public:
    // Reads `instance` here, and later its clause and occurrence arrays when
    // they are shared (see above); the solver and satInstance are handed to
    // the CDCL repair (not owned, may be null).
    WeightingSolver(const MaxSatInstance& instance, const WeightingSettings& settings,
                    Glucose::Solver* satSolver, MaxSatInstance* satInstance);
    WeightingSolver(const WeightingSolver&) = delete;
    WeightingSolver& operator=(const WeightingSolver&) = delete;

    // --- Rounds (weightingSearch.cpp) -------------------------------------
    // One round from `start` (one bit per variable; shorter means false
    // beyond), the instance's fixed values applied on top. It ends at the
    // flip or time limit, on a stop request (runStopRequested), after
    // `stallFlips` flips without a new best (0: no stall limit) or when
    // every clause holds.
    RoundEnd runRound(const BitVector& start, uint64_t stallFlips = 0);
    // The best assignment so far: the first one recorded is the start of
    // the first round; later ones must satisfy more hard clauses or, all of
    // them satisfied, cost less.
    BitVector bestAssignment() const;
    // Gives every folded label in `assignment` the value of its unit
    // literal's best choice under the values `assignment` gives the
    // variables of the search's clauses (a folded label is none of them).
    void setFoldedLabels(BitVector& assignment) const;
    bool bestIsFeasible() const { return bestFeasible; }
    // The best cost as gap on the working instance (valid when feasible).
    WideWeight bestCost() const { return bestCostValue; }
    void printStatistics() const;

    // --- State building and flips (weightingFlip.cpp) ---------------------
    // Sets the assignment and rebuilds counts, scores and the falsified and
    // decreasing sets from scratch.
    void loadAssignment(const BitVector& start);
    // Recomputes every score and the decreasing set from the counts.
    void rebuildScores();
    // Flips x and updates invariants 1 to 5.
    void flip(uint32_t x);
    // Adds delta to the dynamic weight of c and updates the scores it
    // changes (invariants 2 and 3). Inline: the weight updates call it for
    // every clause they change, up to every soft clause per update.
    [[gnu::always_inline]] void changeWeight(uint32_t c, int64_t delta) {
        weight[c] += delta;
        if (trueCount[c] == 0) {
            for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l) addScore(literalVariable(*l), delta);
        } else if (trueCount[c] == 1) {
            addScore(trueXor[c], -delta);
        }
    }
    // Recomputes everything from the clauses and checks invariants 1 to 4
    // (for tests; returns false at the first difference).
    bool checkInvariants() const;

    // --- Weighting schemes (clauseWeighting.cpp) --------------------------
    // Sets the dynamic weights of a fresh round (no scores updated).
    void initialiseWeights();
    // The update at a local optimum.
    void updateWeights();
    // NuWLS: the soft weights leave their pre-feasible value 1 for the
    // normalised initial weights (at the first feasible assignment of a round).
    void raiseSoftWeightsToInitial();
    // SPB: halves every dynamic weight once the soft weights near the range
    // the scores can hold, then rebuilds the scores.
    void rescaleWeights();

    // --- Steps (weightingStep.cpp) ----------------------------------------
    // One step: picks and flips one variable. False when every clause holds.
    bool step();
    // Best from multiple selections among the decreasing variables.
    uint32_t pickDecreasing();
    // The variable to flip in a falsified clause at a local optimum.
    uint32_t pickInClause(uint32_t c);
    // True when x is the better of two candidates: higher score, ties to the
    // one flipped longer ago (then the one seen first).
    bool better(uint32_t x, uint32_t y) const {
        return score[x] > score[y] || (score[x] == score[y] && lastFlipSinceBase[x] < lastFlipSinceBase[y]);
    }
    // The flip count when x was last flipped (0: never); exact within the
    // last 2^31 flips, see lastFlipSinceBase.
    uint64_t lastFlipOf(uint32_t x) const { return lastFlipBase + lastFlipSinceBase[x]; }

    // --- Best assignment, repair, restart (weightingSearch.cpp) ----------
    // Records the current assignment as the best when it is better.
    void noteCurrent();
    void recordBest();
    // Moves the search to a model of the hard clauses (and a few falsified
    // soft clauses) found by the CDCL solver from the current assignment.
    void repairThroughSat();
    // The cost of the current assignment (valid when every hard clause holds).
    WideWeight currentCost() const { return constantCost + falsifiedSoftWeight; }
    bool currentFeasible() const { return falsifiedHard.empty() && emptyHardClauses == 0; }

    uint32_t numVars() const { return numVariables; }
    uint32_t numClauses() const { return static_cast<uint32_t>(originalWeight.size()); }
    bool isHard(uint32_t c) const { return c < numHardClauses; }
    const ModelLiteral* literalsBegin(uint32_t c) const { return clauseLiterals + clauseStart[c]; }
    const ModelLiteral* literalsEnd(uint32_t c) const { return clauseLiterals + clauseStart[c + 1]; }
    const OccurrenceEntry* occurrencesBegin(uint32_t x) const { return occurrences + occurrenceStart[x]; }
    const OccurrenceEntry* occurrencesEnd(uint32_t x) const { return occurrences + occurrenceStart[x + 1]; }
    bool literalTrue(ModelLiteral literal) const {
        return value[literalVariable(literal)] == (literalIsPositive(literal) ? 1 : 0);
    }

    // --- Run settings and constants ----------------------------------------
    WeightingSettings settings;
    WeightingConstants constants;
    bool weighted = false;               // the soft clauses do not all weigh the same
    // The probabilities of the constants as generator thresholds.
    uint64_t randomDecreasingThreshold = 0;
    uint64_t randomWalkThreshold = 0;
    uint64_t hardSmoothThreshold = 0;
    uint64_t softSmoothThreshold = 0;
    int64_t spbGrowthFraction = 0;       // SPB: (r - 1) * 2^24, rounded

    // --- The instance, flat (built by the constructor) ---------------------
    uint32_t numVariables = 0;
    uint32_t numHardClauses = 0;         // clauses 0 .. numHardClauses - 1 are hard
    OffsetTable clauseStart;             // clause c: clauseLiterals[clauseStart[c] .. clauseStart[c + 1])
    const ModelLiteral* clauseLiterals = nullptr;  // ownClauseLiterals or the instance's
    OffsetTable occurrenceStart;         // variable x: occurrences[occurrenceStart[x] .. occurrenceStart[x + 1])
    const OccurrenceEntry* occurrences = nullptr;  // clause and sign of x there: ownOccurrences or the instance's
    bool sharesInstanceArrays = false;   // the arrays above and below are the instance's
    std::vector<ModelLiteral> ownClauseLiterals;   // empty when shared
    std::vector<OccurrenceEntry> ownOccurrences;   // empty when shared
    // Per clause (topWeight for a hard one), by dictionary: the instance's
    // weights when the arrays are shared, else ownWeights.
    WeightView originalWeight;
    ClauseWeights ownWeights;
    // The cost every assignment has: the weight of the clauses the instance
    // dropped as falsified and of its empty soft clauses.
    WideWeight constantCost = 0;
    uint32_t emptyHardClauses = 0;       // empty hard clauses: nothing is feasible
    // Per variable: 1 true, -1 false, 0 free (applied at a round start); the
    // instance's when the arrays are shared, else ownFixedValues.
    const int8_t* fixedValues = nullptr;
    std::vector<int8_t> ownFixedValues;
    std::vector<int32_t> internalToOriginal;  // per variable, for the repair's numbering (empty without repair)
    // Labels folded back into their clauses (LabelFolding.hpp): the label
    // occurs in no clause of the search; its unit literal is true exactly
    // when `clause` is satisfied (always when the clause was left out as
    // always satisfied, kAlwaysSatisfied), which the best assignment and the
    // repair's phases give it.
    struct FoldedLabel {
        static constexpr uint32_t kAlwaysSatisfied = UINT32_MAX;
        uint32_t variable;
        uint32_t clause;
        bool unitPositive;
    };
    std::vector<FoldedLabel> foldedLabels;

    // --- Search state -------------------------------------------------------
    std::vector<uint8_t> value;          // current assignment, 0 or 1 per variable
    TrueCounts trueCount;                // invariant 1
    std::vector<uint32_t> trueXor;       // invariant 1 (the falsified clauses' places)
    std::vector<int64_t> weight;         // dynamic weight per clause
    SoftInitialWeights initialWeight;    // NuWLS w_init, SPB base, per soft clause
    std::vector<int64_t> score;          // invariant 2
    // Per variable: the flip count when it was last flipped, less
    // lastFlipBase, in 32 bits (4 bytes per variable less than the count
    // itself). Before the difference would leave 32 bits the base moves up
    // by 2^31 (rebaseLastFlips): flips within the last 2^31 keep their
    // order, older ones all become 0, the oldest, and tie among themselves.
    // A run shorter than 2^32 flips never moves it.
    std::vector<uint32_t> lastFlipSinceBase;
    uint64_t lastFlipBase = 0;
    SwapSet decreasing;                  // invariant 3
    FalsifiedSet falsifiedHard;          // invariant 4, places in trueXor
    FalsifiedSet falsifiedSoft;          // invariant 4, places in trueXor
    WideWeight falsifiedSoftWeight = 0;  // invariant 4
    bool softWeightsInitial = false;     // NuWLS: soft weights at w_init (else at 1)
    bool roundFeasible = false;          // a feasible assignment was seen in this round
    SearchRandom random;

    // --- Best assignment (invariant 5) --------------------------------------
    BitVector bestValues;                // one bit per variable
    std::vector<uint32_t> flippedSinceBest;  // capacity reserved once; never grows past it
    bool trailOverflowed = true;
    bool bestRecorded = false;
    bool bestFeasible = false;
    WideWeight bestCostValue = 0;        // cost of the best when feasible
    uint32_t bestHardFalsified = 0;      // falsified hard clauses of the best when infeasible

    // --- Counters -------------------------------------------------------------
    uint64_t flips = 0;
    uint64_t flipsAtBest = 0;            // flip count when the best was last improved
    uint64_t flipsAtFeasible = 0;        // flip count when every hard clause last held
    uint64_t flipsAtRestart = 0;
    uint64_t weightUpdates = 0;
    uint64_t bestUpdates = 0;
    uint64_t restarts = 0;
    uint64_t repairs = 0;
    uint64_t rounds = 0;
    int64_t bestMilliseconds = 0;        // run clock at the last new best
    int64_t searchMilliseconds = 0;      // run time spent in rounds
    // Work since the clock was last read, in steps; a weight update that
    // walks every soft or hard clause adds a step per 32 clauses, so that a
    // search of many long updates still reads the clock in time.
    uint64_t checkWork = 0;

    // The repairs.
    CdclRepair cdclRepair;
    std::vector<LiteralSpan> repairSpans;

private:
    // Builds ownClauseLiterals, ownOccurrences and the offsets over them,
    // originalWeight, the counts of empty clauses and, for `folds`, the
    // folded clauses and foldedLabels; returns the wrapped sum of the
    // weights read.
    uint64_t buildOwnArrays(const MaxSatInstance& instance, const std::vector<LabelFold>& folds);
    // The occurrence walk of flip, over counts of one width.
    template <class Count>
    void flipClauses(uint32_t x, Count* counts);
    // Clause c, its count just gone to 0, enters its falsified array (its
    // place goes to trueXor[c]); leaveFalsified takes it out before
    // trueXor[c] gets its single true variable.
    void enterFalsified(uint32_t c) {
        if (isHard(c)) {
            falsifiedHard.insert(c, trueXor.data());
        } else {
            falsifiedSoft.insert(c, trueXor.data());
            falsifiedSoftWeight += originalWeight[c];
        }
    }
    void leaveFalsified(uint32_t c) {
        if (isHard(c)) {
            falsifiedHard.erase(c, trueXor.data());
        } else {
            falsifiedSoft.erase(c, trueXor.data());
            falsifiedSoftWeight -= originalWeight[c];
        }
    }
    // Moves lastFlipBase up by 2^31 (see there).
    [[gnu::noinline]] void rebaseLastFlips();
    // Adds delta to score[x] and keeps invariant 3.
    void addScore(uint32_t x, int64_t delta) {
        const int64_t before = score[x];
        const int64_t after = before + delta;
        score[x] = after;
        if ((before > 0) != (after > 0)) {
            if (after > 0) decreasing.insert(x);
            else decreasing.erase(x);
        }
    }
};
