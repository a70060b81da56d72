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

const Name::Record* Name::Add(std::string_view text, uint64_t hash) {
    if (2 * (TableCount + 1) > TableMask + 1) {
        // Twice the slots; the first ones are static.
        const size_t slots = 2 * (TableMask + 1);
        auto* grown = new const Record*[slots]();
        for (size_t i = 0; i <= TableMask; ++i) {
            if (const Record* record = TableSlots[i]) {
                size_t at = static_cast<size_t>(record->FullHash) & (slots - 1);
                while (grown[at] != nullptr) {
                    at = (at + 1) & (slots - 1);
                }
                grown[at] = record;
            }
        }
        if (TableSlots != FirstSlots) {
            delete[] TableSlots;
        }
        TableSlots = grown;
        TableMask = slots - 1;
    }
    Records().push_back(Record{std::string(text), ShortText::Hash(text.data(), text.size()), hash});
    const Record* record = &Records().back();
    size_t at = static_cast<size_t>(hash) & TableMask;
    while (TableSlots[at] != nullptr) {
        at = (at + 1) & TableMask;
    }
    TableSlots[at] = record;
    ++TableCount;
    return record;
}

std::ostream& operator<<(std::ostream& out, const Name& name) { return out << name.str(); }

} // namespace PelorinParser
