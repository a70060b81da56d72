#include "InVisitor.h"

#include "ASTCmd.h"
#include "PelorinParserException.h"
#include "PushedScope.h"
#include "SymbolTable.h"
#include "Term.h"
#include "TreePrefetch.h"

#include <algorithm>
#include <memory>

namespace PelorinParser {

namespace {

/// Raises a flag for the lifetime of the guard.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : Flag(flag) { Flag = true; }
    ~FlagGuard() { Flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& Flag;
};

/// Counts one level of nesting for the lifetime of the guard.
class DepthGuard {
public:
    explicit DepthGuard(uint32_t& depth) : Depth(depth) { ++Depth; }
    ~DepthGuard() { --Depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    uint32_t& Depth;
};

struct LogicClass {
    const char* Substring; ///< searched anywhere in the logic name
    const char* Name;
};

// First match wins, so "QF_BV" is BV and a name containing neither is LIA.
const LogicClass kLogicClasses[] = {
    {"BV", "BV"},
    {"SLIA", "SLIA"},
};

/// Appends the sort of a quantified variable and the parenthesis that closes the variable.
void AppendQuantifiedSort(std::string& prefix, const SortExpr* sort) {
    switch (sort->Kind) {
    case SORTKIND_INT:
        prefix += " Int)";
        return;
    case SORTKIND_BOOL:
        prefix += " Bool)";
        return;
    case SORTKIND_STRING:
        prefix += " String)";
        return;
    case SORTKIND_BV:
        prefix += " (_ BitVec ";
        prefix += std::to_string(static_cast<const BVSortExpr*>(sort)->Size);
        prefix += "))";
        return;
    default:
        throw PelorinParserException("Sorts other than Int, Bool, BitVec, String are not yet supported.");
    }
}

} // namespace

InVisitor::InVisitor(std::ostream& out, SymbolTable* symbolTable, CompTrack track)
    : ASTVisitorBase("InVisitor"), Out(out), TheSymbolTable(symbolTable), Track(track) {}

InVisitor::~InVisitor() { Out.flush(); }

void InVisitor::VisitProgram(const Program* node) {
    // Nearly every command is collected: a benchmark of examples has thousands of constraints.
    CollectedCmds.reserve(CollectedCmds.size() + node->Cmds.size());
    ForallPrefixes.reserve(ForallPrefixes.size() + node->Cmds.size());
    ASTVisitorBase::VisitProgram(node);
}

std::string InVisitor::GetLogicName() const { return LogicName; }

void InVisitor::VisitFunDefCmd(const FunDefCmd* node) {
    CollectedCmds.push_back(node);
    ForallPrefixes.emplace_back();
}

void InVisitor::VisitFunDeclCmd(const FunDeclCmd* node) {
    CollectedCmds.push_back(node);
    ForallPrefixes.emplace_back();
}

void InVisitor::VisitSortDefCmd(const SortDefCmd* node) {
    CollectedCmds.push_back(node);
    ForallPrefixes.emplace_back();
}

void InVisitor::VisitSynthFunCmd(const SynthFunCmd* node) {
    CollectedCmds.push_back(node);
    ForallPrefixes.emplace_back();
    ++NumFunsToSynth;
    if (!node->GrammarRules.empty()) {
        HasGrammar = true;
    }
}

void InVisitor::VisitSynthInvCmd(const SynthInvCmd* node) {
    HasSynthInv = true;
    CollectedCmds.push_back(node);
    ForallPrefixes.emplace_back();
    ++NumFunsToSynth;
    if (!node->GrammarRules.empty()) {
        HasGrammar = true;
    }
}

void InVisitor::VisitConstraintCmd(const ConstraintCmd* node) {
    CollectedCmds.push_back(node);
    InConstraint = true;
    SynthAppFound = false;
    ConstraintVars.clear();
    NamesOutsideLets.Clear();
    ConstraintScopes = TheSymbolTable->ScopeCount();
    if (Track != CMPTRK_PBE && node->TheTerm->Kind == TERMKIND_FUN) {
        WalkOutsideLets(static_cast<const FunTerm&>(*node->TheTerm));
    } else {
        Walk(*node->TheTerm);
    }
    // Most constraints of a benchmark of examples name no variable at all.
    if (!NamesOutsideLets.Empty() || !ConstraintVars.empty()) {
        CollectVariablesOutsideLets();
        ForallPrefixes.push_back(ConstraintPrefix());
    } else {
        ForallPrefixes.emplace_back();
    }
    InConstraint = false;
}

std::string InVisitor::ForallPrefix(const std::set<std::string>& vars) const {
    if (vars.empty()) {
        return std::string();
    }
    std::string prefix = "(forall (";
    for (const std::string& name : vars) {
        AppendQuantifiedVariable(prefix, name, TheSymbolTable->Lookup(name));
    }
    // The verification query puts the constraint right after, aligned under the variables.
    prefix += ")\n";
    prefix.append(11, ' ');
    return prefix;
}

std::string InVisitor::ConstraintPrefix() const {
    if (ConstraintVars.empty()) {
        return std::string();
    }
    std::string prefix = "(forall (";
    for (const auto& [name, entry] : ConstraintVars) {
        AppendQuantifiedVariable(prefix, name, entry);
    }
    prefix += ")\n";
    prefix.append(11, ' ');
    return prefix;
}

void InVisitor::AppendQuantifiedVariable(std::string& prefix, std::string_view name,
                                         const SymbolTableEntry* entry) const {
    if (entry == nullptr || entry->GetSort() == nullptr) {
        throw PelorinParserException("Internal: no sort for the constraint variable \"" + std::string(name) + "\"");
    }
    prefix += '(';
    prefix += name;
    AppendQuantifiedSort(prefix, TheSymbolTable->ResolveSort(entry->GetSort()));
}

void InVisitor::VisitInvConstraintCmd(const InvConstraintCmd*) {
    HasInvConstraint = true;
    if (Track != CMPTRK_INV) {
        throw PelorinParserException("inv-constraint is only allowed in invariant synthesis track.");
    }
}

void InVisitor::VisitSetLogicCmd(const SetLogicCmd* node) {
    LogicName = "LIA";
    for (const LogicClass& logic : kLogicClasses) {
        if (node->LogicName.find(logic.Substring) != std::string::npos) {
            LogicName = logic.Name;
            break;
        }
    }
    SetLogicText = "(set-logic " + LogicName + ")";
}

// By the kind of the term, not by two virtual calls a node: a benchmark of examples has
// thousands of constraints. A literal names nothing.
void InVisitor::Walk(const Term& term) {
    switch (term.Kind) {
    case TERMKIND_FUN:
        VisitFunTerm(static_cast<const FunTerm*>(&term));
        return;
    case TERMKIND_SYMBOL:
        VisitSymbolTerm(static_cast<const SymbolTerm*>(&term));
        return;
    case TERMKIND_LET:
        VisitLetTerm(static_cast<const LetTerm*>(&term));
        return;
    case TERMKIND_LITERAL:
        return;
    }
}

void InVisitor::VisitLetBindingTerm(const LetBindingTerm* node) {
    DepthGuard boundTerm(BoundTermDepth);
    Walk(*node->BoundToTerm);
}

void InVisitor::VisitFunTerm(const FunTerm* node) {
    // Outside the examples' test (which the walk below an argument leaves as it found it) every
    // argument is simply walked.
    if (Track != CMPTRK_PBE || !InConstraint || BoundTermDepth > 0) {
        for (const auto& arg : node->Args) {
            Walk(*arg);
        }
        return;
    }
    for (const auto& arg : node->Args) {
        VisitExampleArg(node, arg.get());
    }
}

// What Walk does below a constraint's application outside the constraint's lets, where the
// examples' test is not made: only the names count, and most of a large constraint is such applications.
// A loop over a stack of argument ranges rather than a call per application; past its depth,
// a call walks the deeper application.
void InVisitor::WalkOutsideLets(const FunTerm& app) {
    constexpr size_t kDepth = 64;
    struct Range {
        const TermUPtr* At;
        const TermUPtr* End;
    };
    Range pending[kDepth];
    size_t depth = 0;
    const TermUPtr* at = app.Args.begin();
    const TermUPtr* end = app.Args.end();
    for (;;) {
        if (at == end) {
            if (depth == 0) {
                return;
            }
            --depth;
            at = pending[depth].At;
            end = pending[depth].End;
            continue;
        }
        const Term& arg = **at++;
        if (arg.Kind == TERMKIND_SYMBOL) {
            NamesOutsideLets.Insert(static_cast<const SymbolTerm&>(arg).TheSymbol.view());
        } else if (arg.Kind == TERMKIND_FUN) {
            const auto& inner = static_cast<const FunTerm&>(arg);
            FetchTreeAhead(&inner);
            if (depth == kDepth) {
                WalkOutsideLets(inner);
            } else {
                pending[depth++] = {at, end};
                at = inner.Args.begin();
                end = inner.Args.end();
            }
        } else if (arg.Kind == TERMKIND_LET) {
            VisitLetTerm(static_cast<const LetTerm*>(&arg));
        }
    }
}

// Decides anew for every argument: a constraint is an example when its outermost application
// is "=" and the first application met below it, depth first, is of a function to synthesise.
void InVisitor::VisitExampleArg(const FunTerm* node, const Term* arg) {
    if (Track != CMPTRK_PBE || !InConstraint || BoundTermDepth > 0) {
        Walk(*arg);
        return;
    }
    if (SynthAppFound) {
        return;
    }
    if (InEquality) {
        if (AppliesSynthFun(node)) {
            SynthAppFound = true;
        } else {
            HasNonExampleConstraint = true;
        }
        Walk(*arg);
        return;
    }
    if (node->FunName == "=") {
        FlagGuard inEquality(InEquality);
        Walk(*arg);
        return;
    }
    HasNonExampleConstraint = true;
    Walk(*arg);
}

bool InVisitor::AppliesSynthFun(const FunTerm* node) {
    // Computing the argument sorts walks the whole subterm, once per argument of every enclosing
    // application; skip it when no function to synthesise can have the name.
    if (!MayNameSynthFun(node->FunName)) {
        return false;
    }
    std::vector<const SortExpr*> argSorts;
    argSorts.reserve(node->Args.size());
    for (const auto& each : node->Args) {
        argSorts.push_back(each->GetTermSort(TheSymbolTable));
    }
    // Equal sorts make the same key, so the same name finds the same entry. A term without a
    // sort (the bare name of an invariant) is left to the lookup.
    const bool remembered = TheSymbolTable->ScopeCount() == ConstraintScopes &&
                            std::find(argSorts.begin(), argSorts.end(), nullptr) == argSorts.end();
    LookedUpApplication& last = LastLookedUp;
    if (remembered && last.Known && last.Name == node->FunName && last.ArgSorts.size() == argSorts.size() &&
        std::equal(argSorts.begin(), argSorts.end(), last.ArgSorts.begin(),
                   [](const SortExpr* sort, const SortExprUPtr& seen) { return sort->Equals(*seen); })) {
        return last.AppliesSynthFun;
    }
    const SymbolTableEntry* entry = TheSymbolTable->LookupFun(node->FunName, argSorts);
    const bool applies = entry != nullptr && entry->GetKind() == STENTRY_SYNTH_FUNCTION;
    if (remembered) {
        last.Known = false;
        last.Name = node->FunName;
        last.ArgSorts.clear();
        for (const SortExpr* sort : argSorts) {
            last.ArgSorts.push_back(sort->Clone());
        }
        last.AppliesSynthFun = applies;
        last.Known = true;
    }
    return applies;
}

// A function key is the name, then "_@_" and a sort per argument. A name without '@' therefore
// reaches only keys that begin with the name itself and "_@_", or equal it.
bool InVisitor::MayNameSynthFun(const std::string& name) {
    if (name.find('@') != std::string::npos) {
        return true;
    }
    if (!SynthFunNamesKnown) {
        for (size_t level = 0; level < TheSymbolTable->ScopeCount(); ++level) {
            TheSymbolTable->ScopeAt(level).ForEachBinding([this](const std::string& key, const SymbolTableEntry* entry) {
                if (entry != nullptr && entry->GetKind() == STENTRY_SYNTH_FUNCTION) {
                    SynthFunNames.insert(key.substr(0, key.find("_@_")));
                }
            });
        }
        SynthFunNamesKnown = true;
    }
    return SynthFunNames.count(name) > 0;
}

void InVisitor::VisitSymbolTerm(const SymbolTerm* node) {
    if (InConstraint && TheSymbolTable->ScopeCount() == ConstraintScopes) {
        NamesOutsideLets.Insert(node->TheSymbol.view());
        return;
    }
    const SymbolTableEntry* entry = TheSymbolTable->Lookup(node->TheSymbol);
    if (entry != nullptr && entry->GetKind() == STENTRY_VARIABLE) {
        ConstraintVars.emplace_back(node->TheSymbol.view(), entry);
    }
}

void InVisitor::CollectVariablesOutsideLets() {
    // Most constraints of a benchmark of examples have no variable at all.
    if (!NamesOutsideLets.Empty()) {
        // The walk has left every let scope it pushed: the table is as it was at each occurrence.
        std::string key;
        for (std::string_view name : NamesOutsideLets.Names()) {
            key.assign(name);
            const SymbolTableEntry* entry = TheSymbolTable->Lookup(key);
            if (entry != nullptr && entry->GetKind() == STENTRY_VARIABLE) {
                ConstraintVars.emplace_back(name, entry);
            }
        }
    }
    if (ConstraintVars.size() < 2) {
        return;
    }
    // A name met inside a let and outside it resolved to the same variable both times.
    auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(ConstraintVars.begin(), ConstraintVars.end(), byName);
    auto sameName = [](const auto& a, const auto& b) { return a.first == b.first; };
    ConstraintVars.erase(std::unique(ConstraintVars.begin(), ConstraintVars.end(), sameName), ConstraintVars.end());
}

void InVisitor::VisitLetTerm(const LetTerm* node) {
    PushedScope scope(TheSymbolTable);
    for (const auto& binding : node->Bindings) {
        VisitLetBinding(binding.get());
    }
    Walk(*node->BoundInTerm);
}

// The bound term is walked before its variable is bound, in the scope the let has built so
// far, so a let variable is never mistaken for the declared variable it shadows.
void InVisitor::VisitLetBinding(const LetBindingTerm* binding) {
    VisitLetBindingTerm(binding);
    const SortExpr* sort = BindLetVariable(*binding, SortOfWalked(*binding->BoundToTerm));
    if (BoundTermDepth > 0) {
        WalkedBindingSorts[binding] = sort->Clone();
    } else {
        // Outside every bound term no later sort computation looks at the bindings walked.
        WalkedBindingSorts.clear();
    }
}

const SortExpr* InVisitor::BindLetVariable(const LetBindingTerm& binding, const SortExpr* termSort) {
    SymbolTableScope& scope = TheSymbolTable->Innermost();
    // The scope ends with the let and nothing reads a term from it: no copy of the bound term.
    scope.CheckedBind(binding.VarName,
                      std::make_unique<SymbolTableEntry>(termSort ? termSort->Clone() : nullptr, nullptr));
    const SortExpr* sort = scope.Lookup(binding.VarName)->GetSort();
    binding.CheckBoundSort(TheSymbolTable, sort);
    return sort;
}

// The walk has bound every let inside in the same scopes as this computation binds them, so their
// sorts are the same, and any error in them would have ended the walk. The rest is computed as
// GetTermSort computes it, in the same order, with the same errors.
const SortExpr* InVisitor::SortOfWalked(const Term& term) {
    switch (term.Kind) {
    case TERMKIND_FUN: {
        const auto& app = static_cast<const FunTerm&>(term);
        std::vector<const SortExpr*> argSorts;
        argSorts.reserve(app.Args.size());
        for (const auto& arg : app.Args) {
            argSorts.push_back(SortOfWalked(*arg));
        }
        return app.SortOfApplication(TheSymbolTable, argSorts);
    }
    case TERMKIND_LET:
        return SortOfWalkedLet(static_cast<const LetTerm&>(term));
    case TERMKIND_LITERAL:
    case TERMKIND_SYMBOL:
        break;
    }
    return term.GetTermSort(TheSymbolTable);
}

const SortExpr* InVisitor::SortOfWalkedLet(const LetTerm& let) {
    PushedScope letScope(TheSymbolTable);
    for (const auto& binding : let.Bindings) {
        auto walked = WalkedBindingSorts.find(binding.get());
        BindLetVariable(*binding, walked != WalkedBindingSorts.end() ? walked->second.get()
                                                                      : SortOfWalked(*binding->BoundToTerm));
    }
    const SortExpr* bodySort = SortOfWalked(*let.BoundInTerm);
    std::unique_ptr<SymbolTableScope> scope = letScope.Release();
    // The body may have the sort of one of the let's variables, which goes with the scope: the
    // binding's own sort is equal and stays.
    for (const auto& binding : let.Bindings) {
        const SymbolTableEntry* entry = scope->Lookup(binding->VarName);
        if (entry != nullptr && entry->GetSort() == bodySort) {
            return binding->VarSort.get();
        }
    }
    return bodySort;
}

} // namespace PelorinParser
