/*
 * Keeps identifiers in a stack of scopes and finds what a name, sort or function application
 * refers to, innermost scope first. A function's key is its name plus the mangled sorts of its
 * arguments, taken after named sorts are resolved. New bindings pass through CheckedBind, which
 * refuses duplicates and then reports the change so that remembered lookups are dropped. The
 * lowest kUnchainedLevels scopes are searched one by one, while bindings of higher ones are also
 * threaded into per-key chains. Attach and TakeTop must mirror each other, because chains, level
 * lists and stamps describe the scopes now on the stack.
 */
#include "SymbolTable.h"

#include "ASTCmd.h"
#include "CloneUtil.h"
#include "LookupMemo.h"
#include "TheoryFunctions.h"

#include <algorithm>
#include <cstring>

namespace PelorinParser {

namespace {

// Keeps sorts apart from variables: sort "T" is bound as "T_@S" and can stand beside a variable
// "T". The suffix has an "@" but no "_@_", so CheckedBind treats such a key as marked without
// taking it for a function key.
const char* const kSortKeySuffix = "_@S";
// AppendArgument spells this separator out in its literals, and CheckedBind searches for it to
// recognise keys with arguments, so the three must change together.
const char* const kArgSortSeparator = "_@_";

// Names that begin with "or", "and", "xor", "+" or "*": the theories bind those operators with
// two arguments, and longer applications reuse that binding.
bool IsFixable(const std::string& name) {
    const char* text = name.c_str(); // ends with a NUL: reading up to it is safe
    switch (text[0]) {
    case '+':
    case '*': return true;
    case 'o': return text[1] == 'r';
    // The tests run left to right: for the name "a", text[1] is the closing NUL and text[2] is not
    // read.
    case 'a': return text[1] == 'n' && text[2] == 'd';
    case 'x': return text[1] == 'o' && text[2] == 'r';
    default: return false;
    }
}

// Clones each sort, so the result stays valid after the caller's sorts are gone. A null argument
// or return sort stays null.
std::unique_ptr<FunSortExpr> MakeFunSort(const std::vector<const SortExpr*>& argSorts, const SortExpr* retSort) {
    std::vector<SortExprUPtr> args;
    args.reserve(argSorts.size());
    for (const SortExpr* arg : argSorts) {
        args.emplace_back(arg ? arg->Clone() : nullptr);
    }
    SortExprUPtr ret(retSort ? retSort->Clone() : nullptr);
    return std::make_unique<FunSortExpr>(SourceLocation::None, std::move(args), std::move(ret));
}

SortExprUPtr CopySort(const SortExpr* sort) { return sort ? SortExprUPtr(sort->Clone()) : nullptr; }

/// A copy of the term as the parser built it, without the scopes that checking stored in its let
/// terms. Each such scope holds a copy of its own bound terms, so copying the scopes too would
/// double the copy with every let nested in a bound term.
TermUPtr CopyAsWritten(const Term& term) {
    // Applications are rebuilt instead of cloned, since a let may sit in one of their arguments
    // and its scope would come along with a plain clone.
    if (term.Kind == TERMKIND_FUN) {
        const auto& fun = static_cast<const FunTerm&>(term);
        std::vector<TermUPtr> args;
        args.reserve(fun.Args.size());
        for (const auto& arg : fun.Args) {
            args.push_back(CopyAsWritten(*arg));
        }
        return std::make_unique<FunTerm>(fun.Location, fun.FunName, std::move(args));
    }
    if (term.Kind != TERMKIND_LET) {
        return term.Clone();
    }
    const auto& let = static_cast<const LetTerm&>(term);
    std::vector<std::unique_ptr<LetBindingTerm>> bindings;
    bindings.reserve(let.Bindings.size());
    for (const auto& binding : let.Bindings) {
        bindings.push_back(std::make_unique<LetBindingTerm>(binding->Location, binding->VarName,
                                                            CloneOrNull(binding->VarSort),
                                                            CopyAsWritten(*binding->BoundToTerm)));
    }
    // The copy gets an empty scope in place of the one that checking filled; the let has to be
    // checked again before its scope holds bindings.
    return std::make_unique<LetTerm>(let.Location, std::move(bindings), CopyAsWritten(*let.BoundInTerm),
                                     std::make_unique<SymbolTableScope>());
}

/// Appends "_@_" and what ToMangleString returns, in one piece for the common sorts.
void AppendArgument(std::string& key, const SortExpr& sort) {
    // The cases must give the same text as the default branch would, because keys built either way
    // are compared as strings. The numbers are the literal lengths: "_@_Int" has 6 characters.
    switch (sort.Kind) {
    case SORTKIND_INT: key.append("_@_Int", 6); return;
    case SORTKIND_BOOL: key.append("_@_Bool", 7); return;
    case SORTKIND_REAL: key.append("_@_Real", 7); return;
    case SORTKIND_STRING: key.append("_@_String", 9); return;
    case SORTKIND_BV: {
        // Ten digits are enough for the largest 32-bit width, 4294967295.
        char digits[10];
        size_t n = 0;
        // Digits come out lowest first. The test on n lets the body run once for width 0, which
        // gives "0" and not an empty number.
        for (uint32_t width = static_cast<const BVSortExpr&>(sort).Size; n == 0 || width != 0; width /= 10) {
            digits[n++] = static_cast<char>('0' + width % 10);
        }
        char text[5 + sizeof digits] = {'_', '@', '_', 'B', 'V'};
        // Turns the digits round behind the five characters of "_@_BV": width 32 was stored as
        // '2', '3' and ends up as "_@_BV32".
        for (size_t i = 0; i < n; ++i) {
            text[5 + i] = digits[n - 1 - i];
        }
        key.append(text, 5 + n);
        return;
    }
    default:
        key += kArgSortSeparator;
        key += sort.ToMangleString();
        return;
    }
}

// Binding and lookup must agree on this count, or a key would never match. For "+" with three Int
// arguments it is 2, and the key becomes "+_@_Int_@_Int".
size_t MangledCount(const std::string& name, size_t argCount) {
    return IsFixable(name) ? std::min<size_t>(argCount, 2) : argCount;
}

/// Writes into key the name, then "_@_" and the mangle string of each resolved argument sort;
/// two at most for the fixable operators.
template <typename Resolve>
void BuildFunctionKey(std::string& key, const std::string& name, const std::vector<const SortExpr*>& argSorts,
                      Resolve resolve) {
    const size_t mangled = MangledCount(name, argSorts.size());
    key = name;
    // Argument sorts past the mangled count are not passed to resolve, so one that cannot be
    // resolved raises no error here.
    for (size_t i = 0; i < mangled; ++i) {
        AppendArgument(key, *resolve(argSorts[i]));
    }
}

// The resolve argument decides how named sorts are treated: SymbolTableScope::BindTheoryFun passes
// them through unchanged, MangleFunName resolves them against the table.
template <typename Resolve>
std::string FunctionKey(const std::string& name, const std::vector<const SortExpr*>& argSorts, Resolve resolve) {
    std::string key;
    BuildFunctionKey(key, name, argSorts, resolve);
    return key;
}

} // namespace

// Let variables and user functions are refused, since their entries carry a term or a definition
// that this constructor has no parameter for.
SymbolTableEntry::SymbolTableEntry(SymtabEntryKind kind, SortExprUPtr sort) : Kind(kind), Sort(std::move(sort)) {
    if (kind == STENTRY_LET_VARIABLE || kind == STENTRY_USER_FUNCTION) {
        throw SymbolTableException("INTERNAL: Wrong constructor called on SymbolTableEntry");
    }
}

SymbolTableEntry::SymbolTableEntry(std::unique_ptr<FunDefCmd> funDef)
    : Kind(STENTRY_USER_FUNCTION), FunDef(std::move(funDef)) {
    // The sorts as written: named sorts stay unresolved.
    std::vector<SortExprUPtr> args;
    // Reads the member and not the parameter, which was emptied by the move in the initializer
    // list.
    args.reserve(FunDef->Arguments.size());
    for (const auto& argument : FunDef->Arguments) {
        args.emplace_back(CloneOrNull(argument->Sort));
    }
    Sort = std::make_unique<FunSortExpr>(SourceLocation::None, std::move(args), CloneOrNull(FunDef->RetSort));
}

// The term may be null: BindLetOfSort makes entries that carry a sort alone.
SymbolTableEntry::SymbolTableEntry(SortExprUPtr sort, std::unique_ptr<Term> letBoundTerm)
    : Kind(STENTRY_LET_VARIABLE), Sort(std::move(sort)), LetBoundTerm(std::move(letBoundTerm)) {}

// Fills InvSort and leaves Sort empty. This is the entry bound under the invariant's bare name;
// the one under its mangled key is made with the general constructor and has Sort filled instead.
SymbolTableEntry::SymbolTableEntry(std::unique_ptr<FunSortExpr> invSort)
    : Kind(STENTRY_SYNTH_INVARIANT), InvSort(std::move(invSort)) {}

SymbolTableEntry::~SymbolTableEntry() = default;

// Synthesised invariants are let through although no constructor gives them a definition, so
// callers get null for them.
const FunDefCmd* SymbolTableEntry::GetFunDef() const {
    if (Kind != STENTRY_USER_FUNCTION && Kind != STENTRY_SYNTH_INVARIANT) {
        throw SymbolTableException("INTERNAL: Called SymbolTableEntry::GetFunDef() on non function STE");
    }
    return FunDef.get();
}

// Null for the invariant's key entry, which has its sort in Sort. CloneEntry and ConditionSorts
// test for that.
const FunSortExpr* SymbolTableEntry::GetInvSort() const {
    if (Kind != STENTRY_SYNTH_INVARIANT) {
        throw SymbolTableException("INTERNAL: Called SymbolTableEntry::GetInvSort() on non synth-inv STE");
    }
    return InvSort.get();
}

// A let makes a scope: one of more than 256 bytes leaves the command's small-object pools for malloc.
static_assert(sizeof(SymbolTableScope) <= 256, "a scope stays within the small-object pools");

SymbolTableScope::SymbolTableScope() = default;

SymbolTableScope::~SymbolTableScope() = default;

// Both refusals come before any flag, chain or memo is touched, so a failed call changes no
// existing binding. The theories are asked first because their functions are held as a set and
// have no slot in Bindings that try_emplace could run into.
void SymbolTableScope::CheckedBind(const std::string& key, std::unique_ptr<SymbolTableEntry> entry) {
    if (Theories.Any() && TheoryFunctions::Find(key, Theories) != nullptr) {
        throw SymbolTableException("Error: Redeclaration of identifier \"" + key + "\"");
    }
    // Leaves an existing slot as it is. A slot whose entry is null counts as free and is filled
    // below.
    auto [it, inserted] = Bindings.try_emplace(key);
    Slot& slot = it->second;
    if (slot.Entry) {
        throw SymbolTableException("Error: Redeclaration of identifier \"" + key + "\"");
    }
    // Worked out before the entry is moved away. It is true once per scope, so the table is told
    // once and TakeTop takes back one count, however many invariants the scope binds.
    const bool firstInvariant = !BindsInvariants && entry != nullptr && entry->GetKind() == STENTRY_SYNTH_INVARIANT;
    // Most keys (variables, lets, formals) have no "@", so no "_@_" either: one scan of the key.
    const bool marked = std::memchr(key.data(), '@', key.size()) != nullptr;
    // A variable "x" is not marked, sort key "T_@S" is marked but no function key, and "f_@_Int"
    // is both.
    const bool firstFunctionKey = marked && !BindsFunctionKeys && key.find(kArgSortSeparator) != std::string::npos;
    BindsInvariants = BindsInvariants || firstInvariant;
    BindsFunctionKeys = BindsFunctionKeys || firstFunctionKey;
    slot.Entry = std::move(entry);
    NoteNameChange(it->first);
    // Sort keys count here too: a new sort can change what an argument sort resolves to, and with
    // it the key a function is looked up by.
    if (marked) {
        BindsMarkedKeys = true;
        NoteFunctionChange();
    }
    if (firstInvariant && Stack != nullptr) {
        Stack->NoteInvariants();
    }
    if (Chained) {
        // A slot that held null is in its chain already.
        if (inserted) {
            Stack->Link(it->first, slot, Level);
        }
        // Once per scope, so that its level stands in ChainedKeyLevels a single time and TakeTop
        // can remove it with one pop.
        if (firstFunctionKey) {
            Stack->NoteFunctionKeys(*this);
        }
    }
}

// Returns false when the key is not bound here. The Binds flags are left set: an overstated flag
// costs a needless search, and TakeTop relies on BindsInvariants to take back the count made
// earlier.
bool SymbolTableScope::Erase(const std::string& key) {
    auto it = Bindings.find(key);
    if (it == Bindings.end()) {
        return false;
    }
    // Must come before the erase, as the chain points straight at the slot inside the map. The key
    // is likewise read before it goes.
    Unlink(it->second);
    NoteNameChange(it->first);
    Bindings.erase(it);
    NoteFunctionChange();
    return true;
}

// A slot without a head is in no chain, and the call does nothing.
void SymbolTableScope::Unlink(Slot& slot) {
    if (slot.Head == nullptr) {
        return;
    }
    // Walks the links and not the slots, so removing the first slot and removing a middle one are
    // the same assignment. The slot has to be in the chain of its Head, since the loop has no
    // other end.
    Slot** link = slot.Head;
    while (*link != &slot) {
        link = &(*link)->Below;
    }
    *link = slot.Below;
    slot.Below = nullptr;
    slot.Head = nullptr;
}

void SymbolTableScope::NoteNameChange(const std::string& key) {
    // A scope off the stack is forgotten as a whole when it is pushed.
    if (Stack != nullptr) {
        SymbolTable::ForgetName(key);
    }
}


// Gives null both for a missing key and for a slot that holds no entry, and leaves the theories
// out.
const SymbolTableEntry* SymbolTableScope::LookupBound(const std::string& key) const {
    auto it = Bindings.find(key);
    return it == Bindings.end() ? nullptr : it->second.Entry.get();
}

const SymbolTableEntry* SymbolTableScope::Lookup(const std::string& key) const {
    if (const SymbolTableEntry* entry = LookupBound(key)) {
        return entry;
    }
    // No key is both bound here and held: binding it would have been a redeclaration.
    return Theories.Any() ? TheoryFunctions::Find(key, Theories) : nullptr;
}

// Builds the key from the sorts as given, without resolving names, since a scope may be filled
// while it is on no table.
void SymbolTableScope::BindTheoryFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                                     const SortExpr* retSort) {
    CheckedBind(FunctionKey(name, argSorts, [](const SortExpr* sort) { return sort; }),
                std::make_unique<SymbolTableEntry>(STENTRY_THEORY_FUNCTION, MakeFunSort(argSorts, retSort)));
}

