/*
 * Walks the commands and terms of a parsed program and fills a symbol table with what they
 * declare, throwing PelorinParserException with the source location at the first clash, unknown
 * name or wrong sort. A declaring command visits its sorts first, so that unknown sort names are
 * reported and the sorts registered before a lookup depends on them; then it checks its name and
 * binds it. Definitions, lets and grammars work in a pushed scope that is afterwards handed to
 * their node. Commands must be visited in program order, because each one sees just what earlier
 * ones have bound.
 */
#include "SymtabBuilder.h"

#include "ASTCmd.h"
#include "CloneUtil.h"
#include "LogicSymbolLoader.h"
#include "PelorinParserException.h"
#include "PushedScope.h"
#include "SortInference.h"
#include "SymbolTable.h"

namespace PelorinParser {

namespace {

// The role strings end in a space because CheckInvCondition appends the condition's name directly
// to them.
const char* const kPreCondition = "Pre-condition ";
const char* const kPostCondition = "Post-condition ";
const char* const kTransCondition = "Transition-condition ";
const char* const kPlainMissingTail = " \n";
const char* const kTransMissingTail =
    "  The arguments for the transition condition should be twice the length to include primed version of the "
    "arguments as well.\n";

/// What the table keeps of a definition: its name, formals and result sort. No lookup reads the
/// body, and a copy of it would cost as much as the definition itself.
std::unique_ptr<FunDefCmd> SignatureOf(const FunDefCmd& def) {
    // The result sort has to be kept: CheckInvCondition reads it from the table's copy to see
    // whether a condition returns Bool.
    return std::make_unique<FunDefCmd>(def.Location, def.FunName, CloneAll(def.Arguments), CloneOrNull(def.RetSort),
                                       nullptr, nullptr);
}

} // namespace

SymtabBuilder::SymtabBuilder(SymbolTable* table) : ASTVisitorBase("SymtabBuilder"), Symtab(table) {}

// Three lookups are needed because sorts, bare names and functions are found in different ways. A
// function that takes arguments does not block the name, since its key carries its argument sorts
// and the function lookup here passes none.
void SymtabBuilder::CheckNameIsFree(const std::string& name, const SourceLocation& location) const {
    const SymbolTableEntry* entry = Symtab->Lookup(name);
    if (Symtab->LookupSort(name) != nullptr || (entry != nullptr && IsVariableKind(entry->GetKind())) ||
        Symtab->LookupFun(name, {}) != nullptr) {
        throw PelorinParserException("Identifier \"" + name +
                                     "\" has already been declared/defined as a sort/variable/constant.\n" +
                                     location.ToString());
    }
}

// The lookup key contains the resolved argument sorts, so overloads pass: with f over Int bound, f
// over Bool is still new. Two spellings of one sort clash, because aliases are resolved before the
// key is built.
void SymtabBuilder::CheckFunctionIsNew(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                                       const SourceLocation& location) const {
    if (Symtab->LookupFun(name, argSorts) != nullptr) {
        throw PelorinParserException("Function with name \"" + name + "\" has already been defined/declared.\n" +
                                     location.ToString());
    }
}

void SymtabBuilder::VisitSortDefCmd(const SortDefCmd* node) {
    // Visited before the name is bound, so a definition cannot refer to the sort it is
    // introducing.
    node->Sort->Accept(this);
    CheckNameIsFree(node->Name, node->Location);
    Symtab->BindSort(node->Name, node->Sort.get());
}

void SymtabBuilder::VisitVarDeclCmd(const VarDeclCmd* node) {
    node->VarSort->Accept(this);
    CheckNameIsFree(node->VarName, node->Location);
    Symtab->BindVariable(node->VarName, node->VarSort.get());
}

void SymtabBuilder::VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node) {
    node->VarSort->Accept(this);
    CheckNameIsFree(node->VarName, node->Location);
    // Both names are checked before either is bound, so a clash on the primed name does not leave
    // the plain one behind in the table.
    CheckNameIsFree(node->PrimedName, node->Location);
    Symtab->BindVariable(node->VarName, node->VarSort.get());
    Symtab->BindVariable(node->PrimedName, node->VarSort.get());
}

void SymtabBuilder::VisitNamedSortExpr(const NamedSortExpr* node) {
    const SymbolTableEntry* entry = Symtab->LookupSort(node->Name);
    if (entry == nullptr || entry->GetSort() == nullptr) {
        throw PelorinParserException("Sort name \"" + node->Name +
                                     "\" could not be resolved to anything meaningful.\n" + node->Location.ToString());
    }
    Symtab->ResolveSort(entry->GetSort());
}

