/*
 * Builds, deep-copies and frees the terms of the syntax tree, and enforces that a let variable's
 * sort agrees with the term bound to it. Cloning recurses through child terms, so a copy owns its
 * own children. Argument lists live inside the node or in a separate block depending on their
 * count, and release has to pick the same side as construction. A cloned let keeps what typing has
 * already filled in, namely inferred sorts and the scope.
 */
#include "Term.h"

#include "CloneUtil.h"
#include "PelorinParserException.h"
#include "SymbolTable.h"

#include <stdexcept>

namespace PelorinParser {

std::unique_ptr<Literal> Literal::Clone() const {
    return std::make_unique<Literal>(Location, LiteralString, LiteralSort.Clone());
}

TermList::TermList(std::vector<TermUPtr> terms) {
    // Items stays null for an empty list, which is how the destructor knows there is nothing to
    // free.
    if (terms.empty()) {
        return;
    }
    // Two terms go into Held, while three take a block of three pointers. The room is raw memory
    // either way, hence the placement new below instead of assignment.
    Items = terms.size() <= kHeld ? HeldItems() : Allocate(terms.size());
    Count = terms.size();
    for (std::size_t i = 0; i < Count; ++i) {
        new (&Items[i]) TermUPtr(std::move(terms[i]));
    }
}

void TermList::Free() noexcept {
    for (std::size_t i = 0; i < Count; ++i) {
        Items[i].~TermUPtr();
    }
    if (Items != HeldItems()) {
        ASTBase::operator delete(Items, Count * sizeof(TermUPtr));
    }
}

const TermUPtr& TermList::at(std::size_t index) const {
    if (index >= Count) {
        throw std::out_of_range("TermList::at");
    }
    return Items[index];
}

std::unique_ptr<Term> FunTerm::Clone() const {
    std::vector<TermUPtr> copies;
    copies.reserve(Args.size());
    for (const TermUPtr& arg : Args) {
        copies.emplace_back(CloneOrNull(arg));
    }
    return std::make_unique<FunTerm>(Location, FunName, std::move(copies));
}

// The text is passed on as a view into theLiteral, which stays alive until the delegated
// constructor has copied it. The pointer must not be null.
LiteralTerm::LiteralTerm(const SourceLocation& location, std::unique_ptr<Literal> theLiteral)
    : LiteralTerm(location, theLiteral->Location, theLiteral->LiteralString, std::move(theLiteral->LiteralSort)) {}

std::unique_ptr<Term> LiteralTerm::Clone() const {
    return std::make_unique<LiteralTerm>(Location, TheLiteral->Location, TheLiteral->LiteralString,
                                         TheLiteral->LiteralSort.Clone());
}

std::unique_ptr<Term> SymbolTerm::Clone() const { return std::make_unique<SymbolTerm>(Location, TheSymbol); }

LetBindingTerm::LetBindingTerm(const SourceLocation& location, Name varName, SortExprUPtr varSort,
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
        // The sort is stored as the term gave it, not in its resolved form.
        SetVarSort(termSort->Clone());
        return;
    }
    if (!resolved->Equals(*table->ResolveSort(VarSort.get()))) {
        throw PelorinParserException("Let bound term \"" + VarName + "\" does not match the expected sort.\n" +
                                     Location.ToString());
    }
}

// Replaces and frees any sort already there; the null test in CheckBoundSort is what keeps
// borrowed pointers valid.
void LetBindingTerm::SetVarSort(SortExprUPtr sort) const { VarSort = std::move(sort); }

LetTerm::LetTerm(const SourceLocation& location, std::vector<std::unique_ptr<LetBindingTerm>> bindings,
                 TermUPtr boundInTerm, std::unique_ptr<SymbolTableScope> scope)
    : Term(location, TERMKIND_LET), Bindings(std::move(bindings)), BoundInTerm(std::move(boundInTerm)),
      Scope(std::move(scope)) {}

// Defined here because Term.h only forward-declares SymbolTableScope, and deleting Scope needs the
// complete type.
LetTerm::~LetTerm() = default;

std::unique_ptr<Term> LetTerm::Clone() const {
    auto bindings = CloneAll(Bindings);
    TermUPtr body = CloneOrNull(BoundInTerm);
    return std::make_unique<LetTerm>(Location, std::move(bindings), std::move(body), CloneOrNull(Scope));
}

void LetTerm::SetScope(std::unique_ptr<SymbolTableScope> scope) const { Scope = std::move(scope); }

} // namespace PelorinParser