namespace {

// Rebuilds each entry through the constructor that fits its kind, because the general one throws
// for let variables and user functions.
std::unique_ptr<SymbolTableEntry> CloneEntry(const SymbolTableEntry& entry) {
    switch (entry.GetKind()) {
    case STENTRY_LET_VARIABLE:
        return std::make_unique<SymbolTableEntry>(CopySort(entry.GetSort()),
                                                  entry.GetLetBoundTerm() ? entry.GetLetBoundTerm()->Clone() : nullptr);
    case STENTRY_USER_FUNCTION:
        return std::make_unique<SymbolTableEntry>(entry.GetFunDef()->CloneFunDef());
    case STENTRY_SYNTH_INVARIANT:
        // The bare-name entry carries InvSort, the key entry its function sort; a copy keeps either.
        if (entry.GetInvSort()) {
            return std::make_unique<SymbolTableEntry>(
                std::unique_ptr<FunSortExpr>(static_cast<FunSortExpr*>(entry.GetInvSort()->Clone().release())));
        }
        return std::make_unique<SymbolTableEntry>(STENTRY_SYNTH_INVARIANT, CopySort(entry.GetSort()));
    case STENTRY_VARIABLE:
    case STENTRY_ARGUMENT:
    case STENTRY_THEORY_FUNCTION:
    case STENTRY_SYNTH_FUNCTION:
    case STENTRY_UNINTERPRETED_FUNCTION:
    case STENTRY_SORT:
        return std::make_unique<SymbolTableEntry>(entry.GetKind(), CopySort(entry.GetSort()));
    }
    return nullptr;
}

} // namespace

