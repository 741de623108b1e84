/*
 * Manages one heap block of words that grows by realloc, and hands out offsets into it.
 * storeClause takes its space through allocate, which calls reserve first, so a pointer or Clause
 * reference obtained earlier may dangle after any of them, while offsets stay valid. Copying
 * duplicates the block; moving hands it over and leaves the source empty.
 */
#include "sat/ClauseArena.hpp"

#include <cstdlib>
#include <cstring>

namespace Glucose {

ClauseArena::~ClauseArena() { std::free(memory); }

ClauseArena::ClauseArena(const ClauseArena& other)
    : size(other.size), wasted(other.wasted),
      extraWordForProblemClauses(other.extraWordForProblemClauses) {
    // A source without a block leaves memory null; otherwise the full capacity is kept but only
    // the words in use are copied.
    if (other.capacity > 0) {
        memory = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(other.capacity) * 4));
        if (memory == nullptr) throw OutOfMemoryException();
        capacity = other.capacity;
        std::memcpy(memory, other.memory, static_cast<size_t>(other.size) * 4);
    }
}

ClauseArena& ClauseArena::operator=(const ClauseArena& other) {
    if (this != &other) {
        // Copying first means a failed allocation throws before this arena has changed.
        ClauseArena copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ClauseArena::ClauseArena(ClauseArena&& other) noexcept
    : memory(other.memory), size(other.size), capacity(other.capacity), wasted(other.wasted),
      extraWordForProblemClauses(other.extraWordForProblemClauses) {
    other.memory = nullptr;
    other.size = other.capacity = other.wasted = 0;
}

ClauseArena& ClauseArena::operator=(ClauseArena&& other) noexcept {
    if (this != &other) {
        std::free(memory);
        memory = other.memory;
        size = other.size;
        capacity = other.capacity;
        wasted = other.wasted;
        extraWordForProblemClauses = other.extraWordForProblemClauses;
        other.memory = nullptr;
        other.size = other.capacity = other.wasted = 0;
    }
    return *this;
}

void ClauseArena::reserve(uint32_t n) {
    if (capacity >= n) return;
    uint32_t grown = capacity;
    while (grown < n) {
        // From 0 the capacity runs 2, 4, 8, 14; the added 2 keeps the step above zero.
        const uint32_t step = ((grown >> 1) + (grown >> 3) + 2) & ~1u;
        const uint32_t next = grown + step;
        // A wrapped sum means the request does not fit in 32-bit offsets.
        if (next <= grown) throw OutOfMemoryException();
        grown = next;
    }
    void* moved = std::realloc(memory, static_cast<size_t>(grown) * 4);
    if (moved == nullptr) throw OutOfMemoryException();
    memory = static_cast<uint32_t*>(moved);
    capacity = grown;
}

ClauseRef ClauseArena::allocate(uint32_t k) {
    const uint32_t newSize = size + k;
    // A wrapped sum must be caught before reserve, which would see a small n and return without
    // growing.
    if (newSize < size) throw OutOfMemoryException();
    reserve(newSize);
    const ClauseRef c = size;
    size = newSize;
    return c;
}

ClauseRef ClauseArena::storeClause(const Literal* lits, uint32_t count, bool learnt,
                                   bool withExtraWord) {
    // lits must not point into this arena, because allocate may move the block before they are
    // read.
    const ClauseRef c = allocate(count + 2 + (withExtraWord ? 1u : 0u));
    uint32_t* words = memory + c;
    words[0] = ClauseHeader::deletableBit | (learnt ? ClauseHeader::learntBit : 0u) |
               (withExtraWord ? (1u << ClauseHeader::extraWordShift) : 0u);
    words[1] = count;
    std::memcpy(words + 2, lits, static_cast<size_t>(count) * 4);
    if (withExtraWord) {
        Clause& stored = clause(c);
        if (learnt) stored.setActivity(0.0f);
        else stored.setAbstraction(stored.computeAbstraction());
    }
    return c;
}

}  // namespace Glucose
