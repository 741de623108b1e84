// Stratification (Ansótegui, Bonet, Gabàs and Levy 2013) and hardening: which
// entries the next solve of the core-guided phase assumes.
//
// Only the entries of weight threshold_ and more are assumed, so the first
// cores are among the heavy soft clauses, where each raises the bound most.
// A satisfiable answer at a level is an assignment of the hard clauses (the
// turn takes it when it is cheaper than the best) and lowers the threshold
// to the heaviest entry left out, or to half the threshold when that is
// lower, so that instances with very many distinct weights still pass
// through few levels. When every entry was assumed, the answer satisfies
// them all and is optimal.
//
// Hardening (Ansótegui et al. 2013; Morgado et al. 2014): an entry heavier
// than upperBound - lowerBound is satisfied by every assignment cheaper than
// the best seen (falsifying it costs more by the invariant of the phase), so
// it is assumed at every level; as an assumption, not a clause, so the
// solver's models stay the models of the hard clauses.

#include <algorithm>

#include "satsearch/CoreGuidedPhase.hpp"

void CoreGuidedPhase::initialiseThreshold() {
    threshold_ = 1;
    if (!settings_.stratify) return;
    for (const Entry& entry : entries_) threshold_ = std::max(threshold_, entry.weight);
}

uint64_t CoreGuidedPhase::hardeningSlack() const {
    const bool hardening = settings_.harden && upperBound_ != SoftLiterals::kInfeasible && lowerBound_ < upperBound_;
    return hardening ? upperBound_ - lowerBound_ : 0;
}

void CoreGuidedPhase::collectAssumptions() {
    const uint64_t slack = hardeningSlack();
    order_.clear();
    for (uint32_t e = 0; e < entries_.size(); ++e) {
        const uint64_t weight = entries_[e].weight;
        if (weight == 0 || excluded_[e]) continue;
        if (weight >= threshold_ || (slack > 0 && weight > slack)) order_.push_back(e);
    }
    // Heaviest first: the solver assigns the assumptions in order, so the
    // heavy entries are set before the light ones and propagate into them.
    std::stable_sort(order_.begin(), order_.end(),
                     [this](uint32_t a, uint32_t b) { return entries_[a].weight > entries_[b].weight; });
    const std::span<const Glucose::Literal> fixed = fixedAssumptions();
    assumptions_.assign(fixed.begin(), fixed.end());
    for (const uint32_t e : order_) assumptions_.push_back(entries_[e].assumed);
}

bool CoreGuidedPhase::lowerThreshold() {
    const uint64_t slack = hardeningSlack();
    uint64_t next = 0;
    for (const Entry& entry : entries_)
        if (entry.weight > 0 && entry.weight < threshold_ && !(slack > 0 && entry.weight > slack))
            next = std::max(next, entry.weight);
    if (next == 0) return false;
    ++levelCount;
    threshold_ = std::max<uint64_t>(1, std::min(next, threshold_ / 2));
    return true;
}
