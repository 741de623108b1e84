#pragma once
// The clauses of an instance in flat memory, and the literal encoding they
// use.
//
// Every literal of every clause lives in one array, clause after clause; a
// second array holds where each clause starts, and the weights are kept by
// dictionary (ClauseWeights.hpp). A clause costs 4 bytes per literal plus
// 5 bytes on instances of at most 256 distinct weights, where a vector per
// clause would cost a heap block (at least 32 bytes) and a 24-byte header
// on top: on instances of millions of short clauses the difference is most
// of the memory of the instance.
//
// Reading code takes a clause as a ClauseView (`clauses[k].literals`, a span,
// and `clauses[k].weight`), which also views a WeightedClause; clauses are
// appended whole, and their literals can be rewritten in place, but a clause
// cannot grow except through extendClausesWith.
//
// A list can be packed (PackedClauses.hpp): its arrays then live in a
// compressed stream elsewhere, and the list itself holds nothing and must
// not be read until it is unpacked; in a checking build every read of a
// packed list fails an assertion.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "instance/ClauseWeights.hpp"
#include "instance/FreeStorage.hpp"

// Bits 0..30: internal variable index; bit 31 set for a positive literal.
using ModelLiteral = uint32_t;
// Bits 0..30: clause index; bit 31: sign of the variable's literal there.
using OccurrenceEntry = uint32_t;

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kIndexMask = 0x7FFFFFFFu;

inline ModelLiteral makeModelLiteral(uint32_t variable, bool positive) {
    return variable | (positive ? kSignBit : 0u);
}
inline uint32_t literalVariable(ModelLiteral literal) { return literal & kIndexMask; }
inline bool literalIsPositive(ModelLiteral literal) { return (literal & kSignBit) != 0; }
inline uint32_t occurrenceClause(OccurrenceEntry entry) { return entry & kIndexMask; }
inline bool occurrenceIsPositive(OccurrenceEntry entry) { return (entry & kSignBit) != 0; }

// A clause that owns its literals: what is built up and handed to
// MaxSatInstance::addClause or ClauseList::push_back.
struct WeightedClause {
    std::vector<ModelLiteral> literals;  // input order; duplicates kept
    uint64_t weight = 0;
};

// A clause as read: its literals (valid until the list changes) and weight.
struct ClauseView {
    std::span<const ModelLiteral> literals;
    uint64_t weight = 0;

    ClauseView() = default;
    ClauseView(std::span<const ModelLiteral> literalsIn, uint64_t weightIn) : literals(literalsIn), weight(weightIn) {}
    // NOLINTNEXTLINE(google-explicit-constructor): a WeightedClause reads like any clause
    ClauseView(const WeightedClause& clause) : literals(clause.literals), weight(clause.weight) {}
};

