// The relaxation of cores in the core-guided phase (OLL), with weight-aware
// core extraction and core exhaustion.
//
// Weight-aware core extraction (Berg and Järvisalo 2017): a core's weight is
// taken off its entries and the bound raised at once, but its totalizer
// waits: the core's entries leave the assumptions until the next
// satisfiable answer, so the solves in between find cores disjoint from it
// (the first round of the phase is thus a pass of disjoint cores over the
// soft clauses themselves). At that answer every waiting core is relaxed
// and its entries return. Leaving the totalizers out meanwhile drops only
// terms of the objective that are never negative, so the bound stays a
// bound.
//
// Relaxing a core K of weight m: a totalizer over the falsified literals of
// K (the negated assumptions) gives the entry "fewer than 2 falsified" of
// weight m; an entry of K that is output j of a totalizer brings output
// j + 1 of it in with weight m. A core of one entry needs no totalizer.
//
// Core exhaustion: a new totalizer's entry "fewer than j falsified" is
// tested alone under a small conflict budget; unsatisfiable means every
// assignment falsifies at least j, so the bound rises by m and the entry
// moves on to j + 1.
//
// Every totalizer clause counts against the phase's clause limit; an
// extension that would pass it makes the phase give up (its bound stays).

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cstddef>

#include "run/LogLine.hpp"
#include "run/RunState.hpp"
#include "satsearch/CoreGuidedPhase.hpp"

namespace {

constexpr uint64_t kExhaustionConflicts = 1000;

}  // namespace

void CoreGuidedPhase::addEntry(Glucose::Literal assumed, uint64_t weight, int32_t totalizer, uint32_t output) {
    const size_t needed = 2 * static_cast<size_t>(solver_.numberOfVariables());
    if (entryOfLiteral_.size() < needed) entryOfLiteral_.resize(needed, -1);
    // An output that is an entry already (its predecessor was in a core
    // before) gains the weight: one entry per literal.
    const int32_t existing = entryOfLiteral_[static_cast<size_t>(assumed)];
    if (existing >= 0) {
        entries_[static_cast<size_t>(existing)].weight += weight;
        return;
    }
    entryOfLiteral_[static_cast<size_t>(assumed)] = static_cast<int32_t>(entries_.size());
    entries_.push_back(Entry{assumed, weight, totalizer, output});
    excluded_.resize(entries_.size(), false);
}

void CoreGuidedPhase::noteTaken(const Entry& entry, uint64_t weight) {
    if (entry.totalizer < 0) return;
    std::vector<uint64_t>& taken = takenFrom_[static_cast<size_t>(entry.totalizer)];
    if (taken.size() <= entry.output) taken.resize(entry.output + 1, 0);
    taken[entry.output] += weight;
}

uint64_t CoreGuidedPhase::residualWeight(size_t t, uint32_t k) const {
    const std::vector<uint64_t>& taken = takenFrom_[t];
    const uint64_t took = k < taken.size() ? taken[k] : 0;
    return totalizerWeight_[t] - std::min(totalizerWeight_[t], took);
}

void CoreGuidedPhase::readCore() {
    core_.clear();
    for (const Glucose::Literal failed : solver_.failedAssumptions) {
        const auto assumed = static_cast<size_t>(Glucose::negate(failed));
        if (assumed < entryOfLiteral_.size() && entryOfLiteral_[assumed] >= 0)
            core_.push_back(static_cast<uint32_t>(entryOfLiteral_[assumed]));
    }
}

void CoreGuidedPhase::minimizeCurrentCore() {
    coreLiterals_.clear();
    for (const uint32_t e : core_) coreLiterals_.push_back(entries_[e].assumed);
    minimizer_.minimize(solver_, coreLiterals_, CoreMinimizationBudget{}, deadline_, solveCount, fixedAssumptions());
    if (!solver_.consistent) {
        noteRefuted();
        return;
    }
    core_.clear();
    for (const Glucose::Literal a : coreLiterals_)
        core_.push_back(static_cast<uint32_t>(entryOfLiteral_[static_cast<size_t>(a)]));
}

