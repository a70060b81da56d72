#include "NameSet.h"

namespace PelorinParser {

bool NameSet::SameLongMiddle(std::string_view a, std::string_view b) {
    return std::memcmp(a.data() + 8, b.data() + 8, a.size() - 16) == 0;
}

void NameSet::Add(size_t at, const Key& key, std::string_view name) {
    // Only a free slot's view is null; a name of no bytes may have no data.
    Slots[at] = {key.First, key.Last, name.data() != nullptr ? name : std::string_view("", 0)};
    Used.push_back(at);
    Inserted.push_back(name);
    // At most half full, so that a probe soon meets a free slot.
    if (2 * Inserted.size() > Mask + 1) {
        Grow();
    }
}

void NameSet::Grow() {
    std::vector<Slot> grown(2 * (Mask + 1));
    Grown.swap(grown);
    Slots = Grown.data();
    Mask = Grown.size() - 1;
    --Shift;
    for (Slot& slot : First) {
        slot.Name = std::string_view();
    }
    Used.clear();
    for (std::string_view name : Inserted) {
        const Key key = KeyOf(name);
        size_t at = SlotOf(key, Shift);
        while (Slots[at].Name.data() != nullptr) {
            at = (at + 1) & Mask;
        }
        Slots[at] = {key.First, key.Last, name.data() != nullptr ? name : std::string_view("", 0)};
        Used.push_back(at);
    }
}

} // namespace PelorinParser
