#pragma once
// Storage for the solver's growable arrays (its vectors and the flat lists'
// entries).
//
// A large array that grows by realloc inside the allocator's heap leaves its
// earlier, smaller copies behind as free heap memory that stays resident;
// the allocator raises its own threshold for mapping blocks directly once
// large blocks have been freed, so this happens to arrays of several
// megabytes. Blocks of at least directBytes are therefore mapped from the
// operating system directly and grown or shrunk by remapping, which moves
// pages instead of copying them and gives freed memory back at once. A
// mapped page that is never written takes no memory at all, so arrays that
// start out zero and are mostly left so (a large instance's per-variable
// activities, or the headers of watch lists that stay empty) cost only what
// is used of them. Smaller blocks use malloc. Sizes are in bytes; callers
// pass the size they allocated, as they must know it anyway.

#include "sat/OutOfMemoryException.hpp"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Glucose {

namespace BlockStorage {

#if defined(__linux__)
inline constexpr size_t directBytes = size_t{1} << 18;

inline size_t pageRounded(size_t bytes) {
    constexpr size_t page = 4096;
    return (bytes + page - 1) & ~(page - 1);
}

inline void* mapBytes(size_t bytes) {
    void* block = mmap(nullptr, pageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}
#endif

// Whether a block of `bytes` is mapped directly: its bytes are then always
// defined, and those never written read as zero.
inline bool isMapped(size_t bytes) {
#if defined(__linux__)
    return bytes >= directBytes;
#else
    (void)bytes;
    return false;
#endif
}

// Frees a block of `bytes` (nullptr and 0 allowed).
inline void release(void* block, size_t bytes) {
    if (block == nullptr) return;
#if defined(__linux__)
    if (isMapped(bytes)) {
        munmap(block, pageRounded(bytes));
        return;
    }
#endif
    (void)bytes;
    std::free(block);
}

// Resizes a block of `oldBytes` (nullptr when 0) to `newBytes` (> 0),
// keeping min(oldBytes, newBytes) bytes of its contents; the block may move.
// Raises OutOfMemoryException when no memory is left.
inline void* resize(void* block, size_t oldBytes, size_t newBytes) {
#if defined(__linux__)
    const bool wasDirect = block != nullptr && isMapped(oldBytes);
    const bool isDirect = isMapped(newBytes);
    if (wasDirect && isDirect) {
        void* moved = mremap(block, pageRounded(oldBytes), pageRounded(newBytes), MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) throw OutOfMemoryException();
        return moved;
    }
    if (wasDirect || isDirect) {
        void* fresh = isDirect ? mapBytes(newBytes) : std::malloc(newBytes);
        if (fresh == nullptr) throw OutOfMemoryException();
        if (block != nullptr) std::memcpy(fresh, block, oldBytes < newBytes ? oldBytes : newBytes);
        release(block, oldBytes);
        return fresh;
    }
#endif
    (void)oldBytes;
    void* moved = std::realloc(block, newBytes);
    if (moved == nullptr) throw OutOfMemoryException();
    return moved;
}

}  // namespace BlockStorage

}  // namespace Glucose