void CoreGuidedPhase::processCore() {
    ++coreCount;
    if (!relaxedOnce_) ++coresBeforeFirstRelaxation;
    uint64_t weight = UINT64_MAX;
    for (const uint32_t e : core_) weight = std::min(weight, entries_[e].weight);
    // Only assumed entries, all of positive weight, are in a core.
    assert(weight > 0 && weight != UINT64_MAX);
    lowerBound_ += weight;
    const auto begin = static_cast<uint32_t>(pendingEntries_.size());
    for (const uint32_t e : core_) {
        noteTaken(entries_[e], weight);
        entries_[e].weight -= weight;
        excluded_.set(e, true);
        pendingEntries_.push_back(e);
    }
    pending_.push_back(PendingCore{begin, static_cast<uint32_t>(pendingEntries_.size()), weight});
    if (!settings_.weightAwareExtraction) relaxPendingCores();
}

bool CoreGuidedPhase::extendTotalizer(Totalizer& totalizer, uint32_t bound) {
    const uint64_t clauses = totalizer.clausesToExtend(bound);
    if (clauses > clauseLimit_ - std::min(clauseLimit_, encodingClauses)) {
        giveUp(formatText("the totalizers of the cores would pass %" PRIu64 " clauses", clauseLimit_).c_str());
        return false;
    }
    totalizer.extendTo(bound, solver_);
    encodingClauses += clauses;
    return true;
}

bool CoreGuidedPhase::relaxPendingCores() {
    for (size_t done = 0; done < pending_.size(); ++done) {
        // A stop request leaves the rest waiting for the next turn, so that
        // the run answers at once.
        if (runStopRequested.load(std::memory_order_relaxed)) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
            return false;
        }
        const PendingCore core = pending_[done];
        for (uint32_t k = core.begin; k < core.end && !givenUp_; ++k) {
            const Entry member = entries_[pendingEntries_[k]];
            if (member.totalizer < 0) continue;
            Totalizer& totalizer = totalizers_[static_cast<size_t>(member.totalizer)];
            const uint32_t next = member.output + 1;
            if (next > totalizer.inputCount() || !extendTotalizer(totalizer, next)) continue;
            addEntry(Glucose::negate(totalizer.output(next)), core.weight, member.totalizer, next);
        }
        if (givenUp_) return false;
        if (core.end - core.begin < 2) continue;
        inputs_.clear();
        for (uint32_t k = core.begin; k < core.end; ++k)
            inputs_.push_back(Glucose::negate(entries_[pendingEntries_[k]].assumed));
        totalizers_.emplace_back(inputs_);
        totalizerWeight_.push_back(core.weight);
        takenFrom_.emplace_back();
        if (!extendTotalizer(totalizers_.back(), 2)) return false;
        addEntry(Glucose::negate(totalizers_.back().output(2)), core.weight,
                 static_cast<int32_t>(totalizers_.size() - 1), 2);
        if (settings_.exhaustCores) exhaust(entries_.size() - 1);
        if (givenUp_ || refuted_) return false;
    }
    pending_.clear();
    pendingEntries_.clear();
    excluded_.clearBits();
    relaxedOnce_ = true;
    return true;
}

void CoreGuidedPhase::exhaust(size_t e) {
    // The fixed assumptions (at most the symmetry literal), then the entry.
    const std::span<const Glucose::Literal> fixed = fixedAssumptions();
    Glucose::Literal assumption[2];
    std::copy(fixed.begin(), fixed.end(), assumption);
    const std::span<const Glucose::Literal> assumed(assumption, fixed.size() + 1);
    while (timeLeft() && !givenUp_) {
        assumption[fixed.size()] = entries_[e].assumed;
        if (solve(assumed, kExhaustionConflicts) != Glucose::truthFalse || refuted_) return;
        ++exhaustedSteps;
        noteTaken(entries_[e], entries_[e].weight);
        lowerBound_ += entries_[e].weight;
        Totalizer& totalizer = totalizers_[static_cast<size_t>(entries_[e].totalizer)];
        const uint32_t next = entries_[e].output + 1;
        entryOfLiteral_[static_cast<size_t>(entries_[e].assumed)] = -1;
        if (next > totalizer.inputCount() || !extendTotalizer(totalizer, next)) {
            entries_[e].weight = 0;
            return;
        }
        const size_t needed = 2 * static_cast<size_t>(solver_.numberOfVariables());
        if (entryOfLiteral_.size() < needed) entryOfLiteral_.resize(needed, -1);
        entries_[e].assumed = Glucose::negate(totalizer.output(next));
        entries_[e].output = next;
        entryOfLiteral_[static_cast<size_t>(entries_[e].assumed)] = static_cast<int32_t>(e);
    }
}
