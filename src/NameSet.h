#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace PelorinParser {

/// A set of names, each once, viewed in text that outlives the set. Made for a constraint that
/// names a few variables thousands of times: hashing every byte of each occurrence, dividing for a
/// bucket and calling memcmp cost more than the rest of the walk. Here a name is read as two
/// words that hold all its bytes up to sixteen (three up to twenty-four), and found in a small
/// table by those words.
class NameSet {
public:
    NameSet() = default;
    NameSet(const NameSet&) = delete;
    NameSet& operator=(const NameSet&) = delete;

    void Insert(std::string_view name) {
        const Key key = KeyOf(name);
        for (size_t at = SlotOf(key, Shift);; at = (at + 1) & Mask) {
            const Slot& slot = Slots[at];
            if (slot.Name.data() == nullptr) {
                Add(at, key, name);
                return;
            }
            if (slot.First == key.First && slot.Last == key.Last && slot.Name.size() == name.size() &&
                (name.size() <= 16 || SameMiddle(slot.Name, name))) {
                return;
            }
        }
    }

    /// The names in the order of their first insertion.
    const std::vector<std::string_view>& Names() const { return Inserted; }
    bool Empty() const { return Inserted.empty(); }

    void Clear() {
        if (Inserted.empty()) {
            return; // most constraints of a benchmark of examples name no variable
        }
        for (size_t at : Used) {
            Slots[at].Name = std::string_view();
        }
        Used.clear();
        Inserted.clear();
    }

private:
    struct Key {
        uint64_t First;
        uint64_t Last;
    };
    struct Slot {
        uint64_t First = 0;
        uint64_t Last = 0;
        std::string_view Name; ///< a null view marks a free slot
    };

    static uint64_t Word(const char* bytes) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    static uint32_t HalfWord(const char* bytes) {
        uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    /// Two words that, with the size, tell apart every two names of up to sixteen bytes.
    static Key KeyOf(std::string_view name) {
        const char* bytes = name.data();
        const size_t size = name.size();
        if (size >= 8) {
            return {Word(bytes), Word(bytes + size - 8)};
        }
        if (size >= 4) {
            return {HalfWord(bytes), HalfWord(bytes + size - 4)};
        }
        if (size == 0) {
            return {0, 0};
        }
        const auto byte = [bytes](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[at])); };
        return {byte(0) | byte(size / 2) << 8, byte(size - 1)};
    }

    /// The bytes between the first and the last word, of two names of the same size over sixteen.
    static bool SameMiddle(std::string_view a, std::string_view b) {
        if (a.size() <= 24) {
            return Word(a.data() + 8) == Word(b.data() + 8);
        }
        return SameLongMiddle(a, b);
    }
    static bool SameLongMiddle(std::string_view a, std::string_view b);

    /// The top bits of a product by the golden ratio: they depend on every bit of the words.
    static size_t SlotOf(const Key& key, unsigned shift) {
        constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(((key.First + key.Last) * kMix) >> shift);
    }

    void Add(size_t at, const Key& key, std::string_view name);
    void Grow();

    /// Most constraints name a few variables: the first table is the set's own, larger ones in Grown.
    static constexpr size_t kFirstSlots = 16;
    Slot First[kFirstSlots];
    std::vector<Slot> Grown;
    Slot* Slots = First; ///< Mask + 1 of them, a power of two
    size_t Mask = kFirstSlots - 1;
    unsigned Shift = 60; ///< 64 less the bits of Mask
    std::vector<size_t> Used; ///< the slots taken, to free them again
    std::vector<std::string_view> Inserted;
};

} // namespace PelorinParser
