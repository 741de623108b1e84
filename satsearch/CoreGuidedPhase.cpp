// The core-guided phase: the set-up of the entries, one turn, models,
// proofs and the log lines.
//
// A turn runs for at most a quarter of the time left and at most as long as
// the run so far (half the time left while the search finds nothing in a
// run with a time limit), at least 200 ms, never past the time limit (the
// share the SAT-based improvement takes too); every solve ends at that
// deadline or at a stop request. The main solves have no conflict budget: one cut off by
// the deadline goes on in the next turn with the learnt clauses kept.

#include "satsearch/CoreGuidedPhase.hpp"

#include <algorithm>
#include <cinttypes>

#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "satsearch/BudgetedSolve.hpp"
#include "satsearch/EncodingLimit.hpp"

namespace {

constexpr int64_t kTurnShareDivisor = 4;
constexpr int64_t kStalledShareDivisor = 2;
constexpr uint64_t kSmallGapDivisor = 8;
constexpr int64_t kMinimumTurnMilliseconds = 200;
constexpr int64_t kLimitMarginMilliseconds = 100;

}  // namespace

int64_t coreTurnMilliseconds(int64_t now, int64_t limit, bool timeLimited, bool searchStalled) {
    const int64_t left = limit - now;
    // Without a time limit nothing is "left" to share: a stalled search
    // gives the turn what the run took so far, as any other turn.
    const int64_t share = searchStalled && timeLimited ? left / kStalledShareDivisor
                                                       : std::min(left / kTurnShareDivisor, now);
    return std::max(kMinimumTurnMilliseconds, share);
}

CoreGuidedPhase::CoreGuidedPhase(const MaxSatInstance& workingInstance, const SoftLiterals& soft,
                                 Glucose::Solver& solver, const CoreGuidedSettings& settings)
    : instance_(workingInstance), soft_(soft), solver_(solver), settings_(settings) {
    const auto problemClauses = static_cast<uint64_t>(solver_.numberOfProblemClauses());
    clauseLimit_ = settings_.encodingClauseLimit != 0
                       ? settings_.encodingClauseLimit
                       : encodingAllowance(problemClauses);
    // The linear search's bound is one encoding built at once: on a large
    // instance it keeps to the size rule, so that even its planning, which a
    // bound too large for the limit abandons, stays small beside the input.
    boostedSizeLimit_ = settings_.encodingClauseLimit != 0
                            ? UINT64_MAX
                            : encodingSizeLimit(std::max(instance_.clauses.literalTotal(), settings_.instanceLiterals));
    entryOfLiteral_.assign(2 * static_cast<size_t>(solver_.numberOfVariables()), -1);
    // Soft clauses with the same literal (duplicate units) are one entry.
    for (size_t i = 0; i < soft_.clause.size(); ++i) {
        const size_t before = entries_.size();
        addEntry(soft_.satisfied[i], soft_.weightOf(instance_, i), -1, 0);
        if (entries_.size() > before) entrySoft_.push_back(static_cast<uint32_t>(i));
    }
    initialiseThreshold();
    breakComplementSymmetry();
}

uint64_t CoreGuidedPhase::reportedLowerBound() const {
    return soft_.constantCost + std::min(lowerBound_, upperBound_);
}

bool CoreGuidedPhase::timeLeft() const {
    return !runStopRequested.load(std::memory_order_relaxed) && elapsedMilliseconds() < deadline_;
}

Glucose::TruthValue CoreGuidedPhase::solve(std::span<const Glucose::Literal> assumptions, uint64_t conflictBudget) {
    ++solveCount;
    const Glucose::TruthValue answer = solveWithinBudget(solver_, assumptions, conflictBudget, deadline_);
    if (answer == Glucose::truthFalse && !solver_.consistent) noteRefuted();
    return answer;
}

void CoreGuidedPhase::noteRefuted() {
    // Refuted without assumptions: the hard clauses themselves, since what
    // the phases add only implies fresh variables.
    if (refuted_) return;
    refuted_ = true;
    hardClausesRefuted = true;
    logInfo("cores: the hard clauses are unsatisfiable");
}

