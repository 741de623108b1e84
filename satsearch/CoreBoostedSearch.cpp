// Core-boosted linear search (Berg, Demirović and Stuckey 2019): once the
// cores stall, a linear search from the upper bound over the objective the
// cores reformulated.
//
// The entries hold only part of the objective the cores reformulated: a
// totalizer made for a core of weight m counts m for every output
// "at least k inputs", k >= 2, of which the entries show only those that
// cores reached so far. With each output's weight m less what cores took
// from it (residualWeight), every assignment X of the hard clauses has
//     cost(X) = lowerBound + sum of soft entry weights X falsifies
//               + sum of output weights X makes true
// when the outputs are set to their exact counts (waiting cores are relaxed
// first). So every X cheaper than the upper bound U pays at most
// U - lowerBound - 1 in these terms, a bound that is small where the cores
// left little gap, over weights the cores have already lowered: a
// generalized totalizer over the soft entries' falsified literals and the
// outputs encodes it, and its bound is a set of assumptions. A model of it
// costs at most lowerBound + that sum (an output set true without need only
// adds to it), so it is cheaper than U and becomes the new best, the bound
// falls with it over the same encoding; unsatisfiable proves U optimal.
// Each totalizer is extended as far as its outputs' weights together pass
// the bound.
//
// The encoding belongs to the entries of the moment it was built; cores
// found later keep it valid (the inequality above holds for those entries
// and that lower bound), only weaker, so it is built anew over the current
// entries when the bound has risen since, and the old clauses stay (they
// imply fresh variables only). An encoding beyond the phase's clause limit
// is not built; it is tried again once the gap has halved.
//
// After a turn whose cores ran out of time, a turn gives the cores its first
// part and the linear search the rest (half of it when the gap is at most an
// eighth of the upper bound, a quarter otherwise), on the same solver with
// the learnt clauses of both, so each goes on where it stopped.

#include <algorithm>
#include <cinttypes>
#include <span>

#include "run/LogLine.hpp"
#include "satsearch/CoreGuidedPhase.hpp"

bool CoreGuidedPhase::proveIfReached() {
    // The cores hold for the assignments cheaper than upperBound_, so the
    // best is proved optimal only when it is that cheap itself.
    if (bestSoft_ == SoftLiterals::kInfeasible || lowerBound_ < bestSoft_ || bestSoft_ > upperBound_) return false;
    proveBest();
    return true;
}

