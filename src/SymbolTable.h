#pragma once

#include "LookupMemo.h"
#include "PelorinParserException.h"
#include "ScopeBindings.h"
#include "SortExpr.h"
#include "TheoryFunctions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace PelorinParser {

class FunDefCmd;
class InvConstraintCmd;
class LetBindingTerm;
class Term;

/// The argument sorts that the conditions of an inv-constraint must take: the invariant's for
/// the pre- and post-condition, and those twice over for the transition relation, which relates
/// a state to the next.
struct InvConditionSorts {
    std::vector<const SortExpr*> State;
    std::vector<const SortExpr*> Transition;
};

/// What a let variable's entry keeps of its term.
enum class LetEntryTerm {
    Copy, ///< a copy of the term as written
    None, ///< nothing: no pass reads a let variable's term from a scope
};

enum SymtabEntryKind : int32_t {
    STENTRY_VARIABLE = 0,
    STENTRY_LET_VARIABLE = 1,
    STENTRY_ARGUMENT = 2,
    STENTRY_USER_FUNCTION = 3,
    STENTRY_THEORY_FUNCTION = 4,
    STENTRY_SYNTH_FUNCTION = 5,
    STENTRY_SYNTH_INVARIANT = 6,
    STENTRY_UNINTERPRETED_FUNCTION = 7,
    STENTRY_SORT = 8,
};

/// A variable, let variable or formal argument: what a clash check calls "a sort/variable/constant".
inline bool IsVariableKind(SymtabEntryKind kind) {
    return kind == STENTRY_VARIABLE || kind == STENTRY_LET_VARIABLE || kind == STENTRY_ARGUMENT;
}

/// Every kind that LookupFun finds, invariants included.
inline bool IsFunctionKind(SymtabEntryKind kind) {
    return kind == STENTRY_USER_FUNCTION || kind == STENTRY_THEORY_FUNCTION || kind == STENTRY_SYNTH_FUNCTION ||
           kind == STENTRY_SYNTH_INVARIANT || kind == STENTRY_UNINTERPRETED_FUNCTION;
}

/// A function whose bare name stands for its value: every function kind but an invariant, which
/// cannot be referred to.
inline bool IsValueFunctionKind(SymtabEntryKind kind) {
    return IsFunctionKind(kind) && kind != STENTRY_SYNTH_INVARIANT;
}

/// Hashes the keys of a table's scopes a word at a time; std::hash reads them a byte at a time and,
/// for maps of up to 20 keys, is not used at all: each lookup then compares with every key.
struct KeyHash {
    size_t operator()(const std::string& key) const noexcept {
        return static_cast<size_t>(ShortText::HashAll(key.data(), key.size()));
    }
};

class SymbolTableException : public PelorinParserException {
public:
    using PelorinParserException::PelorinParserException;
};

/// What one identifier stands for. Owns every object it points to.
class SymbolTableEntry {
public:
    /// Any kind but let variables and user functions, which have their own constructors.
    SymbolTableEntry(SymtabEntryKind kind, SortExprUPtr sort);
    /// A user function: takes the definition; its Sort is built from the written argument sorts.
    explicit SymbolTableEntry(std::unique_ptr<FunDefCmd> funDef);
    /// A let variable.
    SymbolTableEntry(SortExprUPtr sort, std::unique_ptr<Term> letBoundTerm);
    /// The bare-name entry of an invariant.
    explicit SymbolTableEntry(std::unique_ptr<FunSortExpr> invSort);
    virtual ~SymbolTableEntry();

    SymtabEntryKind GetKind() const { return Kind; }
    const SortExpr* GetSort() const { return Sort.get(); }
    const Term* GetLetBoundTerm() const { return LetBoundTerm.get(); }
    const FunDefCmd* GetFunDef() const;
    const FunSortExpr* GetInvSort() const;

private:
    SymtabEntryKind Kind;
    SortExprUPtr Sort;
    std::unique_ptr<FunDefCmd> FunDef;
    std::unique_ptr<Term> LetBoundTerm;
    std::unique_ptr<FunSortExpr> InvSort;
};

