// Intrinsic at-most-one constraints among the soft clauses (as in RC2,
// Ignatiev, Morgado and Marques-Silva 2019): a set S of k entries of which
// the hard clauses let at most one hold is a set of k - 1 cores at once.
//
// Two entries exclude each other when unit propagation of one entry's
// assumption falsifies the other's. A group S of entries that pairwise
// exclude each other, of least weight w, falsifies at least k - 1 of them in
// every assignment, and exactly k - 1 plus one more when none of them holds:
//     w * (falsified in S) = w * (k - 1) + w * [no entry of S holds].
// So the lower bound rises by (k - 1) * w, every entry of S loses w, and a
// fresh literal r with the clause (-r | s_1 | ... | s_k) over the entries'
// assumptions becomes an entry of weight w: the invariant of the phase holds
// for every assignment with r set to "some entry of S holds". The clause
// only implies the fresh r, so the solver's models stay the models of the
// hard clauses. Where the cores would find a pair's core one by one, and on
// an instance whose soft clauses come in excluding pairs often larger cores
// around them first, the groups give the bound of all pairs at once.
//
// The groups are built greedily: each entry in turn, heaviest first, is
// probed (its assumption propagated on a new decision level); the entries
// it falsifies (the entry of its negation among them) that are not in a
// group yet are tried in order of weight, each probed in turn and kept when
// its probe falsifies every member so far. Every entry is probed as a seed once; the probing takes at most a quarter of a
// turn and goes on in the next one, so that a large instance does not spend
// its first turn here, and it ends for good when the first 256 seeds gave
// no group (an instance with such groups shows them among its first soft
// clauses, and on one without them the probes only cost time).

#include <algorithm>
#include <cinttypes>

#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "satsearch/CoreGuidedPhase.hpp"

namespace {

// Candidates tried per seed: the greedy group needs a probe for each.
constexpr size_t kCandidatesPerSeed = 64;
// The clock is read every this many probes.
constexpr uint32_t kProbesPerClockRead = 32;
// The detection takes at most this fraction of a turn.
constexpr int64_t kTurnShareDivisor = 4;
// Seeds probed without any group before the detection ends for good.
constexpr uint64_t kSeedsWithoutGroup = 256;

}  // namespace

bool CoreGuidedPhase::probeExcluded(Glucose::Literal assumed, std::vector<uint32_t>& falsified) {
    falsified.clear();
    if (!solver_.isUndefined(assumed)) return false;
    solver_.newDecisionLevel();
    solver_.assignLiteral(assumed, Glucose::noClause);
    const bool consistent = solver_.propagateUnits() == Glucose::noClause;
    if (consistent) {
        for (int32_t i = solver_.levelStart[0]; i < solver_.assignmentTrail.size(); ++i) {
            const auto negated = static_cast<size_t>(Glucose::negate(solver_.assignmentTrail[i]));
            if (negated < entryOfLiteral_.size() && entryOfLiteral_[negated] >= 0)
                falsified.push_back(static_cast<uint32_t>(entryOfLiteral_[negated]));
        }
    }
    solver_.backtrackTo(0);
    return consistent;
}

