#include "SortInference.h"

#include "GTerm.h"
#include "PelorinParserException.h"
#include "PrintVisitor.h"
#include "PushedScope.h"
#include "LookupMemo.h"
#include "SymbolTable.h"
#include "Term.h"
#include "TreePrefetch.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace PelorinParser {

namespace {

[[noreturn, gnu::noinline]] void ThrowUnresolvedName(const std::string& symbol) {
    throw PelorinParserException("Could not resolve identifier \"" + symbol + "\"");
}

/// A sort with its SortCode.
struct CodedSort {
    const SortExpr* Sort;
    uint64_t Code;
};

[[gnu::always_inline]] inline CodedSort CodedSymbolSort(const SymbolTable* table, const Name& symbol) {
    const NameValue value = table->LookupValue(symbol);
    if (value.Entry == nullptr) {
        ThrowUnresolvedName(symbol);
    }
    return CodedSort{value.Sort, value.Code};
}

[[gnu::always_inline]] inline const SortExpr* SymbolSort(const SymbolTable* table, const Name& symbol) {
    return CodedSymbolSort(table, symbol).Sort;
}

/// The messages that differ between applications in terms and in grammars.
struct ApplicationTexts {
    const char* Invariant;
    const char* NotAFunction;
};

const ApplicationTexts kTermTexts = {
    "\" is an invariant and cannot be explicitly ref to.",
    "\" does not refer to an function, but used as one",
};

const ApplicationTexts kGTermTexts = {
    "\" is an invariant which cannot be explicitly referred to.",
    "\" does not refer to a function, but is used as one",
};

/// Throws the error of an application that names something else: out of line, as every throw
/// here, so that the path that succeeds stays short.
[[noreturn, gnu::noinline]] void ThrowIdentifierError(const std::string& funName, const char* text) {
    throw PelorinParserException("Identifier \"" + funName + text);
}

/// Throws when the application's bare name is an invariant's.
[[gnu::always_inline]] inline void CheckNotInvariant(const SymbolTable* table, const Name& funName,
                                                     const ApplicationTexts& texts) {
    // Most tables bind no invariant: then the bare name needs no lookup in every scope.
    const SymbolTableEntry* bare = table->MayBindInvariants() ? table->Lookup(funName) : nullptr;
    if (bare != nullptr && bare->GetKind() == STENTRY_SYNTH_INVARIANT) {
        ThrowIdentifierError(funName, texts.Invariant);
    }
}

/// The result sort of an application whose function key found entry (not null).
[[gnu::always_inline]] inline const SortExpr* ApplicationSort(const SymbolTable* table, const Name& funName,
                                                              const SymbolTableEntry* entry,
                                                              const ApplicationTexts& texts) {
    const SortExpr* sort = entry->GetSort();
    if (sort == nullptr || sort->Kind != SORTKIND_FUN) {
        ThrowIdentifierError(funName, texts.NotAFunction);
    }
    CheckNotInvariant(table, funName, texts);
    return static_cast<const FunSortExpr*>(sort)->RetSort.get();
}

/// Lends the lists that hold the argument sorts of applications, one per level of nesting, and
/// keeps them for the next application at that level: a list of its own would cost each node
/// an allocation.
class SortListPool {
public:
    std::vector<const SortExpr*>& Acquire() {
        if (InUse == Lists.size()) {
            Lists.push_back(std::make_unique<std::vector<const SortExpr*>>());
        }
        std::vector<const SortExpr*>& list = *Lists[InUse++];
        list.clear();
        return list;
    }
    void Release() { --InUse; }

private:
    std::vector<std::unique_ptr<std::vector<const SortExpr*>>> Lists;
    size_t InUse = 0;
};

/// The sorts of an application's arguments, left to right, in a list lent for the loan's
/// lifetime; the first error ends the search.
class ArgumentSorts {
public:
    template <typename List, typename SortOf>
    ArgumentSorts(const List& args, SortOf sortOf)
        : Lists(Pool()), Sorts(Lists.Acquire()) {
        try {
            // A list lent before has room mostly: no call to grow it.
            if (Sorts.capacity() < args.size()) {
                Sorts.reserve(args.size());
            }
            for (const auto& arg : args) {
                Sorts.push_back(sortOf(arg));
            }
        } catch (...) {
            Lists.Release();
            throw;
        }
    }
    ~ArgumentSorts() { Lists.Release(); }
    ArgumentSorts(const ArgumentSorts&) = delete;
    ArgumentSorts& operator=(const ArgumentSorts&) = delete;

