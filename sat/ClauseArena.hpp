#pragma once
// The clause arena: every clause of a solver lives in one block of 32-bit
// words and is addressed by its word offset (ClauseRef), so watch entries
// stay 8 bytes and a clause access is one addition. References are offsets,
// never pointers, because the block moves when it grows.
//
// Stored clause layout, in words:
//   0            header (ClauseHeader bits below)
//   1            number of literals
//   2 .. 2+n-1   the literals; positions 0 and 1 are the watched ones
//   2+n          optional extra word: a learnt clause's activity (float),
//                or the abstraction of a problem clause of more than two
//                literals when the arena's extraWordForProblemClauses is
//                set (a shorter clause computes its abstraction when asked,
//                which costs less than the word: most clauses of large
//                instances are binary)
// During compaction word 2 of a relocated clause holds its new reference.
//
// Freed clauses are only counted in `wasted`; compaction copies the live
// ones into a fresh arena (ClauseDatabase.cpp).

#include "sat/OutOfMemoryException.hpp"
#include "sat/Types.hpp"

#include <bit>
#include <cassert>
#include <cstdint>

namespace Glucose {

// Header bit layout.
namespace ClauseHeader {
inline constexpr uint32_t markMask = 0x3u;         // bits 0-1: 0 live, 1 deleted
inline constexpr uint32_t learntBit = 1u << 2;      // learnt by conflict analysis
inline constexpr uint32_t deletableBit = 1u << 3;   // may go in the next reduction
inline constexpr uint32_t extraWordShift = 4;       // bits 4-5: extra word present
inline constexpr uint32_t extraWordMask = 0x3u << extraWordShift;
inline constexpr uint32_t relocatedBit = 1u << 7;   // copied during compaction
inline constexpr uint32_t usedShift = 8;            // bits 8-9: recent uses (configuration 1)
inline constexpr uint32_t usedMask = 0x3u;
inline constexpr uint32_t vivifiedBit = 1u << 10;   // vivified already (configuration 1)
inline constexpr uint32_t lbdShift = 11;            // bits 11-30: literal block distance
inline constexpr uint32_t lbdMask = 0xFFFFFu;
}  // namespace ClauseHeader

// A view of one stored clause. Obtained from ClauseArena::clause(); valid
// until the arena grows or is compacted.
class Clause {
public:
    Clause(const Clause&) = delete;
    Clause& operator=(const Clause&) = delete;

    uint32_t size() const { return size_; }
    Literal& operator[](uint32_t i) { return literals()[i]; }
    Literal operator[](uint32_t i) const { return literals()[i]; }
    Literal* literals() { return reinterpret_cast<Literal*>(&size_ + 1); }
    const Literal* literals() const { return reinterpret_cast<const Literal*>(&size_ + 1); }
    Literal* begin() { return literals(); }
    Literal* end() { return literals() + size_; }
    const Literal* begin() const { return literals(); }
    const Literal* end() const { return literals() + size_; }

    uint32_t mark() const { return header_ & ClauseHeader::markMask; }
    void setMark(uint32_t m) { header_ = (header_ & ~ClauseHeader::markMask) | (m & ClauseHeader::markMask); }
    bool learnt() const { return (header_ & ClauseHeader::learntBit) != 0; }
    void setLearnt(bool b) { setBit(ClauseHeader::learntBit, b); }
    bool deletable() const { return (header_ & ClauseHeader::deletableBit) != 0; }
    void setDeletable(bool b) { setBit(ClauseHeader::deletableBit, b); }
    bool hasExtraWord() const { return (header_ & ClauseHeader::extraWordMask) != 0; }
    bool relocated() const { return (header_ & ClauseHeader::relocatedBit) != 0; }
    uint32_t lbd() const { return (header_ >> ClauseHeader::lbdShift) & ClauseHeader::lbdMask; }
    void setLbd(uint32_t n) {
        header_ = (header_ & ~(ClauseHeader::lbdMask << ClauseHeader::lbdShift)) |
                  ((n & ClauseHeader::lbdMask) << ClauseHeader::lbdShift);
    }
    // Configuration 1's use count of a learnt clause: set when the clause
    // takes part in conflict analysis, counted down at each reduction.
    uint32_t used() const { return (header_ >> ClauseHeader::usedShift) & ClauseHeader::usedMask; }
    void setUsed(uint32_t n) {
        header_ = (header_ & ~(ClauseHeader::usedMask << ClauseHeader::usedShift)) |
                  ((n & ClauseHeader::usedMask) << ClauseHeader::usedShift);
    }
    bool vivified() const { return (header_ & ClauseHeader::vivifiedBit) != 0; }
    void setVivified(bool b) { setBit(ClauseHeader::vivifiedBit, b); }
    uint32_t headerBits() const { return header_; }

