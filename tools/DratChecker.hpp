#pragma once
// The clause database of the proof checker and its two checks, reverse unit
// propagation (RUP) and resolution asymmetric tautology (RAT).
//
// A lemma C is RUP in the current formula F when unit propagation on
// F and the negation of C reaches a conflict. It is RAT on its pivot p (the
// first literal as written) when for every clause D of F containing -p the
// resolvent C | (D \ {-p}) is RUP in F; RAT lemmas keep satisfiability, RUP
// lemmas keep the models. Checking is forward: every lemma is checked in the
// order of the proof, against the formula with every earlier lemma added and
// every earlier deletion done.
//
// The top-level assignment (unit propagation on the formula alone) is kept
// from one step to the next and only ever grows: a deletion of a clause
// that is the reason of one of its literals is ignored and counted, as the
// common DRAT checkers do. The checker then holds more clauses than the
// proof says. In a proof of RUP lemmas every kept clause is implied by the
// input formula, so nothing unsound gets through; after RAT lemmas a kept
// clause need not be implied, and a later lemma could in principle pass only
// thanks to it (the known weakness of this convention).
//
// Propagation uses two watched literals per clause, the first two of its
// stored literals, with a blocking literal in each watch; clauses of one
// literal are not watched, they only assign their literal at the top level.
// A deletion removes the clause's two watches; its occurrences stay behind
// until the RAT scan meets them.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace drat {

// Literal code: 2 * (variable - 1), plus 1 for the negative literal; the
// negation flips the lowest bit.
using Literal = uint32_t;

constexpr uint32_t kNoClause = UINT32_MAX;

struct StoredClause {
    uint32_t begin = 0;  // into the literal arena, which holds the size just before
    uint32_t size = 0;
    int64_t line = 0;    // line of the formula or proof it comes from
    bool fromProof = false;
    bool active = true;
    bool tautology = false;  // holds a literal and its negation: never watched
};

struct Watch {
    uint32_t clause = 0;  // the begin of its literals in the arena
    Literal blocker = 0;  // a literal of the clause; when true the clause is skipped
    bool binary = false;  // the blocker is the other literal: the clause need not be read
};

struct CheckCounts {
    uint64_t rupLemmas = 0;
    uint64_t ratLemmas = 0;
    uint64_t deletions = 0;
    uint64_t ignoredReasonDeletions = 0;
    uint64_t unmatchedDeletions = 0;
    uint64_t propagations = 0;
};

enum class LemmaVerdict { rup, rat, failed };
enum class DeletionOutcome { deleted, ignoredReason, notFound };

class DratChecker {
public:
    // Variables 1..variables (DIMACS numbering) may occur.
    explicit DratChecker(int32_t variables);

    // A clause of the formula, taken without check.
    void addFormulaClause(const int32_t* literals, uint32_t size, int64_t line);
    // Checks a lemma (RUP, else RAT on its first literal) and adds it when it
    // passes. Not to be called once conflicting().
    LemmaVerdict addLemma(const int32_t* literals, uint32_t size, int64_t line);
    DeletionOutcome deleteClause(const int32_t* literals, uint32_t size);

    // Unit propagation on the formula as it stands reaches a conflict: the
    // empty clause is RUP, the proof is complete.
    bool conflicting() const { return conflicting_; }
    const CheckCounts& counts() const { return counts_; }
    // After a failed RAT check, the clause whose resolvent with the lemma is
    // not RUP; nullptr when the lemma has no pivot.
    const StoredClause* failedRatPartner() const {
        return failedPartner_ == kNoClause ? nullptr : &clauses_[failedPartner_];
    }

private:
    // Copies the literals into lemma_, in their order, without repeats.
    void normalize(const int32_t* literals, uint32_t size);
    uint32_t store(int64_t line, bool fromProof);
    // Watches a stored clause at the top level and propagates what it implies.
    void attach(uint32_t clause);
    void detach(uint32_t clause);
    void assign(Literal literal, uint32_t reason);
    void undoTo(size_t trailSize);
    // Propagates the unpropagated part of the trail; true on a conflict.
    bool propagate();
    bool isRup(const std::vector<Literal>& lemma);
    bool isRat(const std::vector<Literal>& lemma);
    bool isReason(uint32_t clause) const;
    uint64_t hashOf(const std::vector<Literal>& lemma) const;

    std::vector<StoredClause> clauses_;
    std::vector<Literal> arena_;
    std::vector<int8_t> values_;       // per literal: 1 true, -1 false, 0 open
    std::vector<uint32_t> reasons_;    // per variable, while assigned: the reason's begin
    std::vector<Literal> trail_;
    size_t propagated_ = 0;            // trail_[0, propagated_) is propagated
    std::vector<std::vector<Watch>> watches_;         // per literal: clauses watching it
    std::vector<std::vector<uint32_t>> occurrences_;  // per literal, for the RAT scan
    // Active clauses by a hash of their literal set, to find deleted ones.
    std::unordered_map<uint64_t, std::vector<uint32_t>> index_;
    std::vector<uint32_t> stamps_;     // per literal, for repeats and set comparison
    uint32_t stamp_ = 0;
    std::vector<Literal> lemma_;
    bool lemmaTautology_ = false;
    bool conflicting_ = false;
    uint32_t failedPartner_ = kNoClause;
    CheckCounts counts_;
};

}  // namespace drat
