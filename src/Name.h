#pragma once

#include "ShortText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace PelorinParser {

/// A name as the tree holds it: a handle to the one copy of its text that the process keeps, with
/// the text's hashes beside it. Every name with the same text shares that copy, so copying a name
/// (a clone of a term) is a pointer's copy, two names compare by their handles, and lookups need
/// not hash the text again. The copies live to the end of the process and are never changed, so a
/// name stays valid whatever text it was made from. Names are made by one thread at a time, as
/// trees are.
class Name {
public:
    /// The text a name stands for, with its hashes; one per distinct text in the process.
    struct Record {
        std::string Text;
        uint64_t ShortHash; ///< ShortText::Hash of the text (0 when empty), for the lookup memos
        uint64_t FullHash;  ///< ShortText::HashAll of the text, for hash tables
    };

    Name() noexcept : Rec(&EmptyRecord) {}
    // Implicit: every place that gives a node a name gives it a text.
    Name(std::string_view text) : Rec(text.size() - 1 < kShort - 1 ? InternShort(text) : InternLonger(text)) {}
    /// Any text that reads as a view: strings, literals, the parser's token texts.
    template <typename Text, typename = std::enable_if_t<!std::is_same_v<Text, Name> &&
                                                         std::is_convertible_v<const Text&, std::string_view>>>
    Name(const Text& text) : Name(std::string_view(text)) {}

    const std::string& str() const noexcept { return Rec->Text; }
    operator const std::string&() const noexcept { return Rec->Text; }
    std::string_view view() const noexcept { return Rec->Text; }
    const char* data() const noexcept { return Rec->Text.data(); }
    const char* c_str() const noexcept { return Rec->Text.c_str(); }
    size_t size() const noexcept { return Rec->Text.size(); }
    bool empty() const noexcept { return Rec->Text.empty(); }
    std::string::const_iterator begin() const noexcept { return Rec->Text.begin(); }
    std::string::const_iterator end() const noexcept { return Rec->Text.end(); }
    char operator[](size_t index) const noexcept { return Rec->Text[index]; }

    uint64_t ShortHash() const noexcept { return Rec->ShortHash; }
    uint64_t FullHash() const noexcept { return Rec->FullHash; }
    /// Equal for names of the same text, and only for those.
    const Record* Handle() const noexcept { return Rec; }

