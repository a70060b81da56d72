#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PelorinParser {

/// Hashing and comparing the short texts (names, keys) that the lookup memos keep in their slots,
/// a word at a time: the memos answer in fewer instructions than a probe of the table would take.
/// Every read stays within the n bytes given (n at least 1).
namespace ShortText {

template <typename Word>
inline Word Load(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline uint64_t Hash(const char* text, size_t n) {
    const uint64_t length = n * 0x9E3779B97F4A7C15u;
    if (n < 4) {
        return length ^ (static_cast<uint64_t>(static_cast<unsigned char>(text[0])) << 16 |
                         static_cast<uint64_t>(static_cast<unsigned char>(text[n / 2])) << 8 |
                         static_cast<unsigned char>(text[n - 1]));
    }
    if (n < 8) {
        return length ^ (static_cast<uint64_t>(Load<uint32_t>(text)) << 32 | Load<uint32_t>(text + n - 4));
    }
    // The first, the last and, for longer texts, a middle word: names of a file that share all
    // three only share a slot, which costs time, not answers.
    uint64_t hash = length ^ Load<uint64_t>(text) * 0xC2B2AE3D27D4EB4Fu ^ Load<uint64_t>(text + n - 8);
    if (n > 16) {
        hash ^= Load<uint64_t>(text + n / 2 - 4) * 0x165667B19E3779F9u;
    }
    return hash;
}

/// A hash of every byte of the n bytes at text (n from 0), for hash tables: two keys that differ
/// anywhere hash apart, so that no set of names makes their buckets long.
inline uint64_t HashAll(const char* text, size_t n) {
    if (n < 8) {
        return n == 0 ? 0 : Hash(text, n);
    }
    uint64_t hash = n * 0x9E3779B97F4A7C15u;
    for (size_t at = 0; at + 8 < n; at += 8) {
        hash = (hash ^ Load<uint64_t>(text + at)) * 0xC2B2AE3D27D4EB4Fu;
    }
    hash = (hash ^ Load<uint64_t>(text + n - 8)) * 0xC2B2AE3D27D4EB4Fu;
    return hash ^ hash >> 29;
}

/// Whether the n bytes at a and at b are the same.
inline bool Same(const char* a, const char* b, size_t n) {
    if (n < 4) {
        return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
    }
    if (n < 8) {
        return Load<uint32_t>(a) == Load<uint32_t>(b) && Load<uint32_t>(a + n - 4) == Load<uint32_t>(b + n - 4);
    }
    for (size_t at = 0; at + 8 < n; at += 8) {
        if (Load<uint64_t>(a + at) != Load<uint64_t>(b + at)) {
            return false;
        }
    }
    return Load<uint64_t>(a + n - 8) == Load<uint64_t>(b + n - 8);
}

} // namespace ShortText

} // namespace PelorinParser