// The copy belongs to no table: Stack, Level and Chained are not taken over and are set when it is
// pushed. Entries are stored directly, as their keys passed CheckedBind in this scope.
std::unique_ptr<SymbolTableScope> SymbolTableScope::Clone() const {
    auto copy = std::make_unique<SymbolTableScope>();
    copy->Theories = Theories;
    copy->BindsInvariants = BindsInvariants;
    copy->BindsFunctionKeys = BindsFunctionKeys;
    copy->BindsMarkedKeys = BindsMarkedKeys;
    for (const auto& binding : Bindings) {
        copy->Bindings[binding.first].Entry = binding.second.Entry ? CloneEntry(*binding.second.Entry) : nullptr;
    }
    return copy;
}

// One memo for all tables in the process. Answers are kept under the table's Id, while forgetting
// a name goes by the name alone.
NameMemo TheNameMemo;

void SymbolTable::ForgetName(const std::string& key) { TheNameMemo.Forget(key); }

// Starts with one scope, which Pop refuses to remove, so Scopes.front() and Scopes.back() have
// something to refer to.
SymbolTable::SymbolTable() : Id(NewStamp()), FunStamp(NewStamp()) { Push(); }


SymbolTable::~SymbolTable() {
    // The scopes go with the table; none must try to leave its chains on the way.
    for (const auto& scope : Scopes) {
        scope->Stack = nullptr;
        scope->Chained = false;
    }
}

