#include "ASTBase.h"

#include "ASTCmd.h"
#include "PageArena.h"

#include <algorithm>

namespace PelorinParser {

#ifndef PELORIN_SANITIZE
namespace NodePool {

#define PELORIN_AST_NODE(Class) static_assert(alignof(Class) <= kGrain, #Class " needs a larger grain");
#include "ASTNodes.def"

namespace {

// Blocks double up to the largest: a small first block leaves little behind when a large input
// makes the arena switch to huge pages.
constexpr std::size_t kFirstBlockSize = 4 * 1024;
constexpr std::size_t kBlockSize = 64 * 1024;

} // namespace

// Freed blocks wait for the next node of their size. The memory is never handed back: nodes
// owned by objects of static duration may be destroyed at exit after any other static object,
// so the pools must outlive them all.
thread_local Pools ThreadPools;

void* FromNewBlock(std::size_t rounded) {
    Pools& pools = ThreadPools;
    const std::size_t size = pools.NextBlockSize == 0 ? kFirstBlockSize : pools.NextBlockSize;
    // What is left of the previous block (less than one node) is given up.
    char* const block = static_cast<char*>(PageArena::Process().Take(size));
    pools.Unused = block + rounded;
    pools.UnusedEnd = block + size;
    pools.NextBlockSize = std::min(2 * size, kBlockSize);
    return block;
}

} // namespace NodePool
#endif

} // namespace PelorinParser