/// The sort of a name used as a term: a nullary function named without parentheses stands for
/// its value. Null for no entry.
inline const SortExpr* ValueSortOf(const SymbolTableEntry* entry) {
    if (entry == nullptr) {
        return nullptr;
    }
    const SortExpr* sort = entry->GetSort();
    if (IsValueFunctionKind(entry->GetKind()) && sort != nullptr && sort->Kind == SORTKIND_FUN) {
        return static_cast<const FunSortExpr*>(sort)->RetSort.get();
    }
    return sort;
}

/// What Lookup finds for a name, with what it stands for as a term (ValueSortOf) and that sort's
/// SortCode.
struct NameValue {
    const SymbolTableEntry* Entry;
    const SortExpr* Sort;
    uint64_t Code;
};

class SymbolTable;

class SymbolTableScope {
public:
    SymbolTableScope();
    virtual ~SymbolTableScope();
    SymbolTableScope(const SymbolTableScope&) = delete;
    SymbolTableScope& operator=(const SymbolTableScope&) = delete;

    /// Binds key to entry unless key is bound (non-null) in this very scope.
    void CheckedBind(const std::string& key, std::unique_ptr<SymbolTableEntry> entry);
    /// Removes the key's binding; false when there was none.
    bool Erase(const std::string& key);
    /// Removes every binding whose entry (possibly null) satisfies pred.
    template <typename Pred>
    void EraseIf(Pred pred);
    const SymbolTableEntry* Lookup(const std::string& key) const;
    /// Lookup without the theory functions the scope holds.
    const SymbolTableEntry* LookupBound(const std::string& key) const;
    /// Calls visit(key, entry) for every binding, in no particular order; entry may be null.
    template <typename Visit>
    void ForEachBinding(Visit visit) const;
    size_t BindingCount() const { return Bindings.size(); }
    std::unique_ptr<SymbolTableScope> Clone() const;
    /// A theory function over sorts without names among them, which need no table to resolve.
    void BindTheoryFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                       const SortExpr* retSort);

    /// Makes the scope hold the core, integer, real and string functions, shared by every table:
    /// lookups and redeclaration checks see them as if they were bound here.
    void HoldBaseTheories() {
        const bool first = Chained && !Theories.Any();
        Theories.Base = true;
        NoteHeldTheories(first);
    }
    /// The same for the bit-vector functions of widths from 1 to TheoryView::kSharedWidths, bit i
    /// standing for width i + 1.
    void HoldBitVectorWidths(const std::bitset<TheoryView::kSharedWidths>& widths) {
        const bool first = Chained && !Theories.Any();
        Theories.Widths |= widths;
        NoteHeldTheories(first);
    }
    const TheoryView& HeldTheories() const { return Theories; }
    /// False while no invariant has been bound here.
    bool MayBindInvariants() const { return BindsInvariants; }
    /// False while no key with arguments ("f_@_Int") has been bound here.
    bool MayBindFunctionKeys() const { return BindsFunctionKeys; }

private:
    friend class SymbolTable;

    /// One binding (a null entry counts as unbound). While the scope stands deep in a table's
    /// stack, the slot is also a link in that table's chain of the bindings of its key.
    struct Slot {
        std::unique_ptr<SymbolTableEntry> Entry;
        Slot* Below = nullptr;  ///< the next binding of the key further down the stack
        Slot** Head = nullptr;  ///< the table's first link of the key; null while not in a chain
        uint32_t Level = 0;     ///< the scope's place in the stack
    };

    void Unlink(Slot& slot);
    /// Tells the stack that the scope holds more theories now (and, if first, that a chained one holds some).
    inline void NoteHeldTheories(bool first);
    /// Tells the stack that a binding an application with arguments may find has changed.
    inline void NoteFunctionChange();
    /// Tells the stack that a binding of the key has changed.
    void NoteNameChange(const std::string& key);

    ScopeBindings<Slot, KeyHash> Bindings;
    TheoryView Theories;
    bool BindsInvariants = false;
    bool BindsFunctionKeys = false;
    /// True once a key with "@" (a function key, a sort name) has been bound here.
    bool BindsMarkedKeys = false;
    /// The table whose stack holds the scope, and whether its bindings are in that table's chains.
    SymbolTable* Stack = nullptr;
    bool Chained = false;
    uint32_t Level = 0;
};

