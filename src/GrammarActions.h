#pragma once

// The C++ behind the grammar's actions, kept out of Parser.y so that the grammar file holds the
// grammar. Needs the generated Parser.hpp.

#include "Parser.hpp"
#include "Scanner.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PelorinParser {

// Deep nesting beyond this is rejected like a syntax error instead of exhausting memory.
constexpr std::ptrdiff_t kMaxParseStackEntries = 10000;

// Each array sort gets theory functions whose signatures hold copies of it, and so of every array
// sort nested in it: memory grows with the square of the nesting. Far past any real benchmark's,
// it is rejected like nesting too deep for the parse stack.
constexpr int kMaxArrayNesting = 100;

/// Takes a node out of its parse-stack slot, which then no longer owns it.
template <class T>
std::unique_ptr<T> Take(T*& slot) {
    return std::unique_ptr<T>(std::exchange(slot, nullptr));
}

/// The items of the lists of one kind still open in a parse. Lists of one kind nest, and the
/// inner one is complete before the outer one gets its next item, so each open list is the run
/// of items from where it began to the end.
template <class T>
class PendingItems {
public:
    /// Where a list that begins now has its first item.
    std::size_t Open() const { return Items.size(); }
    std::size_t CountFrom(std::size_t start) const { return Items.size() - start; }
    void Add(T item) { Items.push_back(std::move(item)); }

    /// Moves the items of the list that began at start to the end of list.
    void CloseInto(std::size_t start, std::vector<T>& list) {
        const auto first = Items.begin() + static_cast<std::ptrdiff_t>(start);
        list.insert(list.end(), std::make_move_iterator(first), std::make_move_iterator(Items.end()));
        Items.erase(first, Items.end());
    }

    std::vector<T> Close(std::size_t start) {
        const auto first = Items.begin() + static_cast<std::ptrdiff_t>(start);
        std::vector<T> list(std::make_move_iterator(first), std::make_move_iterator(Items.end()));
        Items.erase(first, Items.end());
        return list;
    }

private:
    std::vector<T> Items;
};

/// What a closed list of owned nodes becomes: an application's arguments are a TermList.
template <class T>
struct ClosedList {
    using Type = std::vector<std::unique_ptr<T>>;
};
template <>
struct ClosedList<Term> {
    using Type = TermList;
};

/// Nodes wait as plain pointers, which the list owns: a vector of them grows by copying bytes
/// and gives up its closed items without a destructor call each.
template <class T>
class PendingItems<std::unique_ptr<T>> {
public:
    PendingItems() = default;
    ~PendingItems() {
        for (T* item : Items) {
            delete item;
        }
    }
    PendingItems(const PendingItems&) = delete;
    PendingItems& operator=(const PendingItems&) = delete;

    std::size_t Open() const { return Items.size(); }
    std::size_t CountFrom(std::size_t start) const { return Items.size() - start; }
    void Add(std::unique_ptr<T> item) {
        Items.push_back(item.get());
        item.release();
    }

    void CloseInto(std::size_t start, std::vector<std::unique_ptr<T>>& list) {
        const auto first = Items.begin() + static_cast<std::ptrdiff_t>(start);
        // Room first, so that nothing throws once an item has moved.
        list.reserve(list.size() + static_cast<std::size_t>(Items.end() - first));
        for (auto item = first; item != Items.end(); ++item) {
            list.emplace_back(*item);
        }
        Items.erase(first, Items.end());
    }

    /// The items of the list that began at start; if making the list throws, they stay here.
    typename ClosedList<T>::Type Close(std::size_t start) {
        T* const* const first = Items.data() + start;
        T* const* const last = Items.data() + Items.size();
        typename ClosedList<T>::Type list(first, last);
        Items.resize(start);
        return list;
    }

    // For the lists of terms: an application of the list just closed, made in place of it.

    /// The application of name to the items of the list that began at start, which it takes
    /// over; if making it throws, they stay here.
    std::unique_ptr<FunTerm> CloseIntoApplication(std::size_t start, const SourceLocation& at, Name name) {
        auto application = std::make_unique<FunTerm>(at, name, Items.data() + start, Items.data() + Items.size());
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(start), Items.end());
        return application;
    }

    /// The same application, added to the list around it: it takes the place of its first argument.
    void AddApplication(std::size_t start, const SourceLocation& at, Name name) {
        T* const application = new FunTerm(at, name, Items.data() + start, Items.data() + Items.size());
        if (Items.size() == start) {
            Add(std::unique_ptr<T>(application));
            return;
        }
        Items[start] = application;
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(start) + 1, Items.end());
    }