void SymtabBuilder::VisitBVSortExpr(const BVSortExpr* node) { LogicSymbolLoader::RegisterSort(Symtab, node); }

void SymtabBuilder::VisitStringSortExpr(const StringSortExpr* node) { LogicSymbolLoader::RegisterSort(Symtab, node); }

void SymtabBuilder::VisitEnumSortExpr(const EnumSortExpr* node) { LogicSymbolLoader::RegisterSort(Symtab, node); }

void SymtabBuilder::VisitArraySortExpr(const ArraySortExpr* node) {
    // The component sorts go first, so an undefined name inside the array sort is reported before
    // the array sort itself is registered.
    node->DomainSort->Accept(this);
    node->RangeSort->Accept(this);
    LogicSymbolLoader::RegisterSort(Symtab, node);
}

void SymtabBuilder::VisitFunDeclCmd(const FunDeclCmd* node) {
    for (const auto& sort : node->ArgSorts) {
        sort->Accept(this);
    }
    node->RetSort->Accept(this);
    const std::vector<const SortExpr*> argSorts = SortsOf(node->ArgSorts);
    CheckFunctionIsNew(node->FunName, argSorts, node->Location);
    Symtab->BindUninterpretedFun(node->FunName, argSorts, node->RetSort.get());
}

void SymtabBuilder::VisitFunDefCmd(const FunDefCmd* node) {
    // Formals live in their own scope, where the body finds them. They are not checked with
    // CheckNameIsFree, so a formal may reuse the name of a global variable. The function's own
    // name is not yet bound while its body is visited.
    PushedScope argScope(Symtab);
    for (const auto& argument : node->Arguments) {
        argument->Accept(this);
        Symtab->BindFormal(argument->Name, argument->Sort.get());
    }
    node->Def->Accept(this);
    const SortExpr* bodySort = Symtab->ResolveSort(SortOfCheckedTerm(Symtab, *node->Def));
    // The result sort is not registered, but an undefined name in it must be reported, not followed.
    if (node->RetSort->Kind == SORTKIND_NAMED) {
        VisitNamedSortExpr(static_cast<const NamedSortExpr*>(node->RetSort.get()));
    }
    if (!bodySort->Equals(*Symtab->ResolveSort(node->RetSort.get()))) {
        throw PelorinParserException("Definition of function symbol \"" + node->FunName +
                                     "\" does not match expected sort\n" + node->Location.ToString());
    }
    // The scope is released before the function is bound, so that the binding lands outside the
    // formals' scope and later commands can find it.
    node->SetScope(argScope.Release());

    const std::vector<const SortExpr*> argSorts = SortsOf(node->Arguments);
    CheckFunctionIsNew(node->FunName, argSorts, node->Location);
    // The name with a leading underscore must be free as well: defining max over two Ints fails if
    // _max over two Ints is already bound.
    CheckFunctionIsNew("_" + node->FunName, argSorts, node->Location);
    Symtab->BindUserFun(SignatureOf(*node));
}

void SymtabBuilder::VisitSynthFunCmd(const SynthFunCmd* node) {
    PushedScope grammarScope(Symtab);
    for (const auto& argument : node->Arguments) {
        argument->Accept(this);
    }
    node->RetSort->Accept(this);
    for (const auto& rule : node->GrammarRules) {
        rule->Accept(this);
    }
    // Released first, so that the function is bound outside the grammar's scope and stays visible
    // to later commands.
    node->SetScope(grammarScope.Release());

    const std::vector<const SortExpr*> argSorts = SortsOf(node->Arguments);
    CheckFunctionIsNew(node->FunName, argSorts, node->Location);
    Symtab->BindSynthFun(node->FunName, argSorts, node->RetSort.get());
}

void SymtabBuilder::VisitConstraintCmd(const ConstraintCmd* node) {
    // Resolved before the comparison, so a term whose sort is an alias of Bool is accepted.
    const SortExpr* sort = Symtab->ResolveSort(node->TheTerm->GetTermSort(Symtab));
    if (sort->Kind != SORTKIND_BOOL) {
        throw PelorinParserException("Constraint terms must be boolean typed.\n" + node->Location.ToString());
    }
}

