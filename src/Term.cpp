#include "Term.h"

#include "CloneUtil.h"
#include "PelorinParserException.h"
#include "SymbolTable.h"

namespace PelorinParser {

Literal::Literal(const SourceLocation& location, std::string_view literalString, LiteralSortRef literalSort)
    : ASTBase(location), LiteralString(literalString), LiteralSort(std::move(literalSort)) {}

std::unique_ptr<Literal> Literal::Clone() const {
    return std::make_unique<Literal>(Location, LiteralString, LiteralSort.Clone());
}

FunTerm::FunTerm(const SourceLocation& location, std::string_view funName, std::vector<TermUPtr> args)
    : Term(location, TERMKIND_FUN), FunName(funName), Args(std::move(args)) {}

std::unique_ptr<Term> FunTerm::Clone() const { return std::make_unique<FunTerm>(Location, FunName, CloneAll(Args)); }

LiteralTerm::LiteralTerm(const SourceLocation& location, std::unique_ptr<Literal> theLiteral)
    : Term(location, TERMKIND_LITERAL), TheLiteral(std::move(theLiteral)) {}

std::unique_ptr<Term> LiteralTerm::Clone() const {
    return std::make_unique<LiteralTerm>(Location, CloneOrNull(TheLiteral));
}

SymbolTerm::SymbolTerm(const SourceLocation& location, std::string_view theSymbol)
    : Term(location, TERMKIND_SYMBOL), TheSymbol(theSymbol) {}

std::unique_ptr<Term> SymbolTerm::Clone() const { return std::make_unique<SymbolTerm>(Location, TheSymbol); }

LetBindingTerm::LetBindingTerm(const SourceLocation& location, std::string_view varName, SortExprUPtr varSort,
                               TermUPtr boundToTerm)
    : ASTBase(location), VarName(varName), VarSort(std::move(varSort)), BoundToTerm(std::move(boundToTerm)) {}

std::unique_ptr<LetBindingTerm> LetBindingTerm::Clone() const {
    SortExprUPtr sort = CloneOrNull(VarSort);
    TermUPtr bound = CloneOrNull(BoundToTerm);
    return std::make_unique<LetBindingTerm>(Location, VarName, std::move(sort), std::move(bound));
}

void LetBindingTerm::CheckBoundSort(const SymbolTable* table, const SortExpr* termSort) const {
    // Resolving first also rejects a term without a sort (the bare name of an invariant).
    const SortExpr* resolved = table->ResolveSort(termSort);
    if (VarSort == nullptr) {
        SetVarSort(termSort->Clone());
        return;
    }
    if (!resolved->Equals(*table->ResolveSort(VarSort.get()))) {
        throw PelorinParserException("Let bound term \"" + VarName + "\" does not match the expected sort.\n" +
                                     Location.ToString());
    }
}

void LetBindingTerm::SetVarSort(SortExprUPtr sort) const { VarSort = std::move(sort); }

LetTerm::LetTerm(const SourceLocation& location, std::vector<std::unique_ptr<LetBindingTerm>> bindings,
                 TermUPtr boundInTerm, std::unique_ptr<SymbolTableScope> scope)
    : Term(location, TERMKIND_LET), Bindings(std::move(bindings)), BoundInTerm(std::move(boundInTerm)),
      Scope(std::move(scope)) {}

LetTerm::~LetTerm() = default;

std::unique_ptr<Term> LetTerm::Clone() const {
    auto bindings = CloneAll(Bindings);
    TermUPtr body = CloneOrNull(BoundInTerm);
    return std::make_unique<LetTerm>(Location, std::move(bindings), std::move(body), CloneOrNull(Scope));
}

void LetTerm::SetScope(std::unique_ptr<SymbolTableScope> scope) const { Scope = std::move(scope); }

} // namespace PelorinParser