bool CoreGuidedPhase::encodeBoostedBound() {
    const uint64_t gap = upperBound_ - lowerBound_;
    if (boostedEncoded_ && boostedBase_ == lowerBound_) return true;
    if (boostedRefusedGap_ != 0 && gap > boostedRefusedGap_ / 2) return boostedEncoded_;
    uint64_t entryInputs = 0;
    for (const Entry& entry : entries_) entryInputs += entry.totalizer < 0 && entry.weight > 0 ? 1 : 0;
    // A totalizer's outputs count as far as their weights together pass the
    // bound: a count beyond it exceeds the bound through these already.
    const uint64_t room = std::min(clauseLimit_ - std::min(clauseLimit_, encodingClauses), boostedSizeLimit_);
    uint64_t extension = 0;
    boostedReach_.assign(totalizers_.size(), 0);
    for (size_t t = 0; t < totalizers_.size(); ++t) {
        uint64_t sum = 0;
        uint32_t k = 2;
        for (; k <= totalizers_[t].inputCount(); ++k) {
            sum += residualWeight(t, k);
            if (sum > gap - 1) break;
        }
        boostedReach_[t] = std::min(k, totalizers_[t].inputCount());
        if (boostedReach_[t] > totalizers_[t].bound()) extension += totalizers_[t].clausesToExtend(boostedReach_[t]);
    }
    Glucose::GeneralizedTotalizer encoding;
    bool fits = extension <= room;
    // Every inner node of the encoding's tree holds at least three clauses:
    // more inputs than that allows are refused before any of them is copied
    // (on a large instance the plan's copies of the inputs alone would pass
    // the memory that its clause limit stands for).
    if (fits) {
        uint64_t inputs = entryInputs;
        for (size_t t = 0; t < totalizers_.size(); ++t)
            for (uint32_t k = 2; k <= boostedReach_[t]; ++k) inputs += residualWeight(t, k) > 0 ? 1 : 0;
        fits = inputs < 2 || 3 * (inputs - 1) <= room - extension;
    }
    // The plan needs the weights only: it is tried with the outputs still
    // to be made standing in, so that a bound that does not fit makes no
    // outputs (each a solver variable, whose arrays would grow for nothing).
    boostedInputs_.clear();
    if (fits)
        for (const Entry& entry : entries_)
            if (entry.totalizer < 0 && entry.weight > 0)
                boostedInputs_.push_back(Glucose::WeightedLiteral{Glucose::negate(entry.assumed), entry.weight});
    const auto addOutputs = [&](bool made) {
        for (size_t t = 0; t < totalizers_.size(); ++t)
            for (uint32_t k = 2; k <= boostedReach_[t]; ++k)
                if (const uint64_t w = residualWeight(t, k); w > 0)
                    boostedInputs_.push_back(Glucose::WeightedLiteral{
                        made ? totalizers_[t].output(k) : Glucose::undefinedLiteral, w});
    };
    if (fits) {
        addOutputs(false);
        fits = encoding.plan(boostedInputs_, gap - 1, room - extension);
        boostedInputs_.resize(static_cast<size_t>(entryInputs));
    }
    if (fits) {
        for (size_t t = 0; t < totalizers_.size(); ++t)
            if (boostedReach_[t] > totalizers_[t].bound()) totalizers_[t].extendTo(boostedReach_[t], solver_);
        addOutputs(true);
        encodingClauses += extension;
        fits = encoding.plan(boostedInputs_, gap - 1, room - extension);
    }
    if (!fits) {
        boostedRefusedGap_ = gap;
        logInfo(formatText("cores: the linear search's bound over gap %" PRIu64 " would pass the clause limit", gap));
        return boostedEncoded_;
    }
    boostedRefusedGap_ = 0;
    encoding.encode(solver_);
    encodingClauses += encoding.clauseCount();
    boosted_ = std::move(encoding);
    boostedEncoded_ = true;
    boostedBase_ = lowerBound_;
    const size_t needed = 2 * static_cast<size_t>(solver_.numberOfVariables());
    if (entryOfLiteral_.size() < needed) entryOfLiteral_.resize(needed, -1);
    return true;
}

void CoreGuidedPhase::runBoostedSearch() {
    ++linearTurns;
    if (!pending_.empty()) {
        if (!relaxPendingCores()) return;
        noteLowerBound();
    }
    while (!refuted_ && !givenUp_ && timeLeft() && !proveIfReached()) {
        if (upperBound_ == SoftLiterals::kInfeasible || lowerBound_ >= upperBound_) return;
        if (!encodeBoostedBound()) return;
        // The encoding's bound for the current upper bound: it only falls,
        // so it stays within the bound the encoding was planned for.
        const uint64_t bound = upperBound_ - boostedBase_ - 1;
        boundAssumptions_.clear();
        for (const Glucose::Literal a : fixedAssumptions()) boundAssumptions_.push(a);
        boosted_.appendBoundAssumptions(std::min(bound, boosted_.plannedBound()), boundAssumptions_);
        const uint64_t before = upperBound_;
        const Glucose::TruthValue answer = solve(
            std::span<const Glucose::Literal>(boundAssumptions_.data(), static_cast<size_t>(boundAssumptions_.size())),
            0);
        if (answer == Glucose::truthUndefined || refuted_) return;
        if (answer == Glucose::truthFalse) {
            // No assignment is cheaper than the upper bound.
            lowerBound_ = std::max(lowerBound_, upperBound_);
            noteLowerBound();
            continue;
        }
        takeModel();
        if (upperBound_ >= before) {
            logWarning("cores: a model of the linear search's bound is not cheaper; the linear search ends");
            boostedOff_ = true;
            return;
        }
        ++linearModels;
    }
}
