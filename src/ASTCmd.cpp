/*
 * Builds, copies and destroys the command nodes of the tree. Each constructor takes over the
 * owning pointers it is given and stamps the node with its kind. Each Clone copies the owned
 * children first and passes them to that same constructor, so the copy owns a separate subtree and
 * the two can be destroyed in either order. Scopes arrive later through SetScope, but a Clone made
 * after that copies them too. Cloning the root copies the whole command list this way.
 */
#include "ASTCmd.h"

#include "CloneUtil.h"
#include "SymbolTable.h"

namespace PelorinParser {

// Entry i belongs to argument i, and an argument without a sort gives a null entry, so the count
// always equals the arity. The pointers dangle once the list is destroyed or a Sort in it is
// replaced.
std::vector<const SortExpr*> SortsOf(const ArgList& arguments) {
    std::vector<const SortExpr*> sorts;
    sorts.reserve(arguments.size());
    for (const auto& argument : arguments) {
        sorts.push_back(argument->Sort.get());
    }
    return sorts;
}

// The name is copied into a string, so the text behind the view need not outlive the call.
ArgSortPair::ArgSortPair(const SourceLocation& location, std::string_view name, SortExprUPtr sort)
    : ASTBase(location), Name(name), Sort(std::move(sort)) {}

std::unique_ptr<ArgSortPair> ArgSortPair::Clone() const {
    return std::make_unique<ArgSortPair>(Location, Name, CloneOrNull(Sort));
}

FunDefCmd::FunDefCmd(const SourceLocation& location, std::string_view funName, ArgList arguments,
                     SortExprUPtr retSort, TermUPtr def, ScopeUPtr scope)
    : ASTCmd(location, CMDKIND_FUNDEF), FunName(funName), Arguments(std::move(arguments)),
      RetSort(std::move(retSort)), Def(std::move(def)), Scope(std::move(scope)) {}

// Defined here, where SymbolTable.h is included: deleting through a unique_ptr to SymbolTableScope
// needs the complete type.
FunDefCmd::~FunDefCmd() = default;

// A unique_ptr to FunDefCmd is not a covariant return type, so the override converts the result of
// CloneFunDef; callers that need the exact type call that one directly.
std::unique_ptr<ASTCmd> FunDefCmd::Clone() const { return CloneFunDef(); }

std::unique_ptr<FunDefCmd> FunDefCmd::CloneFunDef() const {
    // Copying into locals fixes the order of the copies; written as arguments of one call they
    // would run in an unspecified order.
    ArgList arguments = CloneAll(Arguments);
    SortExprUPtr retSort = CloneOrNull(RetSort);
    TermUPtr def = CloneOrNull(Def);
    ScopeUPtr scope = CloneOrNull(Scope);
    return std::make_unique<FunDefCmd>(Location, FunName, std::move(arguments), std::move(retSort), std::move(def),
                                       std::move(scope));
}

// Any scope held before is destroyed here, so pointers into it must not be kept across the call.
void FunDefCmd::SetScope(ScopeUPtr scope) const { Scope = std::move(scope); }

SynthFunCmd::SynthFunCmd(const SourceLocation& location, std::string_view funName, ArgList arguments,
                         SortExprUPtr retSort, Grammar grammarRules, ScopeUPtr scope)
    : ASTCmd(location, CMDKIND_SYNTHFUN), FunName(funName), Arguments(std::move(arguments)),
      RetSort(std::move(retSort)), GrammarRules(std::move(grammarRules)), Scope(std::move(scope)) {}

SynthFunCmd::~SynthFunCmd() = default;

// The result is typed as the base class; a caller that needs the grammar or the arguments must
// cast it back.
std::unique_ptr<ASTCmd> SynthFunCmd::Clone() const {
    ArgList arguments = CloneAll(Arguments);
    SortExprUPtr retSort = CloneOrNull(RetSort);
    Grammar grammar = CloneAll(GrammarRules);
    ScopeUPtr scope = CloneOrNull(Scope);
    return std::make_unique<SynthFunCmd>(Location, FunName, std::move(arguments), std::move(retSort),
                                         std::move(grammar), std::move(scope));
}

void SynthFunCmd::SetScope(ScopeUPtr scope) const { Scope = std::move(scope); }

SynthInvCmd::SynthInvCmd(const SourceLocation& location, std::string_view funName, ArgList arguments,
                         Grammar grammarRules, ScopeUPtr scope)
    : ASTCmd(location, CMDKIND_SYNTHINV), FunName(funName), Arguments(std::move(arguments)),
      GrammarRules(std::move(grammarRules)), Scope(std::move(scope)) {}

SynthInvCmd::~SynthInvCmd() = default;

// There is no result sort to copy, as the node has none.
std::unique_ptr<ASTCmd> SynthInvCmd::Clone() const {
    ArgList arguments = CloneAll(Arguments);
    Grammar grammar = CloneAll(GrammarRules);
    ScopeUPtr scope = CloneOrNull(Scope);
    return std::make_unique<SynthInvCmd>(Location, FunName, std::move(arguments), std::move(grammar),
                                         std::move(scope));
}

void SynthInvCmd::SetScope(ScopeUPtr scope) const { Scope = std::move(scope); }

FunDeclCmd::FunDeclCmd(const SourceLocation& location, std::string_view funName,
                       std::vector<SortExprUPtr> argSorts, SortExprUPtr retSort)
    : ASTCmd(location, CMDKIND_FUNDECL), FunName(funName), ArgSorts(std::move(argSorts)),
      RetSort(std::move(retSort)) {}

std::unique_ptr<ASTCmd> FunDeclCmd::Clone() const {
    std::vector<SortExprUPtr> argSorts = CloneAll(ArgSorts);
    SortExprUPtr retSort = CloneOrNull(RetSort);
    return std::make_unique<FunDeclCmd>(Location, FunName, std::move(argSorts), std::move(retSort));
}

SortDefCmd::SortDefCmd(const SourceLocation& location, std::string_view name, SortExprUPtr sort)
    : ASTCmd(location, CMDKIND_SORTDEF), Name(name), Sort(std::move(sort)) {}

std::unique_ptr<ASTCmd> SortDefCmd::Clone() const {
    return std::make_unique<SortDefCmd>(Location, Name, CloneOrNull(Sort));
}

// The options are plain strings copied by value, so Clone can pass its own list without copying
// nodes.
SetOptsCmd::SetOptsCmd(const SourceLocation& location, const std::vector<std::pair<std::string, std::string>>& opts)
    : ASTCmd(location, CMDKIND_SETOPTS), Opts(opts) {}

std::unique_ptr<ASTCmd> SetOptsCmd::Clone() const { return std::make_unique<SetOptsCmd>(Location, Opts); }

VarDeclCmd::VarDeclCmd(const SourceLocation& location, std::string_view varName, SortExprUPtr varSort)
    : ASTCmd(location, CMDKIND_VARDECL), VarName(varName), VarSort(std::move(varSort)) {}

std::unique_ptr<ASTCmd> VarDeclCmd::Clone() const {
    return std::make_unique<VarDeclCmd>(Location, VarName, CloneOrNull(VarSort));
}

// PrimedName is built from the member VarName, not from the parameter, so VarName must stay
// declared before PrimedName: members are initialised in declaration order. For "x" the result is
// "x!".
PrimedVarDeclCmd::PrimedVarDeclCmd(const SourceLocation& location, std::string_view varName, SortExprUPtr varSort)
    : ASTCmd(location, CMDKIND_PRIMEDVARDECL), VarName(varName), PrimedName(VarName + "!"),
      VarSort(std::move(varSort)) {}

// The plain name is passed on, as the constructor appends the mark again; passing PrimedName would
// turn "x!" into "x!!".
std::unique_ptr<ASTCmd> PrimedVarDeclCmd::Clone() const {
    return std::make_unique<PrimedVarDeclCmd>(Location, VarName, CloneOrNull(VarSort));
}

ConstraintCmd::ConstraintCmd(const SourceLocation& location, TermUPtr theTerm)
    : ASTCmd(location, CMDKIND_CONSTRAINT), TheTerm(std::move(theTerm)) {}

std::unique_ptr<ASTCmd> ConstraintCmd::Clone() const {
    return std::make_unique<ConstraintCmd>(Location, CloneOrNull(TheTerm));
}

// Four views of the same type stand in a row, so the compiler accepts them in any order. Callers
// must keep to invariant, precondition, transition, postcondition.
InvConstraintCmd::InvConstraintCmd(const SourceLocation& location, std::string_view invFunName,
                                   std::string_view preFunName, std::string_view transFunName,
                                   std::string_view postFunName)
    : ASTCmd(location, CMDKIND_INVCONSTRAINT), InvFunName(invFunName), PreFunName(preFunName),
      TransFunName(transFunName), PostFunName(postFunName) {}

std::unique_ptr<ASTCmd> InvConstraintCmd::Clone() const {
    return std::make_unique<InvConstraintCmd>(Location, InvFunName, PreFunName, TransFunName, PostFunName);
}

SetLogicCmd::SetLogicCmd(const SourceLocation& location, std::string_view logicName)
    : ASTCmd(location, CMDKIND_SETLOGIC), LogicName(logicName) {}

std::unique_ptr<ASTCmd> SetLogicCmd::Clone() const { return std::make_unique<SetLogicCmd>(Location, LogicName); }

CheckSynthCmd::CheckSynthCmd(const SourceLocation& location) : ASTCmd(location, CMDKIND_CHECKSYNTH) {}

std::unique_ptr<ASTCmd> CheckSynthCmd::Clone() const { return std::make_unique<CheckSynthCmd>(Location); }

// The commands are moved in, which keeps their addresses: raw pointers taken to them earlier stay
// valid.
Program::Program(std::vector<std::unique_ptr<ASTCmd>> cmds)
    : ASTBase(SourceLocation::None), Cmds(std::move(cmds)) {}

// The location is not passed on, since the constructor sets it to None again.
std::unique_ptr<Program> Program::Clone() const { return std::make_unique<Program>(CloneAll(Cmds)); }

} // namespace PelorinParser
