#pragma once

#include "PelorinParserException.h"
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

class SymbolTableScope {
public:
    SymbolTableScope();
    virtual ~SymbolTableScope();

    /// Binds key to entry unless key is bound (non-null) in this very scope.
    void CheckedBind(const std::string& key, std::unique_ptr<SymbolTableEntry> entry);
    const SymbolTableEntry* Lookup(const std::string& key) const;
    /// Lookup without the theory functions the scope holds.
    const SymbolTableEntry* LookupBound(const std::string& key) const;
    std::unique_ptr<SymbolTableScope> Clone() const;
    /// A theory function over sorts without names among them, which need no table to resolve.
    void BindTheoryFun(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                       const SortExpr* retSort);

    /// Makes the scope hold the core, integer, real and string functions, shared by every table:
    /// lookups and redeclaration checks see them as if they were bound here.
    void HoldBaseTheories() { Theories.Base = true; }
    /// The same for the bit-vector functions of a width from 1 to TheoryView::kSharedWidths.
    void HoldBitVectorWidth(uint32_t width) { Theories.Widths.set(width - 1); }
    const TheoryView& HeldTheories() const { return Theories; }
    /// False while no invariant has been bound here through CheckedBind.
    bool MayBindInvariants() const { return BindsInvariants; }
    /// False while no key with arguments ("f_@_Int") has been bound here through CheckedBind.
    bool MayBindFunctionKeys() const { return BindsFunctionKeys; }

    /// A null entry counts as unbound. The theory functions the scope holds are not in it.
    std::unordered_map<std::string, std::unique_ptr<SymbolTableEntry>> Bindings;

private:
    TheoryView Theories;
    bool BindsInvariants = false;
    bool BindsFunctionKeys = false;
};

/// A stack of scopes over the global scope, which always stays.
class SymbolTable {
public:
    SymbolTable();
    ~SymbolTable();

    void Push();
    /// Puts a scope owned by an AST node on top; use BorrowedScope, which takes it back.
    void Push(SymbolTableScope* borrowed);
    std::unique_ptr<SymbolTableScope> Pop();

    const SymbolTableEntry* Lookup(const std::string& name) const;
    /// False when no scope binds an invariant, so that no name looked up can be one.
    bool MayBindInvariants() const;
    const SymbolTableEntry* LookupSort(const std::string& name) const;
    const SymbolTableEntry* LookupFun(const std::string& name, const std::vector<const SortExpr*>& argSorts) const;
    /// Follows named sorts to their definition, also inside array sorts. The result is the sort
    /// itself or its definition, or, for an array sort that names an alias inside, a resolved
    /// copy that the table keeps for its lifetime (one per distinct sort).
    const SortExpr* ResolveSort(const SortExpr* sort) const;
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

    std::vector<std::unique_ptr<SymbolTableScope>> Scopes; ///< bottom (global) first

private:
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