    const std::vector<const SortExpr*>& Get() const { return Sorts; }

private:
    static SortListPool& Pool() {
        static SortListPool pool;
        return pool;
    }

    SortListPool& Lists;
    std::vector<const SortExpr*>& Sorts;
};

/// The theories bind these with two arguments; written with one, as real benchmarks do and as
/// the SMT solvers accept, the application has the sort it has with two of that argument's sort.
const char* const kUnaryAsBinary[] = {"and", "or", "xor", "+", "*"};

/// A name that begins with "or", "and", "xor", "+" or "*" is keyed by its first two argument sorts
/// only, so the entry found may take another number of arguments, or other sorts after the second,
/// than the application gives it: such an application matches no function.
bool TakesTheArguments(const SymbolTable* table, const SymbolTableEntry& entry, const SortExpr* const* argSorts,
                       size_t count) {
    const SortExpr* sort = entry.GetSort();
    if (sort == nullptr || sort->Kind != SORTKIND_FUN) {
        return true;
    }
    const auto& declared = static_cast<const FunSortExpr*>(sort)->ArgSorts;
    // The theories bind their operators over any number of arguments with two of them.
    if (entry.GetKind() != STENTRY_THEORY_FUNCTION && declared.size() != count) {
        return false;
    }
    for (size_t i = 2; i < count && !declared.empty(); ++i) {
        const SortExpr* expected = declared[std::min(i, declared.size() - 1)].get();
        if (expected == nullptr || !table->ResolveSort(argSorts[i])->Equals(*table->ResolveSort(expected))) {
            return false;
        }
    }
    return true;
}

[[gnu::noinline]] const SymbolTableEntry* FindApplication(const SymbolTable* table, const std::string& funName,
                                                         const SortExpr* const* argSorts, size_t count) {
    const SymbolTableEntry* entry = table->LookupFun(funName, argSorts, count);
    if (entry != nullptr) {
        const bool keyedByAll = count <= 2 && entry->GetKind() == STENTRY_THEORY_FUNCTION;
        return keyedByAll || TakesTheArguments(table, *entry, argSorts, count) ? entry : nullptr;
    }
    if (count != 1) {
        return entry;
    }
    for (const char* name : kUnaryAsBinary) {
        if (funName == name) {
            const SortExpr* const twice[] = {argSorts[0], argSorts[0]};
            return table->LookupFun(funName, twice, 2);
        }
    }
    return nullptr;
}

/// The result sort of what FindApplication answered, for applications whose argument sorts are
/// all Bool, Int, Real, String or bit-vector sorts. Those sorts stand for themselves (no name to resolve, equal when
/// kind and width are), so the answer depends only on the name, the kinds and widths, and what
/// the table binds under function keys, sort names and theories, which its FunctionStamp tells
/// apart. Large constraints apply a few operators to the same sorts thousands of times.
class ApplicationMemo {
public:
    /// An application's argument sorts (AddCode) and the table's stamp.
    struct Probe {
        uint64_t Stamp = 0;
        uint64_t Codes[2] = {0, 0};
    };

    /// Fills probe; false when the application cannot be kept (other sorts, more than eight
    /// arguments, a name that does not fit).
    static bool Keyed(const SymbolTable* table, const Name& name, const SortExpr* const* argSorts,
                      size_t count, Probe& probe) {
        if (count == 0 || count > kArguments || name.empty()) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            // An invariant's bare name has no sort (code 0): the lookup reports it.
            const uint64_t code = SortCode(argSorts[i]);
            if (code == 0) {
                return false;
            }
            AddCode(probe.Codes, i, code);
        }
        probe.Stamp = table->FunctionStamp();
        return true;
    }

