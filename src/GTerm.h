/*
 * Holds a synthesis grammar as a tree whose nodes own their children. An NTDef lists the
 * alternatives of one non-terminal, each a GTerm; a SymbolGTerm inside one refers to a
 * non-terminal by name, not by pointer, so a recursive grammar makes no cycle of owners. The
 * grammar check reads Kind, casts to the class that goes with it and compares the node with a term
 * of the answer.
 */
#pragma once

#include "Term.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PelorinParser {

// Each value goes with one concrete class. FailsAtOnce in the grammar check rejects a kind it does
// not list for a term before visiting it, so a new kind must be added there too.
enum GTermKind : int32_t {
    GTERMKIND_SYMBOL = 0,
    GTERMKIND_FUN = 1,
    GTERMKIND_LITERAL = 2,
    GTERMKIND_CONSTANT = 3,
    GTERMKIND_VARIABLE = 4,
    GTERMKIND_LET = 5,
};

enum VariableKind : int32_t {
    VARKIND_LOCAL = 0,
    VARKIND_INPUT = 1,
    VARKIND_ANY = 2,
};

/// A grammar term: one alternative (or part of one) of a synthesis grammar.
class GTerm : public ASTBase {
public:
    virtual const SortExpr* GetTermSort(SymbolTable* table) const = 0;
    virtual std::unique_ptr<GTerm> Clone() const = 0;

    // Must name the object's real class, as GrammarVisitor casts on it with static_cast.
    const GTermKind Kind;

protected:
    GTerm(const SourceLocation& location, GTermKind kind) : ASTBase(location), Kind(kind) {}
};

using GTermUPtr = std::unique_ptr<GTerm>;

class SymbolGTerm : public GTerm {
public:
    SymbolGTerm(const SourceLocation& location, Name theSymbol);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<GTerm> Clone() const override;

    // Looked up first as a non-terminal, then in VarMap, which gives the answer's name for a
    // variable: if synth-fun calls its argument x and the answer calls it a, x matches the symbol
    // a.
    Name TheSymbol;
};

class FunGTerm : public GTerm {
public:
    FunGTerm(const SourceLocation& location, Name funName, std::vector<GTermUPtr> args);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<GTerm> Clone() const override;

    Name FunName;
    std::vector<GTermUPtr> Args;
};

class LiteralGTerm : public GTerm {
public:
    LiteralGTerm(const SourceLocation& location, std::unique_ptr<Literal> theLiteral);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<GTerm> Clone() const override;

    // Matches the same text or, for bit-vectors, the same hexadecimal digits: #b1010 here accepts
    // #xA.
    std::unique_ptr<Literal> TheLiteral;
};

/// (Constant S): any constant of sort S.
class ConstantGTerm : public GTerm {
public:
    ConstantGTerm(const SourceLocation& location, SortExprUPtr sort);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<GTerm> Clone() const override;

    SortExprUPtr Sort;
};

/// (Variable S), (InputVariable S), (LocalVariable S).
class VariableGTerm : public GTerm {
public:
    VariableGTerm(const SourceLocation& location, SortExprUPtr sort, VariableKind varKind);
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<GTerm> Clone() const override;

    SortExprUPtr Sort;
    VariableKind VarKind;
};

class LetBindingGTerm : public ASTBase {
public:
    LetBindingGTerm(const SourceLocation& location, Name varName, SortExprUPtr varSort,
                    GTermUPtr boundToTerm);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<LetBindingGTerm> Clone() const;

    Name VarName;
    SortExprUPtr VarSort;
    GTermUPtr BoundToTerm;
};

class LetGTerm : public GTerm {
public:
    LetGTerm(const SourceLocation& location, std::vector<std::unique_ptr<LetBindingGTerm>> bindings,
             GTermUPtr boundInTerm, std::unique_ptr<SymbolTableScope> scope);
    ~LetGTerm() override;
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<GTerm> Clone() const override;

    // The order need not be the answer's: the check tries pairings with the answer's bindings,
    // which must be equal in number, so three bindings take up to 6 attempts.
    std::vector<std::unique_ptr<LetBindingGTerm>> Bindings;
    GTermUPtr BoundInTerm;
    std::unique_ptr<SymbolTableScope> Scope;
};

/// One non-terminal of a grammar with its alternatives in written order.
class NTDef : public ASTBase {
public:
    NTDef(const SourceLocation& location, std::string_view symbol, SortExprUPtr sort,
          std::vector<GTermUPtr> expansions);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<NTDef> Clone() const;

    std::string Symbol;
    SortExprUPtr Sort;
    // Tried first to last; the first that matches ends the search.
    std::vector<GTermUPtr> Expansions;
};

} // namespace PelorinParser