/// A stack of scopes over the global scope, which always stays.
///
/// Each let pushes a scope, so the stack can be as deep as lets are nested. The few scopes at the
/// bottom are asked in turn; the bindings of every scope above them are also kept in chains, one
/// per key, innermost first, so that a lookup costs one probe however deep the stack is.
class SymbolTable {
public:
    SymbolTable();
    ~SymbolTable();
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    void Push();
    /// Puts a scope owned by an AST node on top; use BorrowedScope, which takes it back.
    void Push(SymbolTableScope* borrowed);
    std::unique_ptr<SymbolTableScope> Pop();

    size_t ScopeCount() const { return Scopes.size(); }
    /// The scope at a place in the stack, the global one at 0.
    SymbolTableScope& ScopeAt(size_t level) { return *Scopes[level]; }
    const SymbolTableScope& ScopeAt(size_t level) const { return *Scopes[level]; }
    SymbolTableScope& Global() { return *Scopes.front(); }
    const SymbolTableScope& Global() const { return *Scopes.front(); }
    SymbolTableScope& Innermost() { return *Scopes.back(); }
    const SymbolTableScope& Innermost() const { return *Scopes.back(); }

    const SymbolTableEntry* Lookup(const std::string& name) const;
    const SymbolTableEntry* Lookup(const Name& name) const { return LookupInline(name); }
    const SymbolTableEntry* Lookup(const char* name) const { return Lookup(std::string(name)); }
    /// Lookup with the memo's answer inline, for the callers that ask most often.
    [[gnu::always_inline]] const SymbolTableEntry* LookupInline(const std::string& name) const {
        NameMemo::Slot* slot = TheNameMemo.SlotFor(name);
        if (slot != nullptr && NameMemo::Holds(*slot, Id, name)) {
            return slot->Entry;
        }
        return LookupAndKeep(name, nullptr, slot);
    }
    [[gnu::always_inline]] const SymbolTableEntry* LookupInline(const Name& name) const {
        NameMemo::Slot* slot = TheNameMemo.SlotFor(name);
        if (slot != nullptr && NameMemo::Holds(*slot, Id, name)) {
            return slot->Entry;
        }
        return LookupAndKeep(name.str(), name.Handle(), slot);
    }
    /// Lookup with ValueSortOf its answer, read from the memo on a hit.
    [[gnu::always_inline]] NameValue LookupValue(const Name& name) const {
        NameMemo::Slot* slot = TheNameMemo.SlotFor(name);
        if (slot != nullptr && NameMemo::Holds(*slot, Id, name)) {
            return NameValue{slot->Entry, slot->Value, slot->ValueCode};
        }
        const SymbolTableEntry* entry = LookupAndKeep(name.str(), name.Handle(), slot);
        const SortExpr* sort = ValueSortOf(entry);
        return NameValue{entry, sort, SortCode(sort)};
    }
    /// Tells apart the states of what an application with arguments can find: it changes whenever
    /// a key with "@" (function keys, sort names) or a theory is bound, removed, pushed or popped,
    /// and no two tables, nor two such states of one table, ever share a value. Bare names (variables,
    /// lets, formals) leave it as it is: an application with arguments looks up its key only.
    uint64_t FunctionStamp() const { return FunStamp; }
    /// False when no scope binds an invariant, so that no name looked up can be one.
    bool MayBindInvariants() const { return InvariantScopes != 0; }
    const SymbolTableEntry* LookupSort(const std::string& name) const;
    const SymbolTableEntry* LookupFun(const std::string& name, const std::vector<const SortExpr*>& argSorts) const {
        return LookupFun(name, argSorts.data(), argSorts.size());
    }
    /// The same for the count sorts at argSorts.
    const SymbolTableEntry* LookupFun(const std::string& name, const SortExpr* const* argSorts, size_t count) const;
    /// Follows named sorts to their definition, also inside array sorts. The result is the sort
    /// itself or its definition, or, for an array sort that names an alias inside, a resolved
    /// copy that the table keeps for its lifetime (one per distinct sort).
    const SortExpr* ResolveSort(const SortExpr* sort) const {
        // Most sorts are neither names nor arrays: those stand for themselves.
        if (sort != nullptr && sort->Kind != SORTKIND_NAMED && sort->Kind != SORTKIND_ARRAY) {
            return sort;
        }
        return ResolveNamedOrArray(sort);
    }
    /// Name + "_@_" + mangled resolved argument sorts (two at most for the fixable operators).
    /// The sorts of the conditions of the inv-constraint; throws when it names no invariant.
    InvConditionSorts ConditionSorts(const InvConstraintCmd& constraint) const;
    std::string MangleFunName(const std::string& name, const std::vector<const SortExpr*>& argSorts) const;