    /// The same from the codes of the count argument sorts, added with AddCode, that the caller
    /// has gathered; allCoded tells whether none of them is 0. An empty name is kept too (Keyed's
    /// test dates from keys of text): its handle tells it apart like any other.
    static bool KeyedByCodes(const SymbolTable* table, const uint64_t (&codes)[2], size_t count, bool allCoded,
                             Probe& probe) {
        if (!allCoded || count == 0) {
            return false;
        }
        probe.Codes[0] = codes[0];
        probe.Codes[1] = codes[1];
        probe.Stamp = table->FunctionStamp();
        return true;
    }

    /// Adds the code of the argument at index (below kArguments) to codes, four to a word: as
    /// codes are never 0, the words also tell how many arguments there are.
    [[gnu::always_inline]] static void AddCode(uint64_t (&codes)[2], size_t index, uint64_t code) {
        codes[index / 4] |= code << (16 * (index % 4));
    }

    /// False while the memo is cold; counts as a lookup.
    bool Warm() { return Slots.Warm() != nullptr; }
    /// False while the memo is cold, without counting a lookup.
    bool Made() const { return Slots.Made() != nullptr; }

    /// The result sort kept for the application, with its code; a null sort when none is. Only
    /// once Warm.
    CodedSort Find(const Name& name, const Probe& probe) const {
        const Slot& slot = Slots.Made()[SlotOf(name, probe)];
        // Codes are never 0, so equal words mean as many arguments as well as the same sorts.
        if (slot.Stamp != probe.Stamp || slot.Codes[0] != probe.Codes[0] || slot.Codes[1] != probe.Codes[1] ||
            slot.Handle != name.Handle()) {
            return CodedSort{nullptr, 0};
        }
        return CodedSort{slot.Result, slot.ResultCode};
    }

    /// Only once Warm.
    void Keep(const Name& name, const Probe& probe, CodedSort result) {
        Slot& slot = Slots.Made()[SlotOf(name, probe)];
        slot.Stamp = probe.Stamp;
        slot.Result = result.Sort;
        slot.ResultCode = result.Code;
        slot.Codes[0] = probe.Codes[0];
        slot.Codes[1] = probe.Codes[1];
        slot.Handle = name.Handle();
    }

    /// The most arguments an application kept has.
    static constexpr size_t kArguments = 8;

private:
    static constexpr uint32_t kSlotBits = 6;

    struct Slot {
        uint64_t Stamp = 0; ///< stamps start at 1: a slot never used matches nothing
        const SortExpr* Result = nullptr; ///< owned by the entry found, which the stamp keeps
        uint64_t ResultCode = 0;          ///< SortCode(Result)
        uint64_t Codes[2] = {0, 0};
        const Name::Record* Handle = nullptr;
    };

    static uint32_t SlotOf(const Name& name, const Probe& probe) {
        const uint64_t hash = name.ShortHash() ^ probe.Codes[0] * 0x9E3779B97F4A7C15u ^
                              probe.Codes[1];
        return MemoSlots<Slot, kSlotBits>::SlotOf(hash);
    }

    MemoSlots<Slot, kSlotBits> Slots;
};

ApplicationMemo TheApplicationMemo;

/// The result sort, with its code, of the application of funName to the count sorts at argSorts;
/// keyed(probe) fills the memo's probe and tells whether the application can be kept; unresolved
/// throws when no function takes the arguments.
template <typename Keyed, typename Unresolved>
[[gnu::always_inline]] inline CodedSort CodedApplicationResult(const SymbolTable* table, const Name& funName,
                                                              const SortExpr* const* argSorts, size_t count,
                                                              const ApplicationTexts& texts, Keyed keyed,
                                                              Unresolved unresolved) {
    ApplicationMemo::Probe probe;
    const bool kept = TheApplicationMemo.Warm() && keyed(probe);
    if (kept) {
        const CodedSort found = TheApplicationMemo.Find(funName, probe);
        if (found.Sort != nullptr) {
            // The entry kept is a function: only the invariant check depends on more than the key.
            CheckNotInvariant(table, funName, texts);
            return found;
        }
    }
    const SymbolTableEntry* entry = FindApplication(table, funName, argSorts, count);
    if (entry == nullptr) {
        unresolved();
    }
    const SortExpr* sort = ApplicationSort(table, funName, entry, texts);
    // A code 0 only keeps the application around this one out of the memo: while the memo is
    // cold, no code is worth its instructions.
    const CodedSort result{sort, TheApplicationMemo.Made() ? SortCode(sort) : 0};
    // Failures are not kept: each ends in an error.
    if (kept) {
        TheApplicationMemo.Keep(funName, probe, result);
    }
    return result;
}

