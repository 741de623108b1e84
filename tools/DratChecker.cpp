/*
 * Replays a proof forward against a growing clause database. A clause or lemma first goes through
 * normalize into lemma_; a formula clause is then stored and attached at once, while a lemma must
 * pass isRup or isRat before that. Both checks put trial assignments on the shared trail,
 * propagate, and roll back with undoTo, so just what attach assigns outlives a step. A deletion
 * looks the clause up by hash and compares literal stamps. Clauses are named in two ways: by index
 * into clauses_ for lookups and occurrences, and by the arena offset of their first literal for
 * watches and reasons.
 */
#include "tools/DratChecker.hpp"

#include <utility>

namespace drat {

namespace {

// Maps 3 to 4 and -3 to 5, so that flipping the lowest bit negates. The input must not be 0, which
// ends a clause in DIMACS and names no literal.
Literal fromDimacs(int32_t literal) {
    return literal > 0 ? 2u * static_cast<uint32_t>(literal - 1)
                       : 2u * static_cast<uint32_t>(-literal - 1) + 1u;
}

// A 64-bit mix of one literal (the finaliser of splitmix64); clause hashes
// add these up, so that the hash does not depend on the literal order.
uint64_t mixed(Literal literal) {
    uint64_t z = literal + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

// Tables of size 2 * variables are indexed directly by literal code, without a range check, so
// every literal passed in later must stay within the given variable count.
DratChecker::DratChecker(int32_t variables)
    : values_(2 * static_cast<size_t>(variables), 0),
      reasons_(static_cast<size_t>(variables), kNoClause),
      watches_(2 * static_cast<size_t>(variables)),
      occurrences_(2 * static_cast<size_t>(variables)),
      stamps_(2 * static_cast<size_t>(variables), 0) {
    // A literal is assigned just while its variable is open, so the trail holds each variable at
    // most once and this capacity suffices.
    trail_.reserve(static_cast<size_t>(variables));
}

// Raising stamp_ forgets all earlier marks without clearing the table. The first copy of a literal
// keeps its place, so lemma_[0] is still the pivot as written: 1 2 1 becomes the codes 0, 2. The
// stamps stay valid until the next call, and deleteClause relies on that.
void DratChecker::normalize(const int32_t* literals, uint32_t size) {
    lemma_.clear();
    lemmaTautology_ = false;
    ++stamp_;
    for (uint32_t i = 0; i < size; ++i) {
        const Literal literal = fromDimacs(literals[i]);
        if (stamps_[literal] == stamp_) continue;
        if (stamps_[literal ^ 1u] == stamp_) lemmaTautology_ = true;
        stamps_[literal] = stamp_;
        lemma_.push_back(literal);
    }
}

// The sum wraps modulo 2^64, which keeps it independent of order. Different clauses may share a
// hash, so deleteClause still compares the literals.
uint64_t DratChecker::hashOf(const std::vector<Literal>& lemma) const {
    uint64_t hash = lemma.size();
    for (Literal literal : lemma) hash += mixed(literal);
    return hash;
}

// Works on lemma_ and lemmaTautology_ as the last normalize left them. Tautologies and empty
// clauses are also indexed, so a later deletion can find them. Growing arena_ may move it, so
// pointers into it must not be held across this call.
uint32_t DratChecker::store(int64_t line, bool fromProof) {
    const uint32_t index = static_cast<uint32_t>(clauses_.size());
    StoredClause clause;
    arena_.push_back(static_cast<Literal>(lemma_.size()));  // the size, read by propagation
    clause.begin = static_cast<uint32_t>(arena_.size());
    clause.size = static_cast<uint32_t>(lemma_.size());
    clause.line = line;
    clause.fromProof = fromProof;
    clause.tautology = lemmaTautology_;
    clauses_.push_back(clause);
    arena_.insert(arena_.end(), lemma_.begin(), lemma_.end());
    for (Literal literal : lemma_) occurrences_[literal].push_back(index);
    index_[hashOf(lemma_)].push_back(index);
    return index;
}

// The variable must be open. Both polarities are written so that later reads need no sign
// handling; the consequences wait for propagate.
void DratChecker::assign(Literal literal, uint32_t reason) {
    values_[literal] = 1;
    values_[literal ^ 1u] = -1;
    reasons_[literal >> 1] = reason;
    trail_.push_back(literal);
}

void DratChecker::undoTo(size_t trailSize) {
    while (trail_.size() > trailSize) {
        const Literal literal = trail_.back();
        trail_.pop_back();
        values_[literal] = 0;
        values_[literal ^ 1u] = 0;
        reasons_[literal >> 1] = kNoClause;
    }
    // The remaining prefix counts as fully propagated, so callers may only return to a trail size
    // at which propagate had finished without conflict.
    propagated_ = trailSize;
}

void DratChecker::attach(uint32_t index) {
    const StoredClause& clause = clauses_[index];
    if (clause.tautology) return;
    if (clause.size == 0) {
        conflicting_ = true;
        return;
    }
    // A clause of one literal has no second position to watch. It either assigns its literal,
    // finds it true already, or contradicts the top level.
    Literal* literals = &arena_[clause.begin];
    if (clause.size == 1) {
        if (values_[literals[0]] < 0) conflicting_ = true;
        if (values_[literals[0]] == 0) assign(literals[0], clause.begin);
    } else {
        // The literals not false at the top level go first; the two watches
        // are the first two. With one such literal the clause is unit (or
        // satisfied for good) at the top level, which never shrinks, so its
        // second watch may stay on a false literal.
        uint32_t open = 0;
        // Each literal that is not false is swapped to the front: (false, open, false, true)
        // becomes (open, true, false, false) with open = 2.
        for (uint32_t i = 0; i < clause.size; ++i) {
            if (values_[literals[i]] >= 0) std::swap(literals[open++], literals[i]);
        }
        if (open == 0) {
            conflicting_ = true;
            return;
        }
        if (open == 1 && values_[literals[0]] == 0) assign(literals[0], clause.begin);
        const bool binary = clause.size == 2;
        // A watch is filed under the watched literal itself, and propagate reads that list when
        // the literal becomes false. The blocker is the other watched literal.
        watches_[literals[0]].push_back({clause.begin, literals[1], binary});
        watches_[literals[1]].push_back({clause.begin, literals[0], binary});
    }
    if (!conflicting_ && propagate()) conflicting_ = true;
}

// Finds the watches through the first two stored literals, so code that reorders a clause must
// keep its watched literals there. A clause stored after a conflict, or found false in attach, has
// no watches, and the search then ends without a hit. List order carries no meaning, so the last
// entry may fill the gap.
void DratChecker::detach(uint32_t index) {
    const StoredClause& clause = clauses_[index];
    if (clause.tautology || clause.size < 2) return;
    for (uint32_t i = 0; i < 2; ++i) {
        std::vector<Watch>& list = watches_[arena_[clause.begin + i]];
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k].clause == clause.begin) {
                list[k] = list.back();
                list.pop_back();
                break;
            }
        }
    }
}