    void BindTheoryFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                       const SortExpr* retSort);
    void BindLetVariable(const std::string& name, const Term* term);
    /// Binds the binding's variable in the innermost scope with the sort of its term, then checks
    /// the binding's written sort against that (a binding written without one takes it).
    void BindLet(const LetBindingTerm& binding, LetEntryTerm term);
    /// The same for a bound term whose sort is known (no copy of the term is kept).
    void BindLetOfSort(const LetBindingTerm& binding, const SortExpr* termSort);
    void BindVariable(const std::string& name, const SortExpr* sort);
    void BindFormal(const std::string& name, const SortExpr* sort);
    /// The table takes the definition (a copy made by the caller).
    void BindUserFun(std::unique_ptr<FunDefCmd> funDef);
    void BindUninterpretedFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                              const SortExpr* retSort);
    void BindSynthFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                      const SortExpr* retSort);
    void BindSynthInv(const std::string& name, const std::vector<const SortExpr*>& argSorts);
    void BindSort(const std::string& name, const SortExpr* sort);

    /// A new table: a fresh empty bottom scope, then a copy of every scope of this one.
    std::unique_ptr<SymbolTable> Clone() const;

private:
    friend class SymbolTableScope;
    friend class BorrowedScope;
    using Slot = SymbolTableScope::Slot;

    /// Scopes below this place are asked one by one; those from it up are chained.
    static constexpr size_t kUnchainedLevels = 3;

    void PushScope(std::unique_ptr<SymbolTableScope> scope);
    /// Makes the scope just placed on top known to the stack (and chains its bindings if it stands high).
    void Attach(SymbolTableScope& scope);
    /// Takes the top scope off the stack and out of the chains.
    std::unique_ptr<SymbolTableScope> TakeTop();
    /// Takes a borrowed scope back, with the scopes an exception left above it.
    void GiveBack(SymbolTableScope* borrowed);

    void Link(const std::string& key, Slot& slot, uint32_t level);
    /// Lookup and LookupFun in the chained scopes: what they find there, theory functions included.
    /// LookupFun's resolved sorts are in ResolvedScratch; found tells whether the chained scopes answer.
    [[gnu::noinline]] const SymbolTableEntry* LookupChained(const std::string& name) const;
    [[gnu::noinline]] const SymbolTableEntry* LookupFunChained(const std::string& name, bool& found) const;
    /// The function key of name and ResolvedScratch, in KeyScratch.
    const std::string& ScratchKey(const std::string& name) const;
    const SortExpr* ResolveNamedOrArray(const SortExpr* sort) const;
    /// The innermost chained slot of the key with an entry; null when there is none.
    const Slot* ChainedBinding(const std::string& key) const;
    /// What a chained scope newly binds or holds (any scope, for invariants): the table keeps count of it.
    void NoteInvariants() { ++InvariantScopes; }
    void NoteFunctionKeys(const SymbolTableScope& scope);
    void NoteTheories(const SymbolTableScope& scope);
    /// Gives the table a new FunctionStamp.
    void Restamp() { FunStamp = NewStamp(); }
    /// Process-wide, so that a table made where another was freed does not take up its stamps.
    static uint64_t NewStamp() { return ++LastStamp; }
    /// Lookup without the memo.
    const SymbolTableEntry* LookupInScopes(const std::string& name) const;
    /// LookupInScopes, keeping the answer in the memo's slot for the name (null: none), also for
    /// the name's handle when not null.
    [[gnu::noinline]] const SymbolTableEntry* LookupAndKeep(const std::string& name, const Name::Record* handle,
                                                             void* memoSlot) const;
    /// Makes Lookup find the key's bindings again, in every table: call whenever a binding of the
    /// key is made, removed, pushed or popped.
    static void ForgetName(const std::string& key);
    /// Whether pushing or popping the scope can change what an application with arguments finds.
    static bool BindsFunctionState(const SymbolTableScope& scope) {
        return scope.BindsMarkedKeys || scope.Theories.Any();
    }

    /// Tells tables apart for the memo of Lookup; never reused in a process.
    static inline uint64_t LastStamp = 0;
    uint64_t Id;
    uint64_t FunStamp;
    std::vector<std::unique_ptr<SymbolTableScope>> Scopes; ///< bottom (global) first

    /// Key to its innermost chained slot. Keys stay when their chain empties: the set of names
    /// is bounded by the input, and a key seen once tends to come back.
    std::unordered_map<std::string, Slot*, KeyHash> Chains;
    /// The places of the chained scopes that hold theories and that bind keys with arguments,
    /// ascending.
    std::vector<uint32_t> ChainedTheoryLevels;
    std::vector<uint32_t> ChainedKeyLevels;
    /// The scopes on the stack that bind invariants.
    uint32_t InvariantScopes = 0;

    const SortExpr* ResolveTop(const SortExpr* sort) const;
    SortExprUPtr ResolvedCopy(const SortExpr* sort) const;

    /// The resolved copies handed out by ResolveSort, each kept once.
    mutable std::unordered_set<const SortExpr*, SortExprPtrHash, SortExprPtrEquals> ResolvedSorts;
    mutable std::vector<SortExprUPtr> ResolvedSortsOwned;
    /// The key and the resolved argument sorts of the last function looked up; their capacity
    /// saves allocations per lookup.
    mutable std::string KeyScratch;
    mutable std::vector<const SortExpr*> ResolvedScratch;
};