/// The result sort of the application of funName to the count sorts at argSorts; unresolved
/// throws when no function takes them.
template <typename Unresolved>
[[gnu::always_inline]] inline const SortExpr* ApplicationResult(const SymbolTable* table, const Name& funName,
                                                                const SortExpr* const* argSorts, size_t count,
                                                                const ApplicationTexts& texts, Unresolved unresolved) {
    return CodedApplicationResult(
               table, funName, argSorts, count, texts,
               [&](ApplicationMemo::Probe& probe) {
                   return ApplicationMemo::Keyed(table, funName, argSorts, count, probe);
               },
               unresolved)
        .Sort;
}

std::string UnresolvedApplicationMessage(const FunTerm& term) {
    std::ostringstream text;
    text << "Could not determine type of term: ";
    {
        PrintVisitor printer(text, nullptr, false, false);
        term.Accept(&printer);
    }
    text << "\n"
         << "This could be due to an undeclared function or mismatched arguments to function" << "\n"
         << term.Location.ToString();
    return text.str();
}

/// Validates an enumeration literal T::V: T must name an enumeration sort that has V.
const EnumSortExpr* CheckEnumLiteral(const SymbolTable* table, const Literal& literal) {
    std::vector<std::string> parts;
    boost::split(parts, literal.LiteralString, boost::is_any_of(":"), boost::token_compress_on);
    if (parts.size() != 2) {
        throw PelorinParserException("Internal: Expected a well-formed enum literal");
    }
    const std::string& sortName = parts[0];
    const std::string& constructor = parts[1];
    const SymbolTableEntry* entry = table->LookupSort(sortName);
    const SortExpr* sort = entry == nullptr || entry->GetSort() == nullptr ? nullptr
                                                                            : table->ResolveSort(entry->GetSort());
    if (sort == nullptr || sort->Kind != SORTKIND_ENUM) {
        throw PelorinParserException("Identifier \"" + sortName + "\" does not refer to an enumeration sort\n" +
                                     literal.Location.ToString());
    }
    const auto* enumSort = static_cast<const EnumSortExpr*>(sort);
    if (enumSort->EnumConstructorSet.count(constructor) == 0) {
        throw PelorinParserException("Constructor \"" + constructor +
                                     "\" is not a valid constructor for enumeration type \"" + sortName + "\"" +
                                     literal.Location.ToString());
    }
    return enumSort;
}

[[noreturn, gnu::noinline]] void ThrowUnresolved(const FunTerm& term) {
    throw PelorinParserException(UnresolvedApplicationMessage(term));
}

[[noreturn, gnu::noinline]] void ThrowUnresolved(const FunGTerm& gterm) {
    throw PelorinParserException("Could not resolve identifier \"" + gterm.FunName + "\"");
}

[[gnu::always_inline]] inline const SortExpr* SortOfFunTerm(const FunTerm& term, SymbolTable* table,
                                                            const SortExpr* const* argSorts, size_t count) {
    return ApplicationResult(table, term.FunName, argSorts, count, kTermTexts, [&term] { ThrowUnresolved(term); });
}

/// GetTermSort, without a call for names and literals, the arguments most applications have.
[[gnu::always_inline]] inline const SortExpr* ArgumentSort(const Term& arg, SymbolTable* table) {
    switch (arg.Kind) {
    case TERMKIND_SYMBOL: return SymbolSort(table, static_cast<const SymbolTerm&>(arg).TheSymbol);
    case TERMKIND_LITERAL: return static_cast<const LiteralTerm&>(arg).TheLiteral->GetSort(table);
    case TERMKIND_FUN:
    case TERMKIND_LET: break;
    }
    return arg.GetTermSort(table);
}

