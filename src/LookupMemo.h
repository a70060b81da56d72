#pragma once

#include "Name.h"
#include "ShortText.h"
#include "SortExpr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace PelorinParser {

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

/// A sort's kind and width in 16 bits, never 0, for the sorts that stand for themselves (Bool,
/// Int, Real, String, bit-vectors): equal codes, equal sorts. 0 for every other sort and for null.
inline uint64_t SortCode(const SortExpr* sort) {
    static constexpr uint8_t kCodes[] = {
        1, // SORTKIND_INT
        5, // SORTKIND_BV, with the width
        0, // SORTKIND_ARRAY
        3, // SORTKIND_REAL
        2, // SORTKIND_BOOL
        0, // SORTKIND_FUN
        0, // SORTKIND_ENUM
        0, // SORTKIND_NAMED
        4, // SORTKIND_STRING
    };
    static_assert(SORTKIND_INT == 0 && SORTKIND_BV == 1 && SORTKIND_REAL == 3 && SORTKIND_BOOL == 4 &&
                      SORTKIND_STRING == 8 && sizeof(kCodes) == SORTKIND_STRING + 1,
                  "one code a sort kind");
    if (sort == nullptr) {
        return 0;
    }
    const auto kind = static_cast<uint32_t>(sort->Kind);
    if (kind >= sizeof(kCodes)) {
        return 0;
    }
    if (kind != SORTKIND_BV) {
        return kCodes[kind];
    }
    const uint32_t width = static_cast<const BVSortExpr*>(sort)->Size;
    return width < (1u << 12) ? 5 | width << 4 : 0;
}

class SymbolTableEntry;

/// What Lookup found for a name without "@" (no key of a function or sort: only its bindings
/// under that very key answer for it), for the names looked up most, until a binding of the name
/// changes. Process-wide, so the slot of a name is one slot whatever the table: forgetting a
/// name clears that slot. A slot kept for a Name answers that name by its handle, whatever its
/// length; one kept for a text (or a Name that fits) answers the same text too.
class NameMemo {
public:
    static constexpr size_t kNameRoom = 29;

    struct Slot {
        uint64_t Table = 0; ///< ids start at 1: a slot never used matches nothing
        const SymbolTableEntry* Entry = nullptr;
        const Name::Record* Handle = nullptr; ///< null when kept for a text
        /// The sort the name stands for as a term (see SymbolTable::LookupValue), and its SortCode:
        /// sort inference reads them here rather than from the entry and its sort.
        const SortExpr* Value = nullptr;
        uint16_t ValueCode = 0;
        uint8_t Length = 0;                   ///< 0 when the text is not kept
        char Text[kNameRoom] = {};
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
    /// The same for a Name, of any length but empty, from its hash.
    Slot* SlotFor(const Name& name) {
        if (name.empty()) {
            return nullptr;
        }
        Slot* slots = Slots.Warm();
        return slots == nullptr ? nullptr : &slots[Slots.SlotOf(name.ShortHash())];
    }

    /// Makes the memo find no entry for the key.
    void Forget(const std::string& key) {
        Slot* slots = Slots.Made();
        if (slots != nullptr && !key.empty()) {
            slots[Slots.SlotOf(ShortText::Hash(key.data(), key.size()))].Table = 0;
        }
    }

    static bool Holds(const Slot& slot, uint64_t table, const std::string& name) {
        return slot.Table == table && slot.Length == name.size() &&
               ShortText::Same(slot.Text, name.data(), name.size());
    }
    static bool Holds(const Slot& slot, uint64_t table, const Name& name) {
        return slot.Table == table && slot.Handle == name.Handle();
    }

    /// Keeps entry, and value, what it stands for as a term, in the slot for the text, and for
    /// the name when handle is not null.
    static void Keep(Slot& slot, uint64_t table, const std::string& text, const Name::Record* handle,
                     const SymbolTableEntry* entry, const SortExpr* value) {
        slot.Table = table;
        slot.Entry = entry;
        slot.Handle = handle;
        slot.Value = value;
        slot.ValueCode = static_cast<uint16_t>(SortCode(value));
        if (text.size() <= kNameRoom) {
            slot.Length = static_cast<uint8_t>(text.size());
            std::memcpy(slot.Text, text.data(), text.size());
        } else {
            slot.Length = 0;
        }
    }

private:
    MemoSlots<Slot, 6> Slots;
};

/// The one memo of bare names, shared by every table (see SymbolTable::Lookup).
extern NameMemo TheNameMemo;

} // namespace PelorinParser
