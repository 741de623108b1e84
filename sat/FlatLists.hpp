#pragma once
// FlatLists: many small growable lists (the watch lists of every literal,
// the occurrence lists of every variable) in one flat block of entries.
//
// A list is a header of two 32-bit words: the offset of its block in the
// entry array, and its size (high 26 bits) together with the step of its
// block's capacity in the capacity chain (low 6 bits). With the step in the
// low bits, "the block is full" is one comparison of the whole word with the
// word of a full block of that step (fullWord). Compared with one
// heap vector per list this halves the header and saves the allocator's
// header and rounding of every block and one allocation per list. A list
// holds at most maxListSize entries (about 67 million); one more raises
// OutOfMemoryException, as other limits of the solver's storage do.
//
// Capacities follow one fixed chain (0, 1, 2, 4, 7, 11, ...: half as large
// again, plus one). A list that outgrows its block moves into a block of the
// next capacity: one given up earlier by another list when there is one
// (the free blocks of each capacity form a chain through their first
// entries), otherwise a new block at the end of the array; a block that
// already ends the array just grows in place. When the array is full and at
// least half of it lies in free blocks, the live blocks slide down in place,
// in the order of their offsets, each cut to the smallest capacity of the
// chain that holds its entries, so that compaction needs no second array;
// otherwise the array grows by half. Entry order inside a list never
// changes: only push, truncate, filter, removeFirst and in-place edits
// through data() change a list.
//
// The array lives in BlockStorage, which maps large arrays directly so that
// growing them leaves no stale copies behind.
//
// Validity: push may move any block and reallocate the array; it returns
// true when that happened to a block other than the one pushed to (or to
// the array), after which pointers and spans of every list are stale and
// must be fetched again. Nothing else moves blocks.

#include "sat/BlockStorage.hpp"
#include "sat/OutOfMemoryException.hpp"
#include "sat/SolverVector.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace Glucose {

template <typename T>
class FlatLists {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved with memmove");
    static_assert(sizeof(T) >= sizeof(uint32_t), "a free block links to the next through its first entry");

public:
    static constexpr uint32_t maxListSize = (1u << 26) - 1;

    // A view of one list, valid until the next push into the table.
    template <typename E>
    class View {
    public:
        View(E* first, uint32_t count) : first_(first), count_(count) {}
        E* begin() const { return first_; }
        E* end() const { return first_ + count_; }
        int32_t size() const { return static_cast<int32_t>(count_); }
        bool empty() const { return count_ == 0; }
        E& operator[](int32_t i) const {
            assert(i >= 0 && static_cast<uint32_t>(i) < count_);
            return first_[i];
        }

    private:
        E* first_;
        uint32_t count_;
    };
    using Span = View<T>;
    using ConstSpan = View<const T>;

    FlatLists() = default;
    ~FlatLists() { BlockStorage::release(entries, bytesOf(allocated)); }
    // A copy holds the used part of the array only; offsets stay the same.
    FlatLists(const FlatLists& other)
        : headers(other.headers), freeBlocks(other.freeBlocks), used(other.used), wasted(other.wasted) {
        if (used > 0) {
            entries = static_cast<T*>(BlockStorage::resize(nullptr, 0, bytesOf(used)));
            std::memcpy(entries, other.entries, static_cast<size_t>(used) * sizeof(T));
            allocated = used;
        }
    }
    FlatLists& operator=(const FlatLists& other) {
        if (this != &other) {
            FlatLists copy(other);
            swap(copy);
        }
        return *this;
    }
    FlatLists(FlatLists&& other) noexcept { swap(other); }
    FlatLists& operator=(FlatLists&& other) noexcept {
        if (this != &other) {
            FlatLists empty;
            swap(other);
            other.swap(empty);
        }
        return *this;
    }

    // Adds an empty list; its index is the previous listCount().
    // (The empty header is all zero; pushZero leaves fresh mapped room
    // unwritten, so lists that stay empty take no memory.)
    void addList() { headers.pushZero(); }
    void reserveLists(int32_t count) { headers.reserve(count); }
    int32_t listCount() const { return headers.size(); }

    uint32_t size(int32_t list) const { return headers[list].size(); }
    uint32_t capacity(int32_t list) const { return capacityChain[headers[list].step()]; }
    T* data(int32_t list) { return entries + headers[list].offset; }
    const T* data(int32_t list) const { return entries + headers[list].offset; }
    Span operator[](int32_t list) {
        const Header& h = headers[list];
        return Span(entries + h.offset, h.size());
    }
    ConstSpan operator[](int32_t list) const {
        const Header& h = headers[list];
        return ConstSpan(entries + h.offset, h.size());
    }

    // Appends to the list; true when other lists or the array moved. The
    // value is taken by copy, so it may be an entry of the array itself.
    bool push(int32_t list, T value) {
        Header& h = headers[list];
        const uint32_t word = h.sizeAndStep;
        if (word < fullWord[word & stepMask]) {
            entries[h.offset + (word >> sizeShift)] = value;
            h.sizeAndStep = word + sizeUnit;  // no carry: capacities stop at maxListSize
            return false;
        }
        return pushGrowing(list, value);
    }