/// Gathers the sorts of an application's arguments, left to right (the first error ends the
/// search), and gives them to applied: on the stack for the few arguments most applications
/// have, so that the usual path neither lends a list nor fills one.
template <typename Application, typename SortOf, typename Applied>
[[gnu::always_inline]] inline const SortExpr* SortOfArguments(const Application& app, SortOf sortOf, Applied applied) {
    const size_t count = app.Args.size();
    if (count > ApplicationMemo::kArguments) {
        const ArgumentSorts argSorts(app.Args, sortOf);
        return applied(argSorts.Get().data(), count);
    }
    const SortExpr* sorts[ApplicationMemo::kArguments];
    for (size_t i = 0; i < count; ++i) {
        sorts[i] = sortOf(app.Args[i]);
    }
    return applied(sorts, count);
}

template <bool Checked>
CodedSort CodedApplicationSort(const FunTerm& app, SymbolTable* table);

/// The sort of an argument of an application: through GetTermSort, or, Checked, through
/// SortOfCheckedTerm, whose lets use the scopes their nodes keep.
template <bool Checked>
[[gnu::always_inline]] inline const SortExpr* SortOfArgument(const Term& arg, SymbolTable* table) {
    if (Checked) {
        return SortOfCheckedTerm(table, arg);
    }
    return ArgumentSort(arg, table);
}

/// SortOfArgument with the sort's code: names bring theirs from the memo of names and
/// applications from the memo of applications, so that keying an application reads no
/// argument's sort.
template <bool Checked>
[[gnu::always_inline]] inline CodedSort CodedArgumentSort(const Term& arg, SymbolTable* table) {
    if (arg.Kind == TERMKIND_SYMBOL) {
        return CodedSymbolSort(table, static_cast<const SymbolTerm&>(arg).TheSymbol);
    }
    if (arg.Kind == TERMKIND_FUN) {
        return CodedApplicationSort<Checked>(static_cast<const FunTerm&>(arg), table);
    }
    const SortExpr* sort = arg.Kind == TERMKIND_LITERAL
                               ? static_cast<const LiteralTerm&>(arg).TheLiteral->GetSort(table)
                               : SortOfArgument<Checked>(arg, table);
    return CodedSort{sort, TheApplicationMemo.Made() ? SortCode(sort) : 0};
}

/// The sort of the application, with its code, its arguments' sorts found as SortOfArgument
/// finds them; the walk calls itself here, not through the virtual GetTermSort.
template <bool Checked>
[[gnu::noinline]] CodedSort CodedApplicationSort(const FunTerm& app, SymbolTable* table) {
    FetchTreeAhead(&app);
    const size_t count = app.Args.size();
    const auto unresolved = [&app] { ThrowUnresolved(app); };
    if (count > ApplicationMemo::kArguments) {
        const ArgumentSorts argSorts(app.Args,
                                     [table](const TermUPtr& arg) { return SortOfArgument<Checked>(*arg, table); });
        const SortExpr* sort = ApplicationResult(table, app.FunName, argSorts.Get().data(), count, kTermTexts,
                                                 unresolved);
        return CodedSort{sort, SortCode(sort)};
    }
    const SortExpr* sorts[ApplicationMemo::kArguments];
    uint64_t codes[2] = {0, 0};
    bool allCoded = true;
    for (size_t i = 0; i < count; ++i) {
        const CodedSort arg = CodedArgumentSort<Checked>(*app.Args[i], table);
        sorts[i] = arg.Sort;
        ApplicationMemo::AddCode(codes, i, arg.Code);
        allCoded &= arg.Code != 0;
    }
    return CodedApplicationResult(
        table, app.FunName, sorts, count, kTermTexts,
        [&](ApplicationMemo::Probe& probe) __attribute__((always_inline)) {
            return ApplicationMemo::KeyedByCodes(table, codes, count, allCoded, probe);
        },
        unresolved);
}