void CoreGuidedPhase::detectAtMostOnes() {
    if (atMostOneDone_ || !solver_.consistent) return;
    if (solver_.decisionLevel() != 0 || solver_.propagateUnits() != Glucose::noClause) {
        // A conflict at level 0 refutes the hard clauses; the next solve
        // reports it.
        atMostOneDone_ = true;
        return;
    }
    if (atMostOneOrder_.empty()) {
        for (uint32_t e = 0; e < entries_.size(); ++e)
            if (entries_[e].totalizer < 0) atMostOneOrder_.push_back(e);
        std::stable_sort(atMostOneOrder_.begin(), atMostOneOrder_.end(),
                         [this](uint32_t a, uint32_t b) { return entries_[a].weight > entries_[b].weight; });
        grouped_.resize(entries_.size(), false);
    }
    marked_.resize(entries_.size(), false);
    const uint64_t boundBefore = lowerBound_;
    uint32_t probes = 0;
    const auto eligible = [this](uint32_t e) {
        return e < grouped_.size() && !grouped_[e] && entries_[e].totalizer < 0 && entries_[e].weight > 0 &&
               !excluded_[e];
    };
    // A quarter of the turn at most, so that the cores keep most of it.
    const int64_t now = elapsedMilliseconds();
    const int64_t detectionEnd = now + (deadline_ - now) / kTurnShareDivisor;
    while (atMostOneCursor_ < atMostOneOrder_.size()) {
        if (++probes % kProbesPerClockRead == 0 &&
            (!timeLeft() || elapsedMilliseconds() >= detectionEnd))
            break;
        // Where the first seeds show no group, the instance has none to speak of.
        if (atMostOneGroups == 0 && seedsProbed_ >= kSeedsWithoutGroup) {
            atMostOneCursor_ = atMostOneOrder_.size();
            break;
        }
        const uint32_t seed = atMostOneOrder_[atMostOneCursor_++];
        if (!eligible(seed)) continue;
        ++seedsProbed_;
        if (!probeExcluded(entries_[seed].assumed, probeFalsified_)) continue;
        candidates_.clear();
        for (const uint32_t e : probeFalsified_)
            if (e != seed && eligible(e)) candidates_.push_back(e);
        if (candidates_.empty()) continue;
        std::stable_sort(candidates_.begin(), candidates_.end(),
                         [this](uint32_t a, uint32_t b) { return entries_[a].weight > entries_[b].weight; });
        if (candidates_.size() > kCandidatesPerSeed) candidates_.resize(kCandidatesPerSeed);
        // A candidate joins when its own probe falsifies every member so far
        // (the seed's probe has falsified it already): marked_ holds the
        // entries its probe falsified.
        group_.assign(1, seed);
        for (const uint32_t c : candidates_) {
            ++probes;
            if (!probeExcluded(entries_[c].assumed, probeFalsified_)) continue;
            for (const uint32_t e : probeFalsified_) marked_.set(e, true);
            bool excludesAll = true;
            for (size_t m = 1; m < group_.size() && excludesAll; ++m) excludesAll = marked_[group_[m]];
            for (const uint32_t e : probeFalsified_) marked_.set(e, false);
            if (excludesAll) group_.push_back(c);
        }
        if (group_.size() < 2) continue;
        relaxAtMostOne();
        if (givenUp_) return;
    }
    if (atMostOneCursor_ >= atMostOneOrder_.size()) atMostOneDone_ = true;
    if (lowerBound_ > boundBefore && settings_.verbose)
        logInfo(formatText("cores: %" PRIu64 " at-most-one groups so far", atMostOneGroups));
}

void CoreGuidedPhase::relaxAtMostOne() {
    uint64_t weight = UINT64_MAX;
    for (const uint32_t e : group_) weight = std::min(weight, entries_[e].weight);
    if (encodingClauses >= clauseLimit_) {
        giveUp(formatText("the totalizers of the cores would pass %" PRIu64 " clauses", clauseLimit_).c_str());
        return;
    }
    ++atMostOneGroups;
    lowerBound_ += (group_.size() - 1) * weight;
    Glucose::SolverVector<Glucose::Literal>& clause = groupClause_;
    clause.clear();
    const Glucose::Literal some = Glucose::makeLiteral(solver_.createVariable());
    clause.push(Glucose::negate(some));
    for (const uint32_t e : group_) {
        entries_[e].weight -= weight;
        grouped_.set(e, true);
        clause.push(entries_[e].assumed);
    }
    solver_.insertClause(clause);
    ++encodingClauses;
    addEntry(some, weight, -1, 0);
    grouped_.resize(entries_.size(), true);
    marked_.resize(entries_.size(), false);
}