template <typename Pred>
void SymbolTableScope::EraseIf(Pred pred) {
    for (auto it = Bindings.begin(); it != Bindings.end();) {
        if (pred(static_cast<const SymbolTableEntry*>(it->second.Entry.get()))) {
            Unlink(it->second);
            NoteNameChange(it->first);
            it = Bindings.erase(it);
        } else {
            ++it;
        }
    }
    NoteFunctionChange();
}

template <typename Visit>
void SymbolTableScope::ForEachBinding(Visit visit) const {
    for (const auto& binding : Bindings) {
        visit(binding.first, static_cast<const SymbolTableEntry*>(binding.second.Entry.get()));
    }
}

inline void SymbolTableScope::NoteHeldTheories(bool first) {
    if (first) {
        Stack->NoteTheories(*this);
    }
    NoteFunctionChange();
}

inline void SymbolTableScope::NoteFunctionChange() {
    if (Stack != nullptr) {
        Stack->Restamp();
    }
}

/// Pushes a node-owned scope for the guard's lifetime and takes it back on every path,
/// also when an exception left further scopes above it.
class BorrowedScope {
public:
    BorrowedScope(SymbolTable* table, SymbolTableScope* scope);
    ~BorrowedScope();
    BorrowedScope(const BorrowedScope&) = delete;
    BorrowedScope& operator=(const BorrowedScope&) = delete;

private:
    SymbolTable* Table;
    SymbolTableScope* Scope;
};

} // namespace PelorinParser