/// A let's body may have the sort of one of its own variables, owned by the scope about to be
/// deleted; hand out the binding's declared (node-owned, equal) sort instead.
const SortExpr* OutliveScope(const SortExpr* bodySort, const SymbolTableScope& scope,
                             const std::vector<std::unique_ptr<LetBindingTerm>>& bindings) {
    for (const auto& binding : bindings) {
        const SymbolTableEntry* entry = scope.Lookup(binding->VarName);
        if (entry != nullptr && entry->GetSort() == bodySort) {
            return binding->VarSort.get();
        }
    }
    return bodySort;
}

} // namespace

const SortExpr* SortOfCheckedTerm(SymbolTable* table, const Term& term) {
    switch (term.Kind) {
    case TERMKIND_FUN: {
        return CodedApplicationSort<true>(static_cast<const FunTerm&>(term), table).Sort;
    }
    case TERMKIND_LET: {
        const auto& let = static_cast<const LetTerm&>(term);
        if (let.Scope == nullptr) {
            break;
        }
        const SortExpr* bodySort = nullptr;
        {
            BorrowedScope borrowed(table, let.Scope.get());
            bodySort = SortOfCheckedTerm(table, *let.BoundInTerm);
        }
        return OutliveScope(bodySort, *let.Scope, let.Bindings);
    }
    case TERMKIND_LITERAL:
    case TERMKIND_SYMBOL:
        break;
    }
    return ArgumentSort(term, table);
}

const SortExpr* Literal::GetSort(SymbolTable* table) const {
    if (LiteralSort == nullptr) {
        return CheckEnumLiteral(table, *this);
    }
    // Only enumeration literals carry a named sort (the part before "::"). The check only
    // validates: callers compare sort kinds, so the literal keeps its own sort.
    if (LiteralSort->Kind == SORTKIND_NAMED) {
        CheckEnumLiteral(table, *this);
    }
    return LiteralSort.get();
}

const SortExpr* LiteralTerm::GetTermSort(SymbolTable* table) const { return TheLiteral->GetSort(table); }

const SortExpr* LiteralGTerm::GetTermSort(SymbolTable* table) const { return TheLiteral->GetSort(table); }

const SortExpr* SymbolTerm::GetTermSort(SymbolTable* table) const { return SymbolSort(table, TheSymbol); }

const SortExpr* SymbolGTerm::GetTermSort(SymbolTable* table) const { return SymbolSort(table, TheSymbol); }

const SortExpr* FunTerm::GetTermSort(SymbolTable* table) const {
    return CodedApplicationSort<false>(*this, table).Sort;
}

const SortExpr* FunTerm::SortOfApplication(SymbolTable* table, const std::vector<const SortExpr*>& argSorts) const {
    return SortOfFunTerm(*this, table, argSorts.data(), argSorts.size());
}

const SortExpr* FunGTerm::GetTermSort(SymbolTable* table) const {
    return SortOfArguments(*this, [table](const GTermUPtr& arg) { return arg->GetTermSort(table); },
                           [this, table](const SortExpr* const* argSorts, size_t count) {
                               return ApplicationResult(table, FunName, argSorts, count, kGTermTexts,
                                                        [this] { ThrowUnresolved(*this); });
                           });
}

const SortExpr* LetTerm::GetTermSort(SymbolTable* table) const {
    PushedScope letScope(table);
    for (const auto& binding : Bindings) {
        table->BindLet(*binding, LetEntryTerm::None);
    }
    const SortExpr* bodySort = BoundInTerm->GetTermSort(table);
    std::unique_ptr<SymbolTableScope> scope = letScope.Release();
    return OutliveScope(bodySort, *scope, Bindings);
}

const SortExpr* LetGTerm::GetTermSort(SymbolTable* table) const {
    if (Scope == nullptr) {
        return BoundInTerm->GetTermSort(table);
    }
    BorrowedScope borrowed(table, Scope.get());
    return BoundInTerm->GetTermSort(table);
}

const SortExpr* ConstantGTerm::GetTermSort(SymbolTable*) const { return Sort.get(); }

const SortExpr* VariableGTerm::GetTermSort(SymbolTable*) const { return Sort.get(); }

} // namespace PelorinParser