    // Removes the last `count` entries (at most the list's size); the block
    // keeps its capacity.
    void shrinkBy(int32_t list, uint32_t count) {
        assert(count <= headers[list].size());
        headers[list].sizeAndStep -= count << sizeShift;  // no borrow: count <= size
    }

    // Cuts the list to `count` entries (no-op when already shorter); the
    // block keeps its capacity.
    void truncate(int32_t list, uint32_t count) {
        Header& h = headers[list];
        if (count < h.size()) h.setSize(count);
    }

    // Keeps the entries e with keep(e), in their order.
    template <typename Keep>
    void filter(int32_t list, Keep keep) {
        Header& h = headers[list];
        T* const first = entries + h.offset;
        const uint32_t n = h.size();
        uint32_t kept = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (keep(first[i])) first[kept++] = first[i];
        }
        h.setSize(kept);
    }

    // Removes the first entry e with match(e) (there is one), shifting the
    // following entries down.
    template <typename Match>
    void removeFirst(int32_t list, Match match) {
        Header& h = headers[list];
        T* const first = entries + h.offset;
        const uint32_t n = h.size();
        uint32_t i = 0;
        while (i < n && !match(first[i])) ++i;
        assert(i < n);
        for (; i + 1 < n; ++i) first[i] = first[i + 1];
        h.setSize(n - 1);
    }

    // Empties the list and gives its block back.
    void release(int32_t list) {
        Header& h = headers[list];
        freeBlock(h);
        h = Header{0, 0};
    }

    // Drops every list and the array.
    void releaseAll() {
        FlatLists empty;
        swap(empty);
    }

    // Slides the live blocks down over the free ones (see above).
    void compact();

    // When fewer than half of the array's entries are in use (after many
    // lists emptied, as elimination leaves them), compacts and gives the
    // rest of the array back.
    void shrinkIfSparse();
    // Compacts and gives the rest of the array back: after lists were
    // filled one entry at a time (a solver's clauses loaded), the blocks they
    // outgrew and the array's room for growth are let go.
    void tighten();

    // Array bookkeeping, in entries.
    uint32_t usedEntries() const { return used; }
    uint32_t wastedEntries() const { return wasted; }
    uint32_t allocatedEntries() const { return allocated; }

private:
    static constexpr int32_t sizeShift = 6;
    static constexpr uint32_t sizeUnit = 1u << sizeShift;
    static constexpr uint32_t stepMask = sizeUnit - 1;

    struct Header {
        uint32_t offset;
        uint32_t sizeAndStep;
        uint32_t size() const { return sizeAndStep >> sizeShift; }
        int32_t step() const { return static_cast<int32_t>(sizeAndStep & stepMask); }
        void setSize(uint32_t n) { sizeAndStep = (n << sizeShift) | (sizeAndStep & stepMask); }
        void setStep(int32_t s) { sizeAndStep = (sizeAndStep & ~stepMask) | static_cast<uint32_t>(s); }
    };

    // The capacity chain, cut at maxListSize (its last step; the steps after
    // it are never used).
    static constexpr int32_t chainLength = 64;
    static constexpr std::array<uint32_t, chainLength> capacityChain = [] {
        std::array<uint32_t, chainLength> chain{};
        uint64_t c = 0;
        for (int32_t i = 0; i < chainLength; ++i) {
            chain[i] = static_cast<uint32_t>(std::min<uint64_t>(c, maxListSize));
            c += c / 2 + 1;
        }
        return chain;
    }();
    // The header word of a full block of each step.
    static constexpr std::array<uint32_t, chainLength> fullWord = [] {
        std::array<uint32_t, chainLength> words{};
        for (int32_t i = 0; i < chainLength; ++i)
            words[i] = (capacityChain[i] << sizeShift) | static_cast<uint32_t>(i);
        return words;
    }();
    static constexpr uint32_t noBlock = UINT32_MAX;

    void swap(FlatLists& other) noexcept {
        std::swap(headers, other.headers);
        std::swap(freeBlocks, other.freeBlocks);
        std::swap(entries, other.entries);
        std::swap(used, other.used);
        std::swap(allocated, other.allocated);
        std::swap(wasted, other.wasted);
    }

    static size_t bytesOf(uint32_t count) { return static_cast<size_t>(count) * sizeof(T); }

    bool endsArray(const Header& h) const {
        const uint32_t c = capacityChain[h.step()];
        return c > 0 && h.offset + c == used;
    }

    void freeBlock(const Header& h) {
        const uint32_t c = capacityChain[h.step()];
        if (c == 0) return;
        if (endsArray(h)) {
            used -= c;
            return;
        }
        if (freeBlocks.size() <= h.step()) freeBlocks.growTo(h.step() + 1, noBlock);
        std::memcpy(entries + h.offset, &freeBlocks[h.step()], sizeof(uint32_t));
        freeBlocks[h.step()] = h.offset;
        wasted += c;
    }
    // Takes a free block of chain step `step` (noBlock when there is none).
    uint32_t takeFreeBlock(int32_t step) {
        if (freeBlocks.size() <= step || freeBlocks[step] == noBlock) return noBlock;
        const uint32_t offset = freeBlocks[step];
        std::memcpy(&freeBlocks[step], entries + offset, sizeof(uint32_t));
        wasted -= capacityChain[step];
        return offset;
    }

    bool pushGrowing(int32_t list, T value);
    // Makes `extra` more entries available after `used`; true when blocks
    // or the array moved.
    bool makeRoom(uint32_t extra);

    SolverVector<Header> headers;
    SolverVector<uint32_t> freeBlocks;  // per chain step: first free block or noBlock
    T* entries = nullptr;
    uint32_t used = 0;       // entries up to the end of the last block
    uint32_t allocated = 0;  // entries the array can hold
    uint32_t wasted = 0;     // entries in free blocks (all below `used`)
};