// Walks the watches of each newly false literal and compacts the list in place: entries before
// kept stay, and a clause that finds a new watch is left out.
bool DratChecker::propagate() {
    while (propagated_ < trail_.size()) {
        const Literal falseLiteral = trail_[propagated_++] ^ 1u;
        ++counts_.propagations;
        std::vector<Watch>& list = watches_[falseLiteral];
        size_t kept = 0;
        for (size_t next = 0; next < list.size(); ++next) {
            const Watch watch = list[next];
            if (values_[watch.blocker] > 0) {
                list[kept++] = watch;
                continue;
            }
            if (watch.binary) {
                list[kept++] = watch;
                if (values_[watch.blocker] < 0) {
                    // The unvisited watches must be copied down before the resize, or their
                    // clauses would lose a watch. The rest of the trail is given up, as callers
                    // either undo it or record a lasting conflict.
                    for (++next; next < list.size(); ++next) list[kept++] = list[next];
                    list.resize(kept);
                    propagated_ = trail_.size();
                    return true;
                }
                assign(watch.blocker, watch.clause);
                continue;
            }
            Literal* literals = &arena_[watch.clause];
            const uint32_t size = literals[-1];
            // The false literal goes to position 1, leaving the other watch at 0. With a false in
            // (a, b, c) the clause becomes (b, a, c), and if c is not false, then (b, c, a), now
            // watched by b and c.
            if (literals[0] == falseLiteral) std::swap(literals[0], literals[1]);
            const Literal other = literals[0];
            if (values_[other] > 0) {
                list[kept++] = {watch.clause, other, false};
                continue;
            }
            bool moved = false;
            for (uint32_t k = 2; k < size; ++k) {
                if (values_[literals[k]] >= 0) {
                    std::swap(literals[1], literals[k]);
                    // The new watch is not false, so this list is never the one being walked and
                    // the reference to that one stays valid.
                    watches_[literals[1]].push_back({watch.clause, other, false});
                    moved = true;
                    break;
                }
            }
            if (moved) continue;
            list[kept++] = {watch.clause, other, false};
            if (values_[other] < 0) {
                for (++next; next < list.size(); ++next) list[kept++] = list[next];
                list.resize(kept);
                propagated_ = trail_.size();
                return true;
            }
            // Every literal except this one is false, so the clause forces it.
            assign(other, watch.clause);
        }
        list.resize(kept);
    }
    return false;
}

// Assigns the negation of the lemma on top of the top-level assignment and
// propagates; a literal of the lemma already true is a conflict at once.
bool DratChecker::isRup(const std::vector<Literal>& lemma) {
    // Expects the top level to be fully propagated. An empty lemma then assigns nothing and is not
    // RUP.
    const size_t top = trail_.size();
    bool conflict = false;
    for (Literal literal : lemma) {
        if (values_[literal] > 0) {
            conflict = true;
            break;
        }
        if (values_[literal] == 0) assign(literal ^ 1u, kNoClause);
    }
    if (!conflict) conflict = propagate();
    undoTo(top);
    return conflict;
}

