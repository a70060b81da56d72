/*
 * Enters new texts in the name table, the slow path behind the header's lookups. A lookup that
 * ends at a free slot calls Add, which first makes room, then stores the record and points a slot
 * at it. The table's state is static and unlocked.
 */
#include "Name.h"

#include <deque>
#include <memory>
#include <ostream>

namespace PelorinParser {

namespace {

/// The records themselves, which never move: names point to them. Never destroyed, so that names
/// in objects that outlive the static destructors stay readable.
std::deque<Name::Record>& Records() {
    static auto* const records = new std::deque<Name::Record>;
    return *records;
}

} // namespace

const Name::Record Name::EmptyRecord{std::string(), 0, 0};

const Name::Record* Name::Add(std::string_view text, uint64_t key, uint64_t first, uint64_t last) {
    // Growing before the insert keeps half the slots free, so every probe ends: at 256 slots the
    // 129th record grows the table.
    if (2 * (TableCount + 1) > TableMask + 1) {
        // Twice the slots; the first ones are static.
        const size_t slots = 2 * (TableMask + 1);
        auto* grown = new Slot[slots]();
        for (size_t i = 0; i <= TableMask; ++i) {
            if (TableSlots[i].Rec != nullptr) {
                const Slot& slot = TableSlots[i];
                // One bit more of the product picks the slot.
                size_t at = IndexOf(slot.Key, slot.First, slot.Last, TableShift - 1);
                while (grown[at].Rec != nullptr) {
                    at = (at + 1) & (slots - 1);
                }
                grown[at] = TableSlots[i];
            }
        }
        if (TableSlots != FirstSlots) {
            delete[] TableSlots;
        }
        TableSlots = grown;
        TableMask = slots - 1;
        --TableShift;
    }
    Records().push_back(Record{std::string(text), ShortText::Hash(text.data(), text.size()),
                               ShortText::HashAll(text.data(), text.size())});
    const Record* record = &Records().back();
    // The slot the caller found may belong to the old table, so the probe starts again.
    size_t at = IndexOf(key, first, last, TableShift);
    while (TableSlots[at].Rec != nullptr) {
        at = (at + 1) & TableMask;
    }
    TableSlots[at] = Slot{key, first, last, record};
    ++TableCount;
    if (text.size() == 1) {
        OneByteNames[static_cast<unsigned char>(text[0])] = record;
    }
    return record;
}

std::ostream& operator<<(std::ostream& out, const Name& name) { return out << name.str(); }

} // namespace PelorinParser