template <typename T>
bool FlatLists<T>::pushGrowing(int32_t list, T value) {
    if (headers[list].size() == maxListSize) throw OutOfMemoryException();
    const int32_t oldStep = headers[list].step();
    const int32_t newStep = oldStep + 1;
    const uint32_t oldCapacity = capacityChain[oldStep];
    const uint32_t newCapacity = capacityChain[newStep];
    bool moved = false;
    if (endsArray(headers[list])) {
        // Compaction keeps the offset order of the blocks and cannot cut a
        // full block, so the block still ends the array after makeRoom.
        const uint32_t extra = newCapacity - oldCapacity;
        if (static_cast<uint64_t>(used) + extra > allocated) moved = makeRoom(extra);
        assert(endsArray(headers[list]));
        used += extra;
    } else {
        uint32_t target = takeFreeBlock(newStep);
        if (target == noBlock) {
            if (static_cast<uint64_t>(used) + newCapacity > allocated) moved = makeRoom(newCapacity);
            target = used;
            used += newCapacity;
        }
        Header& h = headers[list];
        std::memcpy(entries + target, entries + h.offset, static_cast<size_t>(h.size()) * sizeof(T));
        freeBlock(h);
        h.offset = target;
    }
    Header& h = headers[list];
    h.setStep(newStep);
    entries[h.offset + h.size()] = value;
    h.sizeAndStep += sizeUnit;
    return moved;
}

template <typename T>
bool FlatLists<T>::makeRoom(uint32_t extra) {
    bool compacted = false;
    if (wasted > 0 && wasted >= used / 2) {
        compact();
        compacted = true;
        if (static_cast<uint64_t>(used) + extra <= allocated) return true;
    }
    uint64_t target = static_cast<uint64_t>(allocated) + allocated / 2 + 16;
    const uint64_t needed = static_cast<uint64_t>(used) + extra;
    if (target < needed) target = needed;
    if (target > UINT32_MAX) {
        if (needed > UINT32_MAX) throw OutOfMemoryException();
        target = UINT32_MAX;
    }
    const uintptr_t before = reinterpret_cast<uintptr_t>(entries);
    void* grown = BlockStorage::resize(entries, bytesOf(allocated), bytesOf(static_cast<uint32_t>(target)));
    entries = static_cast<T*>(grown);
    allocated = static_cast<uint32_t>(target);
    return compacted || reinterpret_cast<uintptr_t>(grown) != before;
}

template <typename T>
void FlatLists<T>::compact() {
    // Blocks in offset order, found by sorting (offset, list) pairs.
    SolverVector<uint64_t> order;
    int32_t blocks = 0;
    for (int32_t i = 0; i < headers.size(); ++i) blocks += headers[i].step() > 0 ? 1 : 0;
    order.reserve(blocks);
    for (int32_t i = 0; i < headers.size(); ++i) {
        if (headers[i].step() > 0)
            order.pushUnchecked((static_cast<uint64_t>(headers[i].offset) << 32) | static_cast<uint32_t>(i));
    }
    std::sort(order.begin(), order.end());
    uint32_t write = 0;
    for (uint64_t key : order) {
        Header& h = headers[static_cast<int32_t>(key & 0xFFFFFFFFu)];
        const uint32_t n = h.size();
        if (h.offset != write && n > 0)
            std::memmove(entries + write, entries + h.offset, static_cast<size_t>(n) * sizeof(T));
        int32_t step = 0;
        while (capacityChain[step] < n) ++step;
        h.offset = step > 0 ? write : 0;
        h.setStep(step);
        write += capacityChain[step];
    }
    used = write;
    wasted = 0;
    freeBlocks.clear();
}

template <typename T>
void FlatLists<T>::shrinkIfSparse() {
    uint64_t inUse = 0;
    for (int32_t i = 0; i < headers.size(); ++i) inUse += headers[i].size();
    if (inUse * 2 >= allocated) return;
    tighten();
}

template <typename T>
void FlatLists<T>::tighten() {
    compact();
    if (used == allocated) return;
    if (used == 0) {
        BlockStorage::release(entries, bytesOf(allocated));
        entries = nullptr;
    } else {
        entries = static_cast<T*>(BlockStorage::resize(entries, bytesOf(allocated), bytesOf(used)));
    }
    allocated = used;
}

}  // namespace Glucose