void SymbolTable::Push() { PushScope(std::make_unique<SymbolTableScope>()); }

void SymbolTable::Push(SymbolTableScope* borrowed) {
    if (borrowed->Stack != nullptr) {
        // Its bindings can stand in one chain only.
        throw SymbolTableException("INTERNAL: SymbolTable::Push(), the scope is on a stack already");
    }
    // The slot first, so that a failure leaves the scope with its owner.
    Scopes.emplace_back();
    // While on the stack the scope is held by an owning pointer, so GiveBack has to release it
    // before the table is destroyed, or it would be deleted twice.
    Scopes.back().reset(borrowed);
    Attach(*borrowed);
}

void SymbolTable::PushScope(std::unique_ptr<SymbolTableScope> scope) {
    Scopes.push_back(std::move(scope));
    Attach(*Scopes.back());
}

// Expects the scope to be on top of Scopes already, since its level is taken from the stack's
// size. Whatever is recorded here is taken back by TakeTop.
void SymbolTable::Attach(SymbolTableScope& scope) {
    const auto level = static_cast<uint32_t>(Scopes.size() - 1);
    scope.Stack = this;
    scope.Level = level;
    if (BindsFunctionState(scope)) {
        Restamp();
    }
    // A name in this scope may now hide an outer binding that was remembered, so the old answers
    // have to go.
    for (const auto& binding : scope.Bindings) {
        ForgetName(binding.first);
    }
    if (scope.BindsInvariants) {
        NoteInvariants();
    }
    // Levels are counted from 0, so the scope at level kUnchainedLevels is the first to be
    // chained. Lower ones are searched directly and need no links.
    if (level < kUnchainedLevels) {
        return;
    }
    scope.Chained = true;
    for (auto& binding : scope.Bindings) {
        Link(binding.first, binding.second, level);
    }
    if (scope.BindsFunctionKeys) {
        NoteFunctionKeys(scope);
    }
    if (scope.Theories.Any()) {
        NoteTheories(scope);
    }
}

// Hands the scope to the caller, who may drop it or push it again later. The bottom scope stays,
// as sorts and theory functions are bound there.
std::unique_ptr<SymbolTableScope> SymbolTable::Pop() {
    if (Scopes.size() <= 1) {
        throw SymbolTableException("Error: SymbolTable::Pop(), tried to pop too many scopes");
    }
    return TakeTop();
}

