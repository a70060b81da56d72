#pragma once

#include <cstddef>
#include <cstdint>

namespace PelorinParser {

/// A large tree is no longer in the caches when a walk reads it, and a walk does not follow the
/// order its nodes were made in, which the hardware would fetch ahead. A subtree lies below its
/// application, made from the same pools in the order it was read, so a walk sweeps upwards
/// through the tree: two lines a few pages ahead of each application (about as much tree as a
/// walk passes per application) arrive before they are read. A fetch never faults.
inline void FetchTreeAhead(const void* application) {
    constexpr std::size_t kAhead = 4096;
    const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(application) + kAhead;
    __builtin_prefetch(reinterpret_cast<const void*>(ahead));
    __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64));
}

} // namespace PelorinParser
