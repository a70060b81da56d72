#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

/// The slots of a lookup memo, 2^Bits of them, one per hash. They are made once the process has
/// asked for them kColdLookups times: a small call never touches their pages, whose faults would
/// cost it more than the memo saves.
template <typename Slot, uint32_t Bits>
class MemoSlots {
public:
    static constexpr uint32_t kColdLookups = 256;

    /// The slots, null while the memo is cold; each call counts as a lookup.
    Slot* Warm() {
        if (Slots == nullptr && ++Lookups >= kColdLookups) {
            Make();
        }
        return Slots;
    }
    /// The slots, null while the memo is cold, without counting.
    Slot* Made() const { return Slots; }

    static uint32_t SlotOf(uint64_t hash) {
        return static_cast<uint32_t>((hash * 0xD6E8FEB86659FD93u) >> (64 - Bits));
    }

private:
    [[gnu::noinline]] void Make() {
        // Owned here, freed at exit; the memo itself stays trivial, made at load time.
        static std::vector<std::unique_ptr<Slot[]>> owners;
        owners.push_back(std::make_unique<Slot[]>(size_t{1} << Bits));
        Slots = owners.back().get();
    }

    Slot* Slots = nullptr;
    uint32_t Lookups = 0;
};

class SymbolTableEntry;

/// What Lookup found for a name without "@" (no key of a function or sort: only its bindings
/// under that very key answer for it), for the names looked up most, until a binding of the name
/// changes. Process-wide, so the slot of a name is one slot whatever the table: forgetting a
/// name clears that slot.
class NameMemo {
public:
    static constexpr size_t kNameRoom = 47;

    struct Slot {
        uint64_t Table = 0; ///< ids start at 1: a slot never used matches nothing
        const SymbolTableEntry* Entry = nullptr;
        uint8_t Length = 0;
        char Name[kNameRoom] = {};
    };
    static_assert(sizeof(Slot) == 64, "a slot a cache line");

    /// The slot of the name; null for names that are not kept (empty or too long) and while
    /// the memo is cold.
    Slot* SlotFor(const std::string& name) {
        if (name.empty() || name.size() > kNameRoom) {
            return nullptr;
        }
        Slot* slots = Slots.Warm();
        return slots == nullptr ? nullptr : &slots[Slots.SlotOf(ShortText::Hash(name.data(), name.size()))];
    }

    /// Makes the memo find no entry for the key.
    void Forget(const std::string& key) {
        Slot* slots = Slots.Made();
        if (slots != nullptr && !key.empty() && key.size() <= kNameRoom) {
            slots[Slots.SlotOf(ShortText::Hash(key.data(), key.size()))].Table = 0;
        }
    }

    static bool Holds(const Slot& slot, uint64_t table, const std::string& name) {
        return slot.Table == table && slot.Length == name.size() &&
               ShortText::Same(slot.Name, name.data(), name.size());
    }

private:
    MemoSlots<Slot, 6> Slots;
};

/// The one memo of bare names, shared by every table (see SymbolTable::Lookup).
extern NameMemo TheNameMemo;

} // namespace PelorinParser