void CoreGuidedPhase::noteLowerBound() {
    const uint64_t bound = reportedLowerBound();
    if (boundPrinted_ && bound <= printedBound_) return;
    boundPrinted_ = true;
    printedBound_ = bound;
    roseInTurn_ = true;
    // In the units of the reported costs, like the run's proved bound.
    provedLowerBound = std::max(provedLowerBound, bound);
    logInfo(formatText("cores: lower bound %" PRIu64, bound));
}

void CoreGuidedPhase::proveBest() {
    provedOptimal_ = true;
    provedOptimalCost = soft_.constantCost + bestSoft_;
    bestProvedOptimal.store(true);
}

void CoreGuidedPhase::giveUp(const char* reason) {
    givenUp_ = true;
    logInfo(formatText("cores: %s; the phase ends at lower bound %" PRIu64, reason, reportedLowerBound()));
}

void CoreGuidedPhase::takeModel() {
    ++modelCount;
    BitVector model = soft_.modelOf(instance_, solver_);
    const uint64_t cost = soft_.softCostOf(instance_, model);
    if (cost == SoftLiterals::kInfeasible) {
        logWarning("cores: a model of the solver falsifies a hard clause of the instance; ignored");
        return;
    }
    if (cost >= bestSoft_) return;
    best_ = std::move(model);
    bestSoft_ = cost;
    upperBound_ = std::min(upperBound_, cost);
    improvedInTurn_ = true;
    reportImprovedCost(soft_.constantCost + cost);
    soft_.setPhases(instance_, best_, solver_);
}

bool CoreGuidedPhase::takeTurn(const BitVector& best, BitVector& improved, bool searchStalled) {
    roseInTurn_ = false;
    improvedInTurn_ = false;
    if (provedOptimal_ || refuted_ || givenUp_ || instance_.falsifiedHardClauses > 0) return false;
    const int64_t now = elapsedMilliseconds();
    const int64_t limit = static_cast<int64_t>(settings_.timeoutSeconds) * 1000 - kLimitMarginMilliseconds;
    if (now >= limit) return false;
    deadline_ = std::min(limit, now + coreTurnMilliseconds(now, limit, settings_.timeoutSeconds != kNoTimeLimit,
                                                          searchStalled));

    best_ = best;
    bestSoft_ = soft_.softCostOf(instance_, best_);
    upperBound_ = std::min(upperBound_, bestSoft_);
    const uint64_t startSoft = bestSoft_;
    const uint64_t solvesBefore = solveCount;
    const uint64_t coresBefore = coreCount;
    if (!solver_.consistent) noteRefuted();
    if (settings_.harden && settings_.hardenIntoClauses && !refuted_) hardenHeavyEntries();
    if (settings_.detectAtMostOnes && !refuted_ && !atMostOneDone_) {
        const uint64_t boundBefore = lowerBound_;
        detectAtMostOnes();
        if (lowerBound_ > boundBefore) noteLowerBound();
    }
    // After the probes of the detection, whose backtracking saves the phases
    // they propagated.
    if (bestSoft_ != SoftLiterals::kInfeasible) setPhasesFrom(best_);
    // A turn after cores that ran out of time ends with the linear search
    // (or, alternating, is one).
    const bool boosting = settings_.coreBoostedSearch && !boostedOff_;
    const bool boostedTurn = settings_.alternateEveryTurn && boostedTurnNext_ && boosting;
    const bool splitTurn = !settings_.alternateEveryTurn && coresStalled_ && boosting;
    boostedTurnNext_ = settings_.alternateEveryTurn && !boostedTurn;
    const int64_t turnEnd = deadline_;
    if (splitTurn) {
        // The linear search's share: a half when the gap is small against
        // the upper bound (where its bound is tight), else a quarter.
        const uint64_t gap = upperBound_ - std::min(upperBound_, lowerBound_);
        const bool smallGap = upperBound_ != SoftLiterals::kInfeasible && gap * kSmallGapDivisor <= upperBound_;
        deadline_ = turnEnd - (turnEnd - now) / (smallGap ? 2 : 4);
    }
    if (boostedTurn && !refuted_ && !givenUp_) {
        runBoostedSearch();
        proveIfReached();
    }
    while (!boostedTurn && !refuted_ && !givenUp_ && timeLeft()) {
        if (proveIfReached()) break;
        collectAssumptions();
        const Glucose::TruthValue answer = solve(assumptions_, 0);
        if (answer == Glucose::truthUndefined || refuted_) break;
        if (answer == Glucose::truthFalse) {
            readCore();
            if (core_.empty()) break;
            if (settings_.minimizeCores) minimizeCurrentCore();
            if (refuted_ || core_.empty()) break;
            processCore();
            noteLowerBound();
            if (settings_.coresPerTurn != 0 && coreCount - coresBefore >= settings_.coresPerTurn) break;
            continue;
        }
        takeModel();
        if (!pending_.empty()) {
            if (!relaxPendingCores()) break;
            noteLowerBound();
            continue;
        }
        if (lowerThreshold()) continue;
        // Every entry held: the model costs at most the lower bound, so it
        // is optimal and the next round of the loop proves it.
        if (bestSoft_ > lowerBound_) {
            logWarning("cores: a model satisfying every entry costs more than the lower bound; the phase ends");
            givenUp_ = true;
        }
    }
    // Cores that ran to their deadline stall (the phase's first, short turn
    // aside): the next turn shares its time with the linear search.
    const bool going = !provedOptimal_ && !refuted_ && !givenUp_ && !runStopRequested.load(std::memory_order_relaxed);
    if (!boostedTurn && turnsTaken_ > 0) coresStalled_ = going && elapsedMilliseconds() >= deadline_;
    ++turnsTaken_;
    if (splitTurn && going) {
        deadline_ = turnEnd;
        runBoostedSearch();
        proveIfReached();
    }
    if (provedOptimal_) noteLowerBound();
    phaseMilliseconds_ += static_cast<uint64_t>(elapsedMilliseconds() - now);

    if (settings_.verbose || improvedInTurn_ || provedOptimal_) {
        const auto shown = [this](uint64_t soft) {
            return soft == SoftLiterals::kInfeasible ? std::string("none")
                                                     : formatText("%" PRIu64, soft_.constantCost + soft);
        };
        logInfo(formatText("cores: %scost %s to %s, lower bound %" PRIu64 ", %" PRIu64 " solves, %" PRIu64
                           " cores, %" PRId64 " ms%s",
                           boostedTurn ? "linear search, " : splitTurn ? "cores and linear search, " : "",
                           shown(startSoft).c_str(), shown(bestSoft_).c_str(), reportedLowerBound(),
                           solveCount - solvesBefore, coreCount - coresBefore, elapsedMilliseconds() - now, provedOptimal_ ? ", proved optimal" : ""));
    }
    if (!improvedInTurn_) return false;
    improved = best_;
    return true;
}

