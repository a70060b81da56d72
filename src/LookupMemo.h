#pragma once

#include "Name.h"
#include "ShortText.h"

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

class SymbolTableEntry;

/// What Lookup found for a name without "@" (no key of a function or sort: only its bindings
/// under that very key answer for it), for the names looked up most, until a binding of the name
/// changes. Process-wide, so the slot of a name is one slot whatever the table: forgetting a
/// name clears that slot. A slot kept for a Name answers that name by its handle, whatever its
/// length; one kept for a text (or a Name that fits) answers the same text too.
class NameMemo {
public:
    static constexpr size_t kNameRoom = 39;

    struct Slot {
        uint64_t Table = 0; ///< ids start at 1: a slot never used matches nothing
        const SymbolTableEntry* Entry = nullptr;
        const Name::Record* Handle = nullptr; ///< null when kept for a text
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

    /// Keeps entry in the slot for the text, and for the name when handle is not null.
    static void Keep(Slot& slot, uint64_t table, const std::string& text, const Name::Record* handle,
                     const SymbolTableEntry* entry) {
        slot.Table = table;
        slot.Entry = entry;
        slot.Handle = handle;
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