// The negation of the lemma stays assigned while each resolution partner D
// adds the negation of D \ {-pivot}; a literal of D true by then makes the
// resolvent RUP at once (this covers tautological resolvents).
bool DratChecker::isRat(const std::vector<Literal>& lemma) {
    failedPartner_ = kNoClause;
    if (lemma.empty()) return false;
    const Literal partnerLiteral = lemma[0] ^ 1u;
    const size_t top = trail_.size();
    // Runs after isRup has failed, so no literal of the lemma is true at the top level; the false
    // ones need no assignment.
    for (Literal literal : lemma) {
        if (values_[literal] == 0) assign(literal ^ 1u, kNoClause);
    }
    // Stays true when no active clause holds the negated pivot, so a lemma on a fresh variable
    // passes.
    bool valid = true;
    if (!propagate()) {
        // Each partner is undone to this point, so that its literals do not leak into the check of
        // the next one.
        const size_t base = trail_.size();
        std::vector<uint32_t>& partners = occurrences_[partnerLiteral];
        size_t kept = 0;
        for (size_t next = 0; next < partners.size(); ++next) {
            const uint32_t index = partners[next];
            const StoredClause& clause = clauses_[index];
            if (!clause.active) continue;  // a deleted clause leaves the list here
            partners[kept++] = index;
            // After a failure the loop runs on just to finish compacting the list; failedPartner_
            // keeps the first failing clause.
            if (!valid || clause.tautology) continue;
            bool conflict = false;
            for (uint32_t i = 0; i < clause.size && !conflict; ++i) {
                const Literal literal = arena_[clause.begin + i];
                if (literal == partnerLiteral) continue;
                if (values_[literal] > 0) conflict = true;
                if (values_[literal] == 0) assign(literal ^ 1u, kNoClause);
            }
            if (!conflict) conflict = propagate();
            undoTo(base);
            if (!conflict) {
                valid = false;
                failedPartner_ = index;
            }
        }
        partners.resize(kept);
    }
    undoTo(top);
    return valid;
}

void DratChecker::addFormulaClause(const int32_t* literals, uint32_t size, int64_t line) {
    normalize(literals, size);
    const uint32_t index = store(line, false);
    // Once conflicting, clauses are still stored, so deletions can find them, but they are no
    // longer watched.
    if (!conflicting_) attach(index);
}

LemmaVerdict DratChecker::addLemma(const int32_t* literals, uint32_t size, int64_t line) {
    normalize(literals, size);
    LemmaVerdict verdict = LemmaVerdict::rup;
    if (!isRup(lemma_)) {
        if (!isRat(lemma_)) return LemmaVerdict::failed;
        verdict = LemmaVerdict::rat;
    }
    ++(verdict == LemmaVerdict::rup ? counts_.rupLemmas : counts_.ratLemmas);
    // A failed lemma never gets here, so it is not stored and cannot support later ones. lemma_
    // must be unchanged since normalize, as store reads it again.
    attach(store(line, true));
    return verdict;
}

bool DratChecker::isReason(uint32_t index) const {
    const StoredClause& clause = clauses_[index];
    // All literals are scanned because propagation does not reorder binary clauses, so the implied
    // literal may stand second. Reasons are compared by arena offset, not by index.
    for (uint32_t i = 0; i < clause.size; ++i) {
        const Literal literal = arena_[clause.begin + i];
        if (values_[literal] > 0 && reasons_[literal >> 1] == clause.begin) return true;
    }
    return false;
}

// Of several copies of the clause, one that is no reason is deleted; only
// when every copy is a reason is the deletion ignored.
DeletionOutcome DratChecker::deleteClause(const int32_t* literals, uint32_t size) {
    ++counts_.deletions;
    normalize(literals, size);  // stamps the literals of the clause to delete
    const auto bucket = index_.find(hashOf(lemma_));
    bool reasonCopy = false;
    if (bucket != index_.end()) {
        std::vector<uint32_t>& candidates = bucket->second;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const StoredClause& clause = clauses_[candidates[i]];
            if (clause.size != lemma_.size()) continue;
            bool same = true;
            for (uint32_t k = 0; k < clause.size && same; ++k) {
                // Neither side has repeats, so equal sizes plus every stored literal stamped means
                // equal sets: 3 1 2 matches a stored 1 2 3.
                same = stamps_[arena_[clause.begin + k]] == stamp_;
            }
            if (!same) continue;
            if (isReason(candidates[i])) {
                reasonCopy = true;
                continue;
            }
            clauses_[candidates[i]].active = false;
            detach(candidates[i]);
            candidates[i] = candidates.back();
            candidates.pop_back();
            // Erasing destroys the vector that candidates refers to, so it comes last.
            if (candidates.empty()) index_.erase(bucket);
            return DeletionOutcome::deleted;
        }
    }
    if (reasonCopy) {
        ++counts_.ignoredReasonDeletions;
        return DeletionOutcome::ignoredReason;
    }
    ++counts_.unmatchedDeletions;
    return DeletionOutcome::notFound;
}

}  // namespace drat