    // Words the clause occupies in the arena.
    uint32_t wordCount() const { return size_ + 2 + (hasExtraWord() ? 1u : 0u); }

    float activity() const {
        assert(hasExtraWord());
        return std::bit_cast<float>(extraWord());
    }
    void setActivity(float a) {
        assert(hasExtraWord());
        extraWord() = std::bit_cast<uint32_t>(a);
    }
    // A problem clause's abstraction: stored, or computed for a clause
    // stored without the word.
    uint32_t abstraction() const {
        assert(!learnt());
        return hasExtraWord() ? extraWord() : computeAbstraction();
    }
    void setAbstraction(uint32_t a) {
        assert(hasExtraWord());
        extraWord() = a;
    }
    // The OR over the literals of 1 << (variable mod 32): a 32-bit
    // signature that rules out most subsumption candidates cheaply.
    uint32_t computeAbstraction() const {
        uint32_t a = 0;
        for (Literal l : *this) a |= 1u << (variableOf(l) & 31);
        return a;
    }

    // Removes literal l (present in the clause): the following literals and
    // the extra word move down one word; a problem clause's abstraction is
    // recomputed.
    void removeLiteral(Literal l) {
        Literal* lits = literals();
        uint32_t i = 0;
        while (lits[i] != l) {
            ++i;
            assert(i < size_);
        }
        const uint32_t last = size_ + (hasExtraWord() ? 1u : 0u);
        for (; i + 1 < last; ++i) lits[i] = lits[i + 1];
        --size_;
        if (hasExtraWord() && !learnt()) setAbstraction(computeAbstraction());
    }

    // Compaction bookkeeping: the clause's copy in the new arena.
    void setRelocated(ClauseRef target) {
        header_ |= ClauseHeader::relocatedBit;
        reinterpret_cast<uint32_t*>(literals())[0] = target;
    }
    ClauseRef relocationTarget() const {
        assert(relocated());
        return reinterpret_cast<const uint32_t*>(literals())[0];
    }

private:
    friend class ClauseArena;
    Clause() = default;

    void setBit(uint32_t bit, bool b) { header_ = b ? (header_ | bit) : (header_ & ~bit); }
    uint32_t& extraWord() { return reinterpret_cast<uint32_t*>(literals())[size_]; }
    uint32_t extraWord() const { return reinterpret_cast<const uint32_t*>(literals())[size_]; }

    uint32_t header_;
    uint32_t size_;
};

class ClauseArena {
public:
    ClauseArena() = default;
    ~ClauseArena();
    ClauseArena(const ClauseArena& other);
    ClauseArena& operator=(const ClauseArena& other);
    ClauseArena(ClauseArena&& other) noexcept;
    ClauseArena& operator=(ClauseArena&& other) noexcept;

    // Grows the capacity to at least n words: repeatedly adds
    // ((capacity / 2) + (capacity / 8) + 2) rounded down to even. A step
    // that would pass the 32-bit word count raises OutOfMemoryException.
    void reserve(uint32_t n);

    // Reserves k more words and returns the offset of the first one.
    ClauseRef allocate(uint32_t k);

    // Stores a new clause: header with deletable set, the size, the
    // literals, and the extra word (activity 0 for a learnt clause, the
    // abstraction for a problem clause) when `withExtraWord` is set.
    ClauseRef storeClause(const Literal* lits, uint32_t count, bool learnt, bool withExtraWord);

    // Whether a new problem clause of `count` literals carries its
    // abstraction in this arena.
    bool problemClauseExtraWord(uint32_t count) const { return extraWordForProblemClauses && count > 2; }

    // Counts the clause's words as wasted; the memory stays readable until
    // the next compaction.
    void free(ClauseRef c) { wasted += clause(c).wordCount(); }

    Clause& clause(ClauseRef c) {
        assert(c < size);
        return *reinterpret_cast<Clause*>(memory + c);
    }
    const Clause& clause(ClauseRef c) const {
        assert(c < size);
        return *reinterpret_cast<const Clause*>(memory + c);
    }
    Clause& operator[](ClauseRef c) { return clause(c); }
    const Clause& operator[](ClauseRef c) const { return clause(c); }

    uint32_t* memory = nullptr;
    uint32_t size = 0;      // words in use; the next clause starts here
    uint32_t capacity = 0;  // words allocated
    uint32_t wasted = 0;    // words of clauses freed since the last compaction
    bool extraWordForProblemClauses = false;
};

}  // namespace Glucose