class ClauseList {
public:
    class Iterator {
    public:
        using value_type = ClauseView;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const ClauseList* list, size_t index) : list_(list), index_(index) {}
        ClauseView operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const ClauseList* list_ = nullptr;
        size_t index_ = 0;
    };

    size_t size() const {
        assert(!packed_);
        return weights_.size();
    }
    bool empty() const {
        assert(!packed_);
        return weights_.empty();
    }
    ClauseView operator[](size_t k) const {
        assert(!packed_);
        return {std::span<const ModelLiteral>(literals_.data() + starts_[k], starts_[k + 1] - starts_[k]), weights_[k]};
    }
    ClauseView back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // Clause k's literals, to be rewritten in place.
    std::span<ModelLiteral> mutableLiterals(size_t k) {
        assert(!packed_);
        return {literals_.data() + starts_[k], starts_[k + 1] - starts_[k]};
    }
    void setWeight(size_t k, uint64_t weight) {
        assert(!packed_);
        weights_.set(k, weight);
    }
    // The weights of all clauses, indexed by clause.
    WeightView weights() const {
        assert(!packed_);
        return weights_.view();
    }
    // Distinct weights held, and the bytes of a clause's weight index.
    size_t distinctWeights() const {
        assert(!packed_);
        return weights_.distinctCount();
    }
    size_t weightIndexBytes() const {
        assert(!packed_);
        return weights_.indexBytes();
    }
    // Every clause of weight `from` gets weight `to`, in constant time in
    // the number of clauses.
    void replaceWeight(uint64_t from, uint64_t to) {
        assert(!packed_);
        weights_.replaceAll(from, to);
    }
    // Literals of all clauses together.
    size_t literalTotal() const {
        assert(!packed_);
        return literals_.size();
    }
    // Where each clause's literals begin in the flat literal array, as a
    // search that keeps the literals in the same layout can share them:
    // clause k spans starts()[k] .. starts()[k + 1]. One entry more than
    // clauses, or none while the list is empty.
    std::span<const uint32_t> starts() const {
        assert(!packed_);
        return starts_;
    }
    // Every literal of every clause, clause after clause (see starts()).
    std::span<const ModelLiteral> literals() const {
        assert(!packed_);
        return literals_;
    }
    // The clauses are in a PackedClauses and the list holds none of them.
    bool isPacked() const { return packed_; }

    // Room for `clauses` clauses, and for `literals` literals in all.
    // Reserved memory that is never written costs address space only.
    void reserve(size_t clauses) {
        weights_.reserve(clauses);
        starts_.reserve(clauses + 1);
    }
    void reserveLiterals(size_t literals) { literals_.reserve(literals); }

    void push_back(std::span<const ModelLiteral> literals, uint64_t weight) {
        assert(!packed_);
        if (starts_.empty()) starts_.push_back(0);
        literals_.insert(literals_.end(), literals.begin(), literals.end());
        if (literals_.size() > UINT32_MAX) throw std::length_error("more than 2^32 - 1 literals in the clauses");
        starts_.push_back(static_cast<uint32_t>(literals_.size()));
        weights_.push_back(weight);
    }
    void push_back(const WeightedClause& clause) { push_back(clause.literals, clause.weight); }

    // Appends literal addedLiteral(i) to clause clauses[i] for every i, in
    // one pass over the literals from the back; `clauses` is strictly
    // ascending. The literal is computed from i, so that literals that follow
    // from the position need no list of their own.
    template <class AddedLiteral>
    void extendClausesWith(const std::vector<uint32_t>& clauses, AddedLiteral addedLiteral);

    // Removes every clause and frees the memory.
    void release() {
        freeStorage(literals_);
        freeStorage(starts_);
        weights_.release();
    }

private:
    // Packing moves the three arrays out and back.
    friend class PackedClauses;

    std::vector<ModelLiteral> literals_;
    // Clause k holds literals_[starts_[k] .. starts_[k + 1]); one entry more
    // than clauses once there is a clause, none before.
    std::vector<uint32_t> starts_;
    ClauseWeights weights_;
    bool packed_ = false;
};

template <class AddedLiteral>
void ClauseList::extendClausesWith(const std::vector<uint32_t>& clauses, AddedLiteral addedLiteral) {
    assert(!packed_);
    if (clauses.empty()) return;
    size_t pending = clauses.size();  // labels still to place, all in clauses before the current one
    const size_t oldTotal = literals_.size();
    if (oldTotal + pending > UINT32_MAX) throw std::length_error("more than 2^32 - 1 literals in the clauses");
    literals_.resize(oldTotal + pending);
    // Each clause moves back by the number of extended clauses up to it;
    // going from the last clause down, every move goes to a place already
    // vacated, and once no extension is pending the rest stays where it is.
    size_t oldEnd = oldTotal;
    starts_.back() = static_cast<uint32_t>(oldTotal + pending);
    for (size_t k = size(); k-- > 0 && pending > 0;) {
        const size_t oldBegin = starts_[k];
        size_t newEnd = starts_[k + 1];
        if (clauses[pending - 1] == k) {
            literals_[--newEnd] = addedLiteral(pending - 1);
            --pending;
        }
        const size_t length = oldEnd - oldBegin;
        for (size_t i = length; i-- > 0;) literals_[newEnd - length + i] = literals_[oldBegin + i];
        starts_[k] = static_cast<uint32_t>(newEnd - length);
        oldEnd = oldBegin;
    }
}