private:
    std::vector<T*> Items;
};

/// What one parse owns besides its stack: the items of its open lists, and the exception that
/// ended it, kept until the stack is freed.
class ParseLists {
public:
    std::exception_ptr Failure;
    PendingItems<std::unique_ptr<ASTCmd>> Cmds;
    PendingItems<OptionPair> Options;
    PendingItems<std::string> Symbols;
    PendingItems<SortExprUPtr> Sorts;
    PendingItems<std::unique_ptr<ArgSortPair>> Args;
    PendingItems<std::unique_ptr<LetBindingTerm>> LetBindings;
    PendingItems<TermUPtr> Terms;
    PendingItems<std::unique_ptr<NTDef>> NTDefs;
    PendingItems<GTermUPtr> GTerms;
    PendingItems<std::unique_ptr<LetBindingGTerm>> LetGBindings;

    /// Symbols waiting for the token that shows what they are wait here, not on the stack, whose
    /// every entry would otherwise grow by their position. They nest like lists.
    std::size_t KeepLocated(TextRef text, const SourceLocation& at) {
        Located.push_back({text, at.LineNum, at.ColNum});
        return Located.size() - 1;
    }
    LocatedText TakeLocated(std::size_t index) {
        const LocatedText symbol = Located[index];
        Located.resize(index);
        return symbol;
    }

private:
    std::vector<LocatedText> Located;
};

/// The scanner's position: just after the token read last.
inline SourceLocation Here() {
    return SourceLocation(static_cast<int32_t>(yylinenum), static_cast<int32_t>(yycolnum));
}

/// Reports the token just read on standard error and ends the run with status 1; there is no
/// recovery.
[[noreturn]] void ReportSyntaxError();

/// Throws unless the logic is one of those the tool knows.
void CheckLogic(std::string_view logic);

/// An option value is written as a double-quoted run of letters, digits and dots.
bool IsOptionValue(std::string_view text);

/// (_ BitVec width); throws for a width of zero or one that is no 32-bit unsigned number.
std::unique_ptr<SortExpr> MakeBVSort(std::string_view widthText);

/// The width of a #b or #x literal.
inline uint32_t BVLiteralWidth(std::string_view text) {
    const size_t digits = text.size() - 2;
    return static_cast<uint32_t>(text[1] == 'x' ? 4 * digits : digits);
}

/// The sort of a literal token of that kind.
inline LiteralSortRef SortOfLiteralToken(int kind, std::string_view text) {
    switch (kind) {
    case TK_INT_LITERAL:
        return LiteralSortRef::Shared(SORTKIND_INT);
    case TK_BOOL_LITERAL:
        return LiteralSortRef::Shared(SORTKIND_BOOL);
    case TK_BV_LITERAL:
        return LiteralSortRef::BitVector(BVLiteralWidth(text));
    case TK_REAL_LITERAL:
        return LiteralSortRef::Shared(SORTKIND_REAL);
    default:
        return LiteralSortRef::Shared(SORTKIND_STRING);
    }
}

// Inline, as the parser makes one for every literal token and names the kind where it does,
// which picks the sort without a call or a switch.

/// The literal of a token of one of the literal kinds, with the sort of that kind.
inline std::unique_ptr<Literal> MakeLiteral(int kind, std::string_view text) {
    return std::make_unique<Literal>(Here(), text, SortOfLiteralToken(kind, text));
}

/// The term of such a literal.
inline std::unique_ptr<Term> MakeLiteralTerm(int kind, std::string_view text) {
    const SourceLocation at = Here();
    return std::make_unique<LiteralTerm>(at, at, text, SortOfLiteralToken(kind, text));
}

/// The enumeration literal T::V; its sort names T.
std::unique_ptr<Literal> MakeEnumLiteral(std::string_view sortName, std::string_view constructor,
                                         const SourceLocation& at);

} // namespace PelorinParser