// Has no check on the number of scopes; callers make sure that one can be taken.
std::unique_ptr<SymbolTableScope> SymbolTable::TakeTop() {
    std::unique_ptr<SymbolTableScope> top = std::move(Scopes.back());
    Scopes.pop_back();
    if (BindsFunctionState(*top)) {
        Restamp();
    }
    for (const auto& binding : top->Bindings) {
        ForgetName(binding.first);
    }
    if (top->BindsInvariants) {
        --InvariantScopes;
    }
    if (top->Chained) {
        // The chains point at slots inside this scope and would dangle once the caller destroys
        // it.
        for (auto& binding : top->Bindings) {
            top->Unlink(binding.second);
        }
        const uint32_t level = top->Level;
        // Level lists are kept in ascending order and the top scope has the highest level, so its
        // entry, if there is one, is the last.
        auto drop = [level](std::vector<uint32_t>& levels) {
            if (!levels.empty() && levels.back() == level) {
                levels.pop_back();
            }
        };
        drop(ChainedTheoryLevels);
        drop(ChainedKeyLevels);
    }
    // Makes the scope independent again: it can be bound into without a table, and Push(borrowed)
    // accepts it.
    top->Stack = nullptr;
    top->Chained = false;
    return top;
}

// Does nothing when the scope is no longer on this table, for example because Pop took it off
// before.
void SymbolTable::GiveBack(SymbolTableScope* borrowed) {
    if (borrowed->Stack != this) {
        return;
    }
    // Scopes an exception left above the borrowed one belong to the table.
    while (Scopes.back().get() != borrowed) {
        TakeTop();
    }
    // Releases without deleting, because the owner outside still holds the scope.
    TakeTop().release();
}

// The slot keeps the address of the chain's head, and the chain keeps the address of the slot.
// Neither map may move its values while they are linked.
void SymbolTable::Link(const std::string& key, Slot& slot, uint32_t level) {
    Slot*& head = Chains.try_emplace(key, nullptr).first->second;
    // Innermost first; a scope bound into while others stand above it goes below them.
    Slot** link = &head;
    // With slots of levels 9 and 6 in the chain, one of level 7 passes the 9, stops at the 6 and
    // goes between them.
    while (*link != nullptr && (*link)->Level > level) {
        link = &(*link)->Below;
    }
    slot.Below = *link;
    slot.Head = &head;
    slot.Level = level;
    *link = &slot;
}

namespace {

void InsertLevel(std::vector<uint32_t>& levels, uint32_t level) {
    // The scope need not be the top one: adding 7 to {5, 8} gives {5, 7, 8}. Lookups read the list
    // from the back and depend on this order.
    levels.insert(std::upper_bound(levels.begin(), levels.end(), level), level);
}

} // namespace

void SymbolTable::NoteFunctionKeys(const SymbolTableScope& scope) { InsertLevel(ChainedKeyLevels, scope.Level); }

void SymbolTable::NoteTheories(const SymbolTableScope& scope) { InsertLevel(ChainedTheoryLevels, scope.Level); }

const SymbolTable::Slot* SymbolTable::ChainedBinding(const std::string& key) const {
    auto it = Chains.find(key);
    if (it == Chains.end()) {
        return nullptr;
    }
    // A slot may be linked and hold no entry; it hides nothing, so the search goes on below it.
    for (const Slot* slot = it->second; slot != nullptr; slot = slot->Below) {
        if (slot->Entry != nullptr) {
            return slot;
        }
    }
    return nullptr;
}

// Covers the chained levels alone; null means that the levels below still have to be asked.
const SymbolTableEntry* SymbolTable::LookupChained(const std::string& name) const {
    const Slot* bound = ChainedBinding(name);
    // Scopes above the innermost binding answer only with the theory functions they hold.
    for (auto it = ChainedTheoryLevels.rbegin(); it != ChainedTheoryLevels.rend(); ++it) {
        // With the binding at level 7 and theories at levels 9 and 7, the 9 is asked and the 7
        // ends the loop. At equal level the binding wins, as a scope refuses to bind what its
        // theories hold.
        if (bound != nullptr && *it <= bound->Level) {
            break;
        }
        if (const SymbolTableEntry* entry = TheoryFunctions::Find(name, Scopes[*it]->Theories)) {
            return entry;
        }
    }
    return bound != nullptr ? bound->Entry.get() : nullptr;
}

const SymbolTableEntry* SymbolTable::Lookup(const std::string& name) const { return LookupInline(name); }

const SymbolTableEntry* SymbolTable::LookupAndKeep(const std::string& name, const Name::Record* handle,
                                                   void* memoSlot) const {
    const SymbolTableEntry* entry = LookupInScopes(name);
    // A name with "@" may be a key that the theories answer for: not kept.
    auto* slot = static_cast<NameMemo::Slot*>(memoSlot);
    if (slot != nullptr && std::memchr(name.data(), '@', name.size()) == nullptr) {
        // A failed lookup is passed on as well, with a null entry. That is why binding a new name
        // has to forget it, and not just rebinding an old one.
        NameMemo::Keep(*slot, Id, name, handle, entry, ValueSortOf(entry));
    }
    return entry;
}

const SymbolTableEntry* SymbolTable::LookupInScopes(const std::string& name) const {
    // Chained scopes lie above all unchained ones, so their answer comes first.
    if (Scopes.size() > kUnchainedLevels) {
        if (const SymbolTableEntry* entry = LookupChained(name)) {
            return entry;
        }
    }
    // Counts down from the innermost unchained level to 0; the decrement inside the test keeps the
    // unsigned index from wrapping in the body.
    for (size_t level = std::min(Scopes.size(), kUnchainedLevels); level-- > 0;) {
        if (const SymbolTableEntry* entry = Scopes[level]->Lookup(name)) {
            return entry;
        }
    }
    return nullptr;
}

