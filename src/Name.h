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
    Name(std::string_view text) : Rec(text.empty() ? &EmptyRecord : Intern(text)) {}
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
    /// A slot of the table: the key of the text and its record (null: free).
    struct Slot {
        uint64_t Key;
        const Record* Rec;
    };

    /// A text of fewer than 8 bytes as its bytes with its length in the top byte: equal keys are
    /// equal texts. A longer text as its hash with the top byte clear, never a short text's key.
    static uint64_t KeyOf(const char* text, size_t n) {
        if (n >= 8) {
            return ShortText::HashAll(text, n) & kLongKeyBits;
        }
        uint64_t bytes;
        if (n < 4) {
            // Bytes 0, n/2 and n-1 are every byte of such a text.
            bytes = static_cast<uint64_t>(static_cast<unsigned char>(text[0])) |
                    static_cast<uint64_t>(static_cast<unsigned char>(text[n / 2])) << 8 |
                    static_cast<uint64_t>(static_cast<unsigned char>(text[n - 1])) << 16;
        } else {
            // The first four bytes, then those of the last four that follow them.
            bytes = ShortText::Load<uint32_t>(text) |
                    static_cast<uint64_t>(ShortText::Load<uint32_t>(text + n - 4)) >> (8 * (8 - n)) << 32;
        }
        return bytes | static_cast<uint64_t>(n) << 56;
    }

    /// The record of a text that is not empty, made on its first use. One call, not inline: the
    /// parser makes names in many actions, and copies of this in each crowd out what it inlines.
    [[gnu::noinline]] static const Record* Intern(std::string_view text) {
        const size_t n = text.size();
        const uint64_t key = KeyOf(text.data(), n);
        for (size_t at = IndexOf(key, TableShift);; at = (at + 1) & TableMask) {
            const Slot& slot = TableSlots[at];
            if (slot.Rec == nullptr) {
                return Add(text, key);
            }
            if (slot.Key == key &&
                (n < 8 || (slot.Rec->Text.size() == n && ShortText::Same(slot.Rec->Text.data(), text.data(), n)))) {
                return slot.Rec;
            }
        }
    }
    [[gnu::noinline]] static const Record* Add(std::string_view text, uint64_t key);
    /// The first slot to try for a key, from the top bits of its product with an odd constant.
    static size_t IndexOf(uint64_t key, unsigned shift) {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> shift);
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

    const Record* Rec;
};

std::ostream& operator<<(std::ostream& out, const Name& name);

} // namespace PelorinParser

template <>
struct std::hash<PelorinParser::Name> {
    size_t operator()(const PelorinParser::Name& name) const noexcept { return static_cast<size_t>(name.FullHash()); }
};
