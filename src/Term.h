#pragma once

#include "SortExpr.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PelorinParser {

class SymbolTable;
class SymbolTableScope;

/// A constant with the sort the parser attached to it.
class Literal : public ASTBase {
public:
    Literal(const SourceLocation& location, std::string_view literalString, LiteralSortRef literalSort);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<Literal> Clone() const;
    const SortExpr* GetSort(SymbolTable* table) const;

    std::string LiteralString;
    LiteralSortRef LiteralSort;
};

enum TermKind : int32_t {
    TERMKIND_FUN = 0,
    TERMKIND_LITERAL = 1,
    TERMKIND_SYMBOL = 2,
    TERMKIND_LET = 3,
};

class Term : public ASTBase {
public:
    /// The sort of the term in the table's current scopes; borrowed, never a fresh copy.
    virtual const SortExpr* GetTermSort(SymbolTable* table) const = 0;
    virtual std::unique_ptr<Term> Clone() const = 0;

    const TermKind Kind;

protected:
    Term(const SourceLocation& location, TermKind kind) : ASTBase(location), Kind(kind) {}
};

using TermUPtr = std::unique_ptr<Term>;

class FunTerm : public Term {
public:
    FunTerm(const SourceLocation& location, std::string_view funName, std::vector<TermUPtr> args);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    /// The sort of the application when its arguments have these sorts: what GetTermSort gives
    /// once it has computed them, with the same errors.
    const SortExpr* SortOfApplication(SymbolTable* table, const std::vector<const SortExpr*>& argSorts) const;
    std::unique_ptr<Term> Clone() const override;

    std::string FunName;
    std::vector<TermUPtr> Args;
};

class LiteralTerm : public Term {
public:
    LiteralTerm(const SourceLocation& location, std::unique_ptr<Literal> theLiteral);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<Term> Clone() const override;

    std::unique_ptr<Literal> TheLiteral;
};

class SymbolTerm : public Term {
public:
    SymbolTerm(const SourceLocation& location, std::string_view theSymbol);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<Term> Clone() const override;

    std::string TheSymbol;
};

class LetBindingTerm : public ASTBase {
public:
    LetBindingTerm(const SourceLocation& location, std::string_view varName, SortExprUPtr varSort,
                   TermUPtr boundToTerm);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<LetBindingTerm> Clone() const;

    /// Compares the bound term's sort, as computed, with the written one. A binding written
    /// without a sort takes a copy of the term's sort the first time it is typed, so every later
    /// pass sees one; a sort once there is never replaced (results of sort inference borrow it).
    void CheckBoundSort(const SymbolTable* table, const SortExpr* termSort) const;
    void SetVarSort(SortExprUPtr sort) const;

    std::string VarName;
    /// Null until typed when the input gave no sort.
    mutable SortExprUPtr VarSort;
    TermUPtr BoundToTerm;
};

class LetTerm : public Term {
public:
    LetTerm(const SourceLocation& location, std::vector<std::unique_ptr<LetBindingTerm>> bindings,
            TermUPtr boundInTerm, std::unique_ptr<SymbolTableScope> scope);
    ~LetTerm() override;
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<Term> Clone() const override;

    /// The declaration checker stores the scope it built for the let's variables.
    void SetScope(std::unique_ptr<SymbolTableScope> scope) const;

    std::vector<std::unique_ptr<LetBindingTerm>> Bindings;
    TermUPtr BoundInTerm;
    mutable std::unique_ptr<SymbolTableScope> Scope;
};

} // namespace PelorinParser