const SymbolTableEntry* SymbolTable::LookupSort(const std::string& name) const {
    const SymbolTableEntry* entry = Lookup(name + kSortKeySuffix);
    return entry && entry->GetKind() == STENTRY_SORT ? entry : nullptr;
}

// Returns a reference to a shared buffer that the next call overwrites, and expects
// ResolvedScratch to hold the resolved sorts. Const lookups write these members, so two threads
// must not search one table at the same time.
const std::string& SymbolTable::ScratchKey(const std::string& name) const {
    KeyScratch = name;
    for (const SortExpr* sort : ResolvedScratch) {
        AppendArgument(KeyScratch, *sort);
    }
    return KeyScratch;
}

// The flag found separates two kinds of null. True with null means that something other than a
// function is bound there and hides outer functions; false means that the unchained levels have to
// be searched.
const SymbolTableEntry* SymbolTable::LookupFunChained(const std::string& name, bool& found) const {
    found = true;
    const size_t count = ResolvedScratch.size();
    // Without arguments the key is the plain name, so the binding chain is enough and no theory is
    // asked.
    if (count == 0) {
        if (const Slot* bound = ChainedBinding(name)) {
            return IsFunctionKind(bound->Entry->GetKind()) ? bound->Entry.get() : nullptr;
        }
        found = false;
        return nullptr;
    }
    const SymbolTableEntry* theory = nullptr;
    uint32_t theoryLevel = 0;
    // Stops at the innermost scope whose theories know the application and remembers its level for
    // the comparison with bound keys.
    for (auto it = ChainedTheoryLevels.rbegin(); it != ChainedTheoryLevels.rend() && theory == nullptr; ++it) {
        theory = TheoryFunctions::FindApplication(name, ResolvedScratch.data(), count, Scopes[*it]->Theories);
        theoryLevel = *it;
    }
    // Only a scope that bound a key with arguments, above the theories found, can answer first.
    if (!ChainedKeyLevels.empty() && (theory == nullptr || ChainedKeyLevels.back() > theoryLevel)) {
        const Slot* bound = ChainedBinding(ScratchKey(name));
        if (bound != nullptr && (theory == nullptr || bound->Level > theoryLevel)) {
            return IsFunctionKind(bound->Entry->GetKind()) ? bound->Entry.get() : nullptr;
        }
    }
    if (theory != nullptr) {
        return IsFunctionKind(theory->GetKind()) ? theory : nullptr;
    }
    found = false;
    return nullptr;
}

// An application (and p q r) on Bool is looked up as "and_@_Bool_@_Bool": for the fixable
// operators, sorts of further arguments are neither resolved nor compared here.
const SymbolTableEntry* SymbolTable::LookupFun(const std::string& name, const SortExpr* const* argSorts,
                                               size_t argCount) const {
    // Every sort the key names is resolved first, so that one that cannot be fails as before.
    const size_t count = MangledCount(name, argCount);
    ResolvedScratch.clear();
    for (size_t i = 0; i < count; ++i) {
        ResolvedScratch.push_back(ResolveSort(argSorts[i]));
    }
    if (Scopes.size() > kUnchainedLevels) {
        bool found = false;
        const SymbolTableEntry* entry = LookupFunChained(name, found);
        if (found) {
            return entry;
        }
    }
    // The key is the same for all scopes, so it is built at most once, and not at all when
    // theories answer first.
    bool keyBuilt = false;
    for (size_t level = std::min(Scopes.size(), kUnchainedLevels); level-- > 0;) {
        const SymbolTableScope& scope = *Scopes[level];
        const SymbolTableEntry* entry = nullptr;
        // A scope never binds a theory function that it holds: looking there first finds the same.
        if (count != 0 && scope.HeldTheories().Any()) {
            entry = TheoryFunctions::FindApplication(name, ResolvedScratch.data(), count, scope.HeldTheories());
        }
        // A key with arguments has "_@_", so only a scope that bound such a key can have it.
        if (entry == nullptr && (count == 0 || scope.MayBindFunctionKeys())) {
            entry = scope.LookupBound(keyBuilt ? KeyScratch : ScratchKey(name));
            keyBuilt = true;
        }
        // The innermost match settles the search even if it is not a function; going on outwards
        // would find a function that is hidden here.
        if (entry != nullptr) {
            return IsFunctionKind(entry->GetKind()) ? entry : nullptr;
        }
    }
    return nullptr;
}

InvConditionSorts SymbolTable::ConditionSorts(const InvConstraintCmd& constraint) const {
    // Looks up the bare name, under which BindSynthInv stored the entry that carries InvSort. The
    // key entry would need the argument sorts, which are what is wanted here.
    const SymbolTableEntry* entry = Lookup(constraint.InvFunName);
    const FunSortExpr* invSort =
        entry != nullptr && entry->GetKind() == STENTRY_SYNTH_INVARIANT ? entry->GetInvSort() : nullptr;
    if (invSort == nullptr) {
        throw PelorinParserException("Invariant " + constraint.InvFunName + " has not been defined. \n" +
                                     constraint.Location.ToString());
    }
    InvConditionSorts sorts;
    sorts.State = SortsOf(invSort->ArgSorts);
    // The transition takes the state twice: for an invariant over (Int, Bool), State is Int, Bool
    // and Transition is Int, Bool, Int, Bool. The second half is read from State, as iterators
    // into Transition could become invalid while it grows.
    sorts.Transition = sorts.State;
    sorts.Transition.insert(sorts.Transition.end(), sorts.State.begin(), sorts.State.end());
    return sorts;
}

