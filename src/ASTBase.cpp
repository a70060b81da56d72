#include "ASTBase.h"

#include "ASTCmd.h"
#include "PageArena.h"

#include <algorithm>
#include <new>

namespace PelorinParser {

#ifndef PELORIN_SANITIZE
namespace {

// Sizes round up to a multiple of the grain; larger nodes go to the global heap. No node needs
// more alignment than a pointer, so a symbol of 56 bytes takes 56, not 64.
constexpr std::size_t kGrain = 8;
#define PELORIN_AST_NODE(Class) static_assert(alignof(Class) <= kGrain, #Class " needs a larger grain");
#include "ASTNodes.def"
constexpr std::size_t kLargestPooled = 256;
// Blocks double up to the largest: a small first block leaves little behind when a large input
// makes the arena switch to huge pages.
constexpr std::size_t kFirstBlockSize = 4 * 1024;
constexpr std::size_t kBlockSize = 64 * 1024;

struct FreeBlock {
    FreeBlock* Next;
};

/// Freed blocks wait for the next node of their size. The memory is never handed back: nodes
/// owned by objects of static duration may be destroyed at exit after any other static object,
/// so the pools must outlive them all.
struct NodePools {
    FreeBlock* Free[kLargestPooled / kGrain + 1] = {};
    char* Unused = nullptr;
    std::size_t UnusedSize = 0;
    std::size_t NextBlockSize = kFirstBlockSize;
};

// One set per thread, so that no lock is needed; a node freed by another thread than the one
// that made it simply joins that thread's pools.
thread_local NodePools Pools;

std::size_t SizeClass(std::size_t size) { return (size + kGrain - 1) / kGrain; }

} // namespace
#endif

void* ASTBase::operator new(std::size_t size) {
#ifndef PELORIN_SANITIZE
    if (size <= kLargestPooled) {
        NodePools& pools = Pools;
        const std::size_t sizeClass = SizeClass(size);
        if (FreeBlock* block = pools.Free[sizeClass]) {
            pools.Free[sizeClass] = block->Next;
            return block;
        }
        const std::size_t rounded = sizeClass * kGrain;
        if (pools.UnusedSize < rounded) {
            // What is left of the previous block (less than one node) is given up.
            pools.Unused = static_cast<char*>(PageArena::Process().Take(pools.NextBlockSize));
            pools.UnusedSize = pools.NextBlockSize;
            pools.NextBlockSize = std::min(2 * pools.NextBlockSize, kBlockSize);
        }
        void* node = pools.Unused;
        pools.Unused += rounded;
        pools.UnusedSize -= rounded;
        return node;
    }
#endif
    return ::operator new(size);
}

void ASTBase::operator delete(void* node, [[maybe_unused]] std::size_t size) noexcept {
#ifndef PELORIN_SANITIZE
    if (size <= kLargestPooled) {
        NodePools& pools = Pools;
        const std::size_t sizeClass = SizeClass(size);
        auto* block = static_cast<FreeBlock*>(node);
        block->Next = pools.Free[sizeClass];
        pools.Free[sizeClass] = block;
        return;
    }
#endif
    ::operator delete(node);
}

} // namespace PelorinParser
