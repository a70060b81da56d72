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
    /// The record of a text that is not empty, made on its first use. Inline, as the parser makes
    /// a name for every symbol it reads.
    static const Record* Intern(std::string_view text) {
        const uint64_t hash = ShortText::HashAll(text.data(), text.size());
        for (size_t at = static_cast<size_t>(hash) & TableMask;; at = (at + 1) & TableMask) {
            const Record* record = TableSlots[at];
            if (record == nullptr) {
                return Add(text, hash);
            }
            if (record->FullHash == hash && record->Text.size() == text.size() &&
                ShortText::Same(record->Text.data(), text.data(), text.size())) {
                return record;
            }
        }
    }
    [[gnu::noinline]] static const Record* Add(std::string_view text, uint64_t hash);

    static const Record EmptyRecord;
    /// The records by hash of their text, open addressing at most half full; plain data that
    /// needs no initialisation at run time, so that names may be made before main.
    static constexpr size_t kFirstSlots = 256;
    static inline const Record* FirstSlots[kFirstSlots] = {};
    static inline const Record** TableSlots = FirstSlots;
    static inline size_t TableMask = kFirstSlots - 1;
    static inline size_t TableCount = 0;

    const Record* Rec;
};

std::ostream& operator<<(std::ostream& out, const Name& name);

} // namespace PelorinParser

template <>
struct std::hash<PelorinParser::Name> {
    size_t operator()(const PelorinParser::Name& name) const noexcept { return static_cast<size_t>(name.FullHash()); }
};
