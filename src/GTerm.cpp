/*
 * Builds the nodes of a synthesis grammar and copies them deeply. Constructors take their children
 * over by move, so a node owns its whole subtree. Clone goes down through CloneOrNull and
 * CloneAll, one level of recursion per level of nesting, and rebuilds each node through its
 * constructor with the source location kept. A null child stays null in the copy.
 */
#include "GTerm.h"

#include "CloneUtil.h"
#include "SymbolTable.h"

namespace PelorinParser {

SymbolGTerm::SymbolGTerm(const SourceLocation& location, Name theSymbol)
    : GTerm(location, GTERMKIND_SYMBOL), TheSymbol(theSymbol) {}

std::unique_ptr<GTerm> SymbolGTerm::Clone() const { return std::make_unique<SymbolGTerm>(Location, TheSymbol); }

FunGTerm::FunGTerm(const SourceLocation& location, Name funName, std::vector<GTermUPtr> args)
    : GTerm(location, GTERMKIND_FUN), FunName(funName), Args(std::move(args)) {}

// CloneAll keeps the arguments in order, which matters because the grammar check compares them by
// position.
std::unique_ptr<GTerm> FunGTerm::Clone() const {
    return std::make_unique<FunGTerm>(Location, FunName, CloneAll(Args));
}

LiteralGTerm::LiteralGTerm(const SourceLocation& location, std::unique_ptr<Literal> theLiteral)
    : GTerm(location, GTERMKIND_LITERAL), TheLiteral(std::move(theLiteral)) {}

std::unique_ptr<GTerm> LiteralGTerm::Clone() const {
    return std::make_unique<LiteralGTerm>(Location, CloneOrNull(TheLiteral));
}

ConstantGTerm::ConstantGTerm(const SourceLocation& location, SortExprUPtr sort)
    : GTerm(location, GTERMKIND_CONSTANT), Sort(std::move(sort)) {}

std::unique_ptr<GTerm> ConstantGTerm::Clone() const {
    return std::make_unique<ConstantGTerm>(Location, CloneOrNull(Sort));
}

VariableGTerm::VariableGTerm(const SourceLocation& location, SortExprUPtr sort, VariableKind varKind)
    : GTerm(location, GTERMKIND_VARIABLE), Sort(std::move(sort)), VarKind(varKind) {}

std::unique_ptr<GTerm> VariableGTerm::Clone() const {
    return std::make_unique<VariableGTerm>(Location, CloneOrNull(Sort), VarKind);
}

LetBindingGTerm::LetBindingGTerm(const SourceLocation& location, Name varName, SortExprUPtr varSort,
                                 GTermUPtr boundToTerm)
    : ASTBase(location), VarName(varName), VarSort(std::move(varSort)), BoundToTerm(std::move(boundToTerm)) {}

// Returns its own type, not GTerm: CloneAll needs that to copy a let's bindings into a list of the
// same element type.
std::unique_ptr<LetBindingGTerm> LetBindingGTerm::Clone() const {
    SortExprUPtr sort = CloneOrNull(VarSort);
    GTermUPtr bound = CloneOrNull(BoundToTerm);
    return std::make_unique<LetBindingGTerm>(Location, VarName, std::move(sort), std::move(bound));
}

LetGTerm::LetGTerm(const SourceLocation& location, std::vector<std::unique_ptr<LetBindingGTerm>> bindings,
                   GTermUPtr boundInTerm, std::unique_ptr<SymbolTableScope> scope)
    : GTerm(location, GTERMKIND_LET), Bindings(std::move(bindings)), BoundInTerm(std::move(boundInTerm)),
      Scope(std::move(scope)) {}

// Defined here, where SymbolTable.h has made SymbolTableScope a complete type: a unique_ptr cannot
// destroy a type that is only declared.
LetGTerm::~LetGTerm() = default;

// The scope is copied along with the bindings and the body, as each LetGTerm owns its own; a let
// without one gives a copy without one.
std::unique_ptr<GTerm> LetGTerm::Clone() const {
    auto bindings = CloneAll(Bindings);
    GTermUPtr body = CloneOrNull(BoundInTerm);
    return std::make_unique<LetGTerm>(Location, std::move(bindings), std::move(body), CloneOrNull(Scope));
}

NTDef::NTDef(const SourceLocation& location, std::string_view symbol, SortExprUPtr sort,
             std::vector<GTermUPtr> expansions)
    : ASTBase(location), Symbol(symbol), Sort(std::move(sort)), Expansions(std::move(expansions)) {}

std::unique_ptr<NTDef> NTDef::Clone() const {
    SortExprUPtr sort = CloneOrNull(Sort);
    return std::make_unique<NTDef>(Location, Symbol, std::move(sort), CloneAll(Expansions));
}

} // namespace PelorinParser
