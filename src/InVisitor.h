#pragma once

#include "ASTVisitorBase.h"
#include "CompTrack.h"
#include "NameSet.h"
#include "SortExpr.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace PelorinParser {

class ASTCmd;
class Term;
class SymbolTable;
class SymbolTableEntry;

/// Walks a checked program once and collects what track validation and the verification
/// query need: the logic, the functions to synthesise, grammars, invariant commands, whether
/// every constraint is an input/output example (PBE track only), and a universal quantifier
/// prefix per constraint. Of the terms, only those of constraints are walked: definitions and
/// grammars are collected whole.
class InVisitor final : public ASTVisitorBase {
public:
    InVisitor(std::ostream& out, SymbolTable* symbolTable, CompTrack track);
    /// Flushes Out.
    ~InVisitor() override;
    InVisitor(const InVisitor&) = delete;
    InVisitor& operator=(const InVisitor&) = delete;

    void VisitProgram(const Program* node) override;
    void VisitFunDefCmd(const FunDefCmd* node) override;
    void VisitFunDeclCmd(const FunDeclCmd* node) override;
    void VisitSynthFunCmd(const SynthFunCmd* node) override;
    void VisitSynthInvCmd(const SynthInvCmd* node) override;
    void VisitSortDefCmd(const SortDefCmd* node) override;
    void VisitConstraintCmd(const ConstraintCmd* node) override;
    void VisitInvConstraintCmd(const InvConstraintCmd* node) override;
    void VisitSetLogicCmd(const SetLogicCmd* node) override;
    void VisitLetBindingTerm(const LetBindingTerm* node) override;
    void VisitFunTerm(const FunTerm* node) override;
    void VisitSymbolTerm(const SymbolTerm* node) override;
    void VisitLetTerm(const LetTerm* node) override;

    /// "BV", "SLIA", "LIA", or empty without set-logic.
    std::string GetLogicName() const;
    /// The quantifier over the named declared variables that opens an assertion of the query;
    /// empty for none.
    std::string ForallPrefix(const std::set<std::string>& vars) const;

    std::ostream& Out;
    SymbolTable* TheSymbolTable; ///< not owned; also holds the let scopes during the walk
    /// Every define-fun, declare-fun, define-sort, synth-fun, synth-inv and constraint, in order.
    std::vector<const ASTCmd*> CollectedCmds;
    /// Same index as CollectedCmds: a constraint's quantifier prefix, else empty.
    std::vector<std::string> ForallPrefixes;
    bool InConstraint = false;
    bool InEquality = false; ///< walking the arguments of a constraint's outermost "="
    bool SynthAppFound = false;
    /// The declared variables of the current constraint with their entries (the names are the
    /// terms' own); once walked, each name once, in the order of the names.
    std::vector<std::pair<std::string_view, const SymbolTableEntry*>> ConstraintVars;
    std::string SetLogicText;
    std::string LogicName;
    uint32_t NumFunsToSynth = 0;
    bool HasGrammar = false;
    bool HasInvConstraint = false;
    bool HasSynthInv = false;
    bool HasNonExampleConstraint = false; ///< judged in the PBE track only
    CompTrack Track;

private:
    /// Walks a term of a constraint as Accept would.
    void Walk(const Term& term);
    /// Walks the arguments of an application of a constraint, outside its lets, outside the examples' test.
    void WalkOutsideLets(const FunTerm& app);
    /// Appends "(name sort)" for a declared variable of the prefix.
    void AppendQuantifiedVariable(std::string& prefix, std::string_view name, const SymbolTableEntry* entry) const;
    /// ForallPrefix of the variables collected with their entries.
    std::string ConstraintPrefix() const;
    void VisitExampleArg(const FunTerm* node, const Term* arg);
    /// Whether the application resolves to a function to synthesise.
    bool AppliesSynthFun(const FunTerm* node);
    /// False only when no function to synthesise in the table can be applied under the name.
    bool MayNameSynthFun(const std::string& name);
    /// The last application outside lets that AppliesSynthFun looked up, with copies of its
    /// argument sorts: examples apply one function to constants of the same sorts thousands of
    /// times, and outside lets the table does not change during the walk.
    struct LookedUpApplication {
        bool Known = false;
        std::string Name;
        std::vector<SortExprUPtr> ArgSorts;
        bool AppliesSynthFun = false;
    };
    LookedUpApplication LastLookedUp;
    void VisitLetBinding(const LetBindingTerm* binding);
    /// Binds the binding's variable in the innermost scope with the sort of its term and checks
    /// it against the written sort, as SymbolTable::BindLet does; returns the bound sort.
    const SortExpr* BindLetVariable(const LetBindingTerm& binding, const SortExpr* termSort);
    /// The sort of a term walked already, as GetTermSort computes it, but with the sorts of the let
    /// bindings inside it taken from the walk: computed again at every level of lets nested in
    /// bound terms, they cost time quadratic in the nesting.
    const SortExpr* SortOfWalked(const Term& term);
    const SortExpr* SortOfWalkedLet(const LetTerm& let);

    /// Above zero while a let-bound term is walked: its variables count, the example test skips it.
    uint32_t BoundTermDepth = 0;
    /// The sorts of the let bindings walked inside the outermost bound term being walked.
    std::unordered_map<const LetBindingTerm*, SortExprUPtr> WalkedBindingSorts;
    /// Outside lets every occurrence of a name in a constraint resolves to the same entry: each
    /// name met there is looked up once, after the walk, and not at every occurrence.
    void CollectVariablesOutsideLets();
    /// The number of scopes while the current constraint is walked outside its lets.
    size_t ConstraintScopes = 0;
    /// The names met outside lets in the current constraint, each once (the terms' own).
    NameSet NamesOutsideLets;
    /// Names of the functions to synthesise, gathered from the table on first need.
    std::set<std::string> SynthFunNames;
    bool SynthFunNamesKnown = false;
};

} // namespace PelorinParser