void SymtabBuilder::VisitLetTerm(const LetTerm* node) {
    PushedScope letScope(Symtab);
    // Bindings are handled in order within one scope, and each is bound before the next is
    // visited. In a let that binds x and then y, the term of y therefore already sees the new x.
    for (const auto& binding : node->Bindings) {
        binding->Accept(this);
    }
    node->BoundInTerm->Accept(this);
    node->SetScope(letScope.Release());
}

void SymtabBuilder::VisitLetBindingTerm(const LetBindingTerm* node) {
    // Must be read before BindLetOfSort, which fills in the sort of a binding written without one;
    // afterwards the two cases look the same.
    const bool sortWritten = node->VarSort != nullptr;
    if (sortWritten) {
        node->VarSort->Accept(this);
    }
    node->BoundToTerm->Accept(this);
    // No pass reads a let variable's term from the scope the node keeps.
    Symtab->BindLetOfSort(*node, SortOfCheckedTerm(Symtab, *node->BoundToTerm));
    if (!sortWritten) {
        // Registered as a written sort would have been, so both spellings check alike.
        node->VarSort->Accept(this);
    }
}

void SymtabBuilder::VisitSynthInvCmd(const SynthInvCmd* node) {
    PushedScope grammarScope(Symtab);
    for (const auto& argument : node->Arguments) {
        argument->Accept(this);
    }
    for (const auto& rule : node->GrammarRules) {
        rule->Accept(this);
    }
    node->SetScope(grammarScope.Release());

    const std::vector<const SortExpr*> argSorts = SortsOf(node->Arguments);
    if (Symtab->LookupFun(node->FunName, argSorts) != nullptr) {
        throw PelorinParserException("Function/invariant with name \"" + node->FunName +
                                     "\" has already been defined/declared.\n" + node->Location.ToString());
    }
    // The lookup above finds only an equal argument list. This one goes by bare name, so a second
    // invariant inv over two Ints is refused even when the first inv takes one.
    const SymbolTableEntry* entry = Symtab->Lookup(node->FunName);
    if (entry != nullptr && entry->GetKind() == STENTRY_SYNTH_INVARIANT) {
        throw PelorinParserException("Invariant with name \"" + node->FunName +
                                     "\" has already been defined/declared.\n" + node->Location.ToString());
    }
    Symtab->BindSynthInv(node->FunName, argSorts);
}

// Looks the condition up by name and exact argument sorts, so a function of that name with other
// arguments counts as missing. The missing case alone appends missingTail, which lets the
// transition condition explain its doubled argument list.
void SymtabBuilder::CheckInvCondition(const char* role, const std::string& condition, const std::string& invariant,
                                      const std::vector<const SortExpr*>& argSorts, const char* missingTail,
                                      const SourceLocation& location) const {
    const std::string subject = role + condition + " for invariant " + invariant;
    const SymbolTableEntry* entry = Symtab->LookupFun(condition, argSorts);
    if (entry == nullptr) {
        throw PelorinParserException(subject + " has not been defined, or has been defined with different arguments than" +
                                     invariant + "." + missingTail + location.ToString());
    }
    const FunDefCmd* definition = entry->GetFunDef();
    // An invariant entry has no definition to look at.
    if (definition == nullptr) {
        // Declared, synthesized and theory functions end here too, since only a user function's
        // entry carries a definition.
        throw PelorinParserException(subject + " must be a defined function. \n" + location.ToString());
    }
    if (definition->RetSort->Kind != SORTKIND_BOOL) {
        throw PelorinParserException(subject + " must be of sort Bool. \n" + location.ToString());
    }
}

void SymtabBuilder::VisitInvConstraintCmd(const InvConstraintCmd* node) {
    const std::string& invariant = node->InvFunName;
    // Comes first because it throws when the name is no invariant, and the checks below need its
    // sorts. For an invariant over one Int, the pre- and post-condition are looked up with (Int)
    // and the transition condition with (Int, Int).
    const InvConditionSorts sorts = Symtab->ConditionSorts(*node);
    CheckInvCondition(kPreCondition, node->PreFunName, invariant, sorts.State, kPlainMissingTail, node->Location);
    CheckInvCondition(kPostCondition, node->PostFunName, invariant, sorts.State, kPlainMissingTail, node->Location);
    CheckInvCondition(kTransCondition, node->TransFunName, invariant, sorts.Transition, kTransMissingTail,
                      node->Location);
}

} // namespace PelorinParser
