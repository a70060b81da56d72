#pragma once

#include "SourceLocation.h"

#include <cstddef>

namespace PelorinParser {

class ASTVisitorBase;

#ifndef PELORIN_SANITIZE
/// The pools behind ASTBase::operator new: free blocks by size class, and what is left of the
/// last block cut. Inline, as a large file makes tens of thousands of nodes and most take a
/// free block or the next piece of the current one.
namespace NodePool {

// Sizes round up to a multiple of the grain; larger nodes go to the global heap. No node needs
// more alignment than a pointer, so a symbol of 56 bytes takes 56, not 64.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargestPooled = 256;

struct FreeBlock {
    FreeBlock* Next;
};

/// Zero at the start (no initialiser: a thread-local of such a type needs no initialisation
/// call at each use).
struct Pools {
    FreeBlock* Free[kLargestPooled / kGrain + 1];
    char* Unused;
    char* UnusedEnd;
    std::size_t NextBlockSize; ///< zero until the first block
};

// One set per thread, so that no lock is needed; a node freed by another thread than the one
// that made it simply joins that thread's pools.
extern thread_local Pools ThreadPools;

/// Cuts a node of the rounded size from a new block.
void* FromNewBlock(std::size_t rounded);

} // namespace NodePool
#endif

/// Root of every node class. Each family adds a Clone returning its own owning pointer.
class ASTBase {
public:
    explicit constexpr ASTBase(const SourceLocation& location) : Location(location) {}
    virtual ~ASTBase() = default;
    ASTBase(const ASTBase&) = delete;
    ASTBase& operator=(const ASTBase&) = delete;

    virtual void Accept(ASTVisitorBase* visitor) const = 0;

    /// Nodes come from pools of free blocks by size, not one malloc each: a large file makes tens
    /// of thousands of them. Sanitizer builds take each from the global heap, so that leaks show.
    static void* operator new(std::size_t size) {
#ifndef PELORIN_SANITIZE
        if (size <= NodePool::kLargestPooled) {
            NodePool::Pools& pools = NodePool::ThreadPools;
            const std::size_t sizeClass = (size + NodePool::kGrain - 1) / NodePool::kGrain;
            if (NodePool::FreeBlock* block = pools.Free[sizeClass]) {
                pools.Free[sizeClass] = block->Next;
                return block;
            }
            const std::size_t rounded = sizeClass * NodePool::kGrain;
            if (static_cast<std::size_t>(pools.UnusedEnd - pools.Unused) >= rounded) {
                void* node = pools.Unused;
                pools.Unused += rounded;
                return node;
            }
            return NodePool::FromNewBlock(rounded);
        }
#endif
        return ::operator new(size);
    }
    static void operator delete(void* node, [[maybe_unused]] std::size_t size) noexcept {
#ifndef PELORIN_SANITIZE
        if (size <= NodePool::kLargestPooled) {
            NodePool::Pools& pools = NodePool::ThreadPools;
            const std::size_t sizeClass = (size + NodePool::kGrain - 1) / NodePool::kGrain;
            auto* block = static_cast<NodePool::FreeBlock*>(node);
            block->Next = pools.Free[sizeClass];
            pools.Free[sizeClass] = block;
            return;
        }
#endif
        ::operator delete(node);
    }

    SourceLocation Location;
};

} // namespace PelorinParser