// Follows names until something else turns up: with A bound to B and B bound to Int, A gives the
// Int sort. The result can belong to a sort entry and then lives as long as that binding. Names
// inside an array sort are left alone.
const SortExpr* SymbolTable::ResolveTop(const SortExpr* sort) const {
    while (true) {
        if (!sort) {
            throw SymbolTableException("Interal: SymbolTable::ResolveSort() was called with a NULL argument");
        }
        if (sort->Kind != SORTKIND_NAMED) {
            return sort;
        }
        const std::string& name = static_cast<const NamedSortExpr*>(sort)->Name;
        const SymbolTableEntry* entry = LookupSort(name);
        if (!entry) {
            throw SymbolTableException("Sort name \"" + name + "\" could not be resolved to anything meaningful.");
        }
        sort = entry->GetSort();
    }
}

namespace {

/// Whether an array sort names a sort somewhere inside; only those need a resolved copy.
bool NamesASortInside(const SortExpr* sort) {
    // Follows the range in the loop and recurses for the domain. For (Array Int (Array T Bool))
    // the second round finds the name T.
    while (sort->Kind == SORTKIND_ARRAY) {
        const auto* array = static_cast<const ArraySortExpr*>(sort);
        if (array->DomainSort->Kind == SORTKIND_NAMED || array->RangeSort->Kind == SORTKIND_NAMED ||
            NamesASortInside(array->DomainSort.get())) {
            return true;
        }
        sort = array->RangeSort.get();
    }
    return false;
}

} // namespace

// Resolves names at each array level, so the copy of an array sort has none left in its domains
// and ranges. Other sorts are cloned once their own name is resolved.
SortExprUPtr SymbolTable::ResolvedCopy(const SortExpr* sort) const {
    sort = ResolveTop(sort);
    if (sort->Kind != SORTKIND_ARRAY) {
        return sort->Clone();
    }
    const auto* array = static_cast<const ArraySortExpr*>(sort);
    return std::make_unique<ArraySortExpr>(array->Location, ResolvedCopy(array->DomainSort.get()),
                                           ResolvedCopy(array->RangeSort.get()));
}

// The returned pointer needs no release by the caller: it is the given sort, one owned by an
// entry, or a copy that the table keeps.
const SortExpr* SymbolTable::ResolveNamedOrArray(const SortExpr* sort) const {
    sort = ResolveTop(sort);
    if (!NamesASortInside(sort)) {
        return sort;
    }
    SortExprUPtr copy = ResolvedCopy(sort);
    // Searching with the fresh copy lets equal array sorts share one stored sort, and the new copy
    // is dropped on return.
    auto found = ResolvedSorts.find(copy.get());
    if (found != ResolvedSorts.end()) {
        return *found;
    }
    ResolvedSorts.insert(copy.get());
    ResolvedSortsOwned.push_back(std::move(copy));
    // The vector holds pointers to the sorts, so its growth does not move a sort that was handed
    // out earlier.
    return ResolvedSortsOwned.back().get();
}

// With T bound to Int, a function f over T and one over Int both get the key "f_@_Int" and so
// count as the same declaration.
std::string SymbolTable::MangleFunName(const std::string& name, const std::vector<const SortExpr*>& argSorts) const {
    return FunctionKey(name, argSorts, [this](const SortExpr* sort) { return ResolveSort(sort); });
}

void SymbolTable::BindTheoryFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                                const SortExpr* retSort) {
    const std::string key = MangleFunName(name, argSorts);
    // Goes into the bottom scope whatever is on the stack, so the function remains when inner
    // scopes are popped.
    Scopes.front()->CheckedBind(key, std::make_unique<SymbolTableEntry>(STENTRY_THEORY_FUNCTION, MakeFunSort(argSorts, retSort)));
}

namespace {

/// Binds the let variable's entry and gives back the sort it holds: the entry itself, which
/// CheckedBind keeps unless it throws, so that no lookup is needed for it.
const SortExpr* BindLetEntry(SymbolTableScope& scope, const std::string& name,
                             std::unique_ptr<SymbolTableEntry> entry) {
    // The plain pointer is taken before the move; the entry's address does not change when the
    // scope becomes its owner.
    const SymbolTableEntry* bound = entry.get();
    scope.CheckedBind(name, std::move(entry));
    return bound->GetSort();
}

} // namespace

void SymbolTable::BindLetVariable(const std::string& name, const Term* term) {
    // The sort is computed before the name is bound, so the new variable is not visible to its own
    // term through this binding.
    SortExprUPtr sort = CopySort(term->GetTermSort(this));
    BindLetEntry(*Scopes.back(), name, std::make_unique<SymbolTableEntry>(std::move(sort), CopyAsWritten(*term)));
}