void CoreGuidedPhase::proveIfBoundReached(const BitVector& best) {
    if (provedOptimal_ || refuted_) return;
    const uint64_t soft = soft_.softCostOf(instance_, best);
    if (soft == SoftLiterals::kInfeasible) return;
    upperBound_ = std::min(upperBound_, soft);
    if (lowerBound_ < soft || soft > upperBound_) return;
    bestSoft_ = soft;
    proveBest();
    noteLowerBound();
    logInfo(formatText("cores: cost %" PRIu64 ", lower bound %" PRIu64 ", proved optimal", soft_.constantCost + soft,
                       reportedLowerBound()));
}

void CoreGuidedPhase::logFinalStatistics(const BitVector& result) const {
    const uint64_t soft = soft_.softCostOf(instance_, result);
    uint64_t bound = soft_.constantCost + std::min(lowerBound_, std::min(upperBound_, soft));
    if (soft == SoftLiterals::kInfeasible) {
        logInfo(formatText("cores: lower bound %" PRIu64 ", no feasible cost", bound));
        return;
    }
    const uint64_t cost = soft_.constantCost + soft;
    // A proof by the other phase is a bound too.
    if (bestProvedOptimal.load() && provedOptimalCost == cost) bound = cost;
    const double gap = cost == 0 ? 0.0 : 100.0 * static_cast<double>(cost - bound) / static_cast<double>(cost);
    logInfo(formatText("cores: cost %" PRIu64 ", lower bound %" PRIu64 ", gap %.2f %%, %" PRIu64 " cores, %" PRIu64
                       " solves, %zu totalizers, %" PRIu64 " clauses, %" PRIu64 " ms",
                       cost, bound, gap, coreCount, solveCount, totalizers_.size(), encodingClauses,
                       phaseMilliseconds_));
}