    friend bool operator==(const Name& a, const Name& b) noexcept { return a.Rec == b.Rec; }
    friend bool operator!=(const Name& a, const Name& b) noexcept { return a.Rec != b.Rec; }
    friend bool operator==(const Name& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator!=(const Name& a, std::string_view b) noexcept { return a.view() != b; }
    friend bool operator==(std::string_view a, const Name& b) noexcept { return a == b.view(); }
    friend bool operator!=(std::string_view a, const Name& b) noexcept { return a != b.view(); }
    friend bool operator==(const Name& a, const std::string& b) noexcept { return a.str() == b; }
    friend bool operator!=(const Name& a, const std::string& b) noexcept { return a.str() != b; }
    friend bool operator==(const std::string& a, const Name& b) noexcept { return a == b.str(); }
    friend bool operator!=(const std::string& a, const Name& b) noexcept { return a != b.str(); }
    friend bool operator==(const Name& a, const char* b) noexcept { return a.str() == b; }
    friend bool operator!=(const Name& a, const char* b) noexcept { return a.str() != b; }
    friend bool operator<(const Name& a, const Name& b) noexcept { return a.str() < b.str(); }

    friend std::string operator+(const Name& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const Name& b) { return a + b.str(); }
    friend std::string operator+(const Name& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const char* a, const Name& b) { return a + b.str(); }
    friend std::string operator+(const Name& a, char b) { return a.str() + b; }
    friend std::string operator+(char a, const Name& b) { return a + b.str(); }
    friend std::string operator+(std::string&& a, const Name& b) { return std::move(a) + b.str(); }

private:
    /// A slot of the table: the words that tell its text apart, and its record (null: free).
    /// Under kExactBelow bytes the words are the text itself, so that equal words are equal texts
    /// and a hit costs no comparison of the text: Key has the length in its top byte and, under
    /// kShort bytes, the bytes below it (First and Last 0); from kShort bytes First and Last are
    /// the first and the last eight, and from 16 Key holds the seven bytes after the first eight,
    /// all there is between them. From kExactBelow bytes Key is the hash of the whole text with
    /// its top byte clear (never a shorter text's key), and a hit compares the text.
    struct Slot {
        uint64_t Key;
        uint64_t First;
        uint64_t Last;
        const Record* Rec;
    };

    static constexpr size_t kShort = 8;
    static constexpr size_t kExactBelow = 24;

    /// The record of a text of 1 to kShort - 1 bytes, made on its first use. One call, not inline:
    /// the parser makes names in many actions, and copies of this in each crowd out what it
    /// inlines. Apart from the longer ones, so that it saves no registers it does not use.
    [[gnu::noinline]] static const Record* InternShort(std::string_view text) {
        const char* const p = text.data();
        const size_t n = text.size();
        const uint64_t length = static_cast<uint64_t>(n) << 56;
        if (n == 1) {
            // A third of a file's names may be of one character: those have a table of their own.
            const Record* const known = OneByteNames[static_cast<unsigned char>(p[0])];
            if (known != nullptr) {
                return known;
            }
            return Find<kByKey>(static_cast<unsigned char>(p[0]) | length, 0, 0, text);
        }
        if (n < 4) {
            // The first two bytes and the last: every byte of such a text.
            return Find<kByKey>(ShortText::Load<uint16_t>(p) |
                                    static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16 | length,
                                0, 0, text);
        }
        // The first four bytes, then those of the last four that follow them.
        return Find<kByKey>(ShortText::Load<uint32_t>(p) |
                                static_cast<uint64_t>(ShortText::Load<uint32_t>(p + n - 4)) >> (8 * (8 - n)) << 32 |
                                length,
                            0, 0, text);
    }

    /// The record of any other text (the empty one's is EmptyRecord).
    [[gnu::noinline]] static const Record* InternLonger(std::string_view text) {
        const char* const p = text.data();
        const size_t n = text.size();
        if (n == 0) {
            return &EmptyRecord;
        }
        const uint64_t length = static_cast<uint64_t>(n) << 56;
        const uint64_t first = ShortText::Load<uint64_t>(p);
        const uint64_t last = ShortText::Load<uint64_t>(p + n - 8);
        if (n < 16) {
            return Find<kByWords>(length, first, last, text);
        }
        if (n < kExactBelow) {
            return Find<kByWords>((ShortText::Load<uint64_t>(p + 8) & kLongKeyBits) | length, first, last, text);
        }
        return Find<kByText>(ShortText::HashAll(p, n) & kLongKeyBits, first, last, text);
    }

    /// How much of a slot tells a text apart: its key under kShort bytes (a slot of another class
    /// never has the same key), the words under kExactBelow, the text itself beyond.
    enum Match { kByKey, kByWords, kByText };

    /// Whether the slot holds the text. A free slot's words are 0, which no key under
    /// kExactBelow bytes is (its top byte is the length), so a hit needs no look at the record.
    template <Match match>
    static inline __attribute__((always_inline)) bool Holds(const Slot& slot, uint64_t key, uint64_t first,
                                                           uint64_t last, std::string_view text) {
        if (match == kByKey) {
            return slot.Key == key;
        }
        return ((slot.Key ^ key) | (slot.First ^ first) | (slot.Last ^ last)) == 0 &&
               (match == kByWords ||
                (slot.Rec != nullptr && slot.Rec->Text.size() == text.size() &&
                 ShortText::Same(slot.Rec->Text.data(), text.data(), text.size())));
    }

    /// For a longer text the first slot inline, the others and a new record in a call of their
    /// own, so that the hit, by far the most common case, needs few registers.
    template <Match match>
    static inline __attribute__((always_inline)) const Record* Find(uint64_t key, uint64_t first, uint64_t last,
                                                                   std::string_view text) {
        size_t at = IndexOf(key, first, last, TableShift);
        if (match != kByKey) {
            const Slot& slot = TableSlots[at];
            if (Holds<match>(slot, key, first, last, text)) {
                return slot.Rec;
            }
            return FindBeyond<match>(at, key, first, last, text);
        }
        // A short text's key is all it needs: the loop inline costs no register more.
        for (;; at = (at + 1) & TableMask) {
            const Slot& slot = TableSlots[at];
            if (Holds<match>(slot, key, first, last, text)) {
                return slot.Rec;
            }
            if (slot.Rec == nullptr) {
                return Add(text, key, first, last);
            }
        }
    }

    template <Match match>
    [[gnu::noinline]] static const Record* FindBeyond(size_t at, uint64_t key, uint64_t first, uint64_t last,
                                                      std::string_view text) {
        // The slot at is no hit; free, it is the text's.
        while (TableSlots[at].Rec != nullptr) {
            at = (at + 1) & TableMask;
            const Slot& slot = TableSlots[at];
            if (Holds<match>(slot, key, first, last, text)) {
                return slot.Rec;
            }
        }
        return Add(text, key, first, last);
    }
    [[gnu::noinline]] static const Record* Add(std::string_view text, uint64_t key, uint64_t first, uint64_t last);
    /// The first slot to try for a text, from the top bits of a product of its words.
    static size_t IndexOf(uint64_t key, uint64_t first, uint64_t last, unsigned shift) {
        const uint64_t mixed = key * 0xC2B2AE3D27D4EB4Fu ^ first * 0x165667B19E3779F9u ^ last;
        return static_cast<size_t>((mixed * 0x9E3779B97F4A7C15u) >> shift);
    }

    static constexpr uint64_t kLongKeyBits = ~uint64_t{0} >> 8;

    static const Record EmptyRecord;
    /// The records by key, open addressing at most half full; plain data that needs no
    /// initialisation at run time, so that names may be made before main.
    static constexpr size_t kFirstSlots = 256; ///< 2^8
    static inline Slot FirstSlots[kFirstSlots] = {};
    static inline Slot* TableSlots = FirstSlots;
    static inline size_t TableMask = kFirstSlots - 1;
    static inline unsigned TableShift = 64 - 8;
    static inline size_t TableCount = 0;
    /// The records of the texts of one byte, by that byte (null: none yet).
    static inline const Record* OneByteNames[256] = {};

    const Record* Rec;
};

std::ostream& operator<<(std::ostream& out, const Name& name);

} // namespace PelorinParser

template <>
struct std::hash<PelorinParser::Name> {
    size_t operator()(const PelorinParser::Name& name) const noexcept { return static_cast<size_t>(name.FullHash()); }
};