// Either way the entry is bound before CheckBoundSort runs, and the sort passed to the check is
// the entry's own copy. The choice lies in whether the entry also keeps a copy of the bound term.
void SymbolTable::BindLet(const LetBindingTerm& binding, LetEntryTerm term) {
    if (term == LetEntryTerm::None) {
        // Copying every bound term again at each level of lets nested in bound terms would make
        // one sort computation quadratic in the nesting.
        BindLetOfSort(binding, binding.BoundToTerm->GetTermSort(this));
        return;
    }
    const Term* bound = binding.BoundToTerm.get();
    SortExprUPtr sort = CopySort(bound->GetTermSort(this));
    // The new entry holds the bound term's sort; computing it again would cost as much again.
    binding.CheckBoundSort(this, BindLetEntry(*Scopes.back(), binding.VarName,
                                              std::make_unique<SymbolTableEntry>(std::move(sort), CopyAsWritten(*bound))));
}

// For a caller that has the term's sort at hand already; the entry is made without a term.
void SymbolTable::BindLetOfSort(const LetBindingTerm& binding, const SortExpr* termSort) {
    binding.CheckBoundSort(this, BindLetEntry(*Scopes.back(), binding.VarName,
                                              std::make_unique<SymbolTableEntry>(CopySort(termSort), nullptr)));
}

void SymbolTable::BindVariable(const std::string& name, const SortExpr* sort) {
    Scopes.back()->CheckedBind(name, std::make_unique<SymbolTableEntry>(STENTRY_VARIABLE, CopySort(sort)));
}

// Differs from BindVariable in the entry's kind alone. Both share one key space, so a formal and a
// variable of the same name clash within a scope.
void SymbolTable::BindFormal(const std::string& name, const SortExpr* sort) {
    Scopes.back()->CheckedBind(name, std::make_unique<SymbolTableEntry>(STENTRY_ARGUMENT, CopySort(sort)));
}

void SymbolTable::BindUserFun(std::unique_ptr<FunDefCmd> funDef) {
    // The key has to be built first, because the next statement gives the definition away to the
    // entry.
    const std::string key = MangleFunName(funDef->FunName, SortsOf(funDef->Arguments));
    Scopes.back()->CheckedBind(key, std::make_unique<SymbolTableEntry>(std::move(funDef)));
}

void SymbolTable::BindUninterpretedFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                                       const SortExpr* retSort) {
    // Names are resolved for the key alone; the entry keeps the sorts as written.
    const std::string key = MangleFunName(name, argSorts);
    Scopes.back()->CheckedBind(
        key, std::make_unique<SymbolTableEntry>(STENTRY_UNINTERPRETED_FUNCTION, MakeFunSort(argSorts, retSort)));
}

void SymbolTable::BindSynthFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                               const SortExpr* retSort) {
    const std::string key = MangleFunName(name, argSorts);
    Scopes.back()->CheckedBind(key,
                               std::make_unique<SymbolTableEntry>(STENTRY_SYNTH_FUNCTION, MakeFunSort(argSorts, retSort)));
}

// Binds two entries: one under the mangled key, for lookup as a function, and one under the bare
// name, for ConditionSorts. The return sort is Bool, and the local boolSort may go out of scope
// because MakeFunSort clones it.
void SymbolTable::BindSynthInv(const std::string& name, const std::vector<const SortExpr*>& argSorts) {
    const std::string key = MangleFunName(name, argSorts);
    SymbolTableScope& scope = *Scopes.back();
    const BoolSortExpr boolSort;
    // Both entries are built before the first is bound, so a failure while building leaves nothing
    // behind.
    auto keyEntry = std::make_unique<SymbolTableEntry>(STENTRY_SYNTH_INVARIANT, MakeFunSort(argSorts, &boolSort));
    auto nameEntry = std::make_unique<SymbolTableEntry>(MakeFunSort(argSorts, &boolSort));
    scope.CheckedBind(key, std::move(keyEntry));
    try {
        scope.CheckedBind(name, std::move(nameEntry));
    } catch (const SymbolTableException&) {
        // A failed binding leaves the table as it was.
        scope.Erase(key);
        throw;
    }
}

void SymbolTable::BindSort(const std::string& name, const SortExpr* sort) {
    // Stored in the bottom scope, so a sort declared while inner scopes are open outlives them.
    Scopes.front()->CheckedBind(name + kSortKeySuffix, std::make_unique<SymbolTableEntry>(STENTRY_SORT, CopySort(sort)));
}

std::unique_ptr<SymbolTable> SymbolTable::Clone() const {
    auto copy = std::make_unique<SymbolTable>();
    for (const auto& scope : Scopes) {
        // PushScope attaches each copy, which sets up levels, chains and counts for the new table
        // without sharing any with this one.
        copy->PushScope(scope->Clone());
    }
    return copy;
}

// If Push throws, the destructor does not run and the scope stays with its owner, so nothing has
// to be given back.
BorrowedScope::BorrowedScope(SymbolTable* table, SymbolTableScope* scope) : Table(table), Scope(scope) {
    Table->Push(Scope);
}

// Also runs while an exception passes through, when inner scopes may still be on the stack;
// GiveBack removes those first.
BorrowedScope::~BorrowedScope() { Table->GiveBack(Scope); }

} // namespace PelorinParser
