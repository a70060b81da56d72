// The pelorin command's operator new and delete: small blocks (strings, vectors, table entries)
// come from free lists by size, cut from large chunks, instead of one malloc each. A large file
// makes tens of thousands of them, and the C library's path for a fresh block is some 150
// instructions. Linked into the command only, which runs one thread; sanitizer builds keep the
// global heap so that leaks and misuse show.

#include "PageArena.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

// Large blocks (a benchmark's cleaned copy while it is made, the compiled text kept for the
// query) come from the heap too, not from a mapping each: a block freed is there for the next
// one with its pages already in, where a mapping of its own would be faulted in page by page and
// handed back. Past the largest threshold the C library takes, blocks are mapped as before.
const bool LargeBlocksFromTheHeap = [] {
    constexpr int kThreshold = 32 << 20;
    return mallopt(M_MMAP_THRESHOLD, kThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, 2 * kThreshold) == 1;
}();

// Each block starts with a header holding its size class, so that an unsized delete finds it;
// the header keeps the alignment new owes every block.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestPooled = 256;
// Chunks double up to the largest: a small first chunk leaves little behind when a large input
// makes the arena switch to huge pages.
constexpr std::size_t kFirstChunkSize = 4 * 1024;
constexpr std::size_t kChunkSize = 64 * 1024;
// Blocks beyond the largest class come from malloc and are marked so.
constexpr std::size_t kFromMalloc = 0;

struct FreeBlock {
    FreeBlock* Next;
};

// Freed blocks wait for the next request of their class; the memory is never handed back, as
// objects of static duration may be freed at exit after any other.
FreeBlock* FreeLists[kLargestPooled / kGrain + 1];
char* Unused;
std::size_t UnusedSize;
std::size_t NextChunkSize = kFirstChunkSize;

std::size_t& ClassOf(void* block) {
    return *static_cast<std::size_t*>(static_cast<void*>(static_cast<char*>(block) - kHeader));
}

void* Allocate(std::size_t size) {
    if (size <= kLargestPooled) {
        const std::size_t sizeClass = (size + kGrain - 1) / kGrain + (size == 0 ? 1 : 0);
        if (FreeBlock* block = FreeLists[sizeClass]) {
            FreeLists[sizeClass] = block->Next;
            return block;
        }
        const std::size_t rounded = kHeader + sizeClass * kGrain;
        if (UnusedSize < rounded) {
            // What is left of the previous chunk (less than one block) is given up.
            UnusedSize = 0;
            Unused = static_cast<char*>(PelorinParser::PageArena::Process().Take(NextChunkSize));
            UnusedSize = NextChunkSize;
            NextChunkSize = NextChunkSize < kChunkSize ? 2 * NextChunkSize : kChunkSize;
        }
        void* block = Unused + kHeader;
        Unused += rounded;
        UnusedSize -= rounded;
        ClassOf(block) = sizeClass;
        return block;
    }
    char* raw = size <= SIZE_MAX - kHeader ? static_cast<char*>(std::malloc(kHeader + size)) : nullptr;
    if (raw == nullptr) {
        throw std::bad_alloc();
    }
    void* block = raw + kHeader;
    ClassOf(block) = kFromMalloc;
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    const std::size_t sizeClass = ClassOf(block);
    if (sizeClass == kFromMalloc) {
        std::free(static_cast<char*>(block) - kHeader);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->Next = FreeLists[sizeClass];
    FreeLists[sizeClass] = freed;
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    Release(block);
}

void operator delete[](void* block) noexcept {
    Release(block);
}

void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
