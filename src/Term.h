#pragma once

#include "Name.h"
#include "SortExpr.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PelorinParser {

class SymbolTable;
class SymbolTableScope;

/// A constant with the sort the parser attached to it.
class Literal : public ASTBase {
public:
    Literal(const SourceLocation& location, std::string_view literalString, LiteralSortRef literalSort)
        : ASTBase(location), LiteralString(literalString), LiteralSort(std::move(literalSort)) {}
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

/// The arguments of an application, owned. Up to two, the most common counts, live in the list
/// itself, inside the application's node; more take one block sized once and cut from the node
/// pools (a vector would take a block of the general heap and a word more in every node). Items
/// points at them either way, so that reading them costs nothing more. Reads like a constant vector
/// of owning pointers.
class TermList {
public:
    TermList() noexcept = default;
    /// For code that builds a tree a term at a time.
    TermList(std::vector<TermUPtr> terms);
    /// Takes over the terms from first to last, which the caller no longer owns once this returns.
    TermList(Term* const* first, Term* const* last) {
        const auto count = static_cast<std::size_t>(last - first);
        if (count == 0) {
            return;
        }
        Count = count;
        if (count <= kHeld) {
            Items = HeldItems();
            new (&Items[0]) TermUPtr(first[0]);
            if (count == kHeld) {
                new (&Items[1]) TermUPtr(first[1]);
            }
            return;
        }
        Items = Allocate(count);
        for (std::size_t i = 0; i < count; ++i) {
            new (&Items[i]) TermUPtr(first[i]);
        }
    }
    TermList(TermList&& other) noexcept { TakeFrom(other); }
    TermList& operator=(TermList&& other) noexcept {
        if (this != &other) {
            TermList gone(std::move(*this));
            TakeFrom(other);
        }
        return *this;
    }
    TermList(const TermList&) = delete;
    TermList& operator=(const TermList&) = delete;
    ~TermList() {
        if (Items != nullptr) {
            Free();
        }
    }

    const TermUPtr* begin() const { return Items; }
    const TermUPtr* end() const { return Items + Count; }
    std::size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    const TermUPtr& operator[](std::size_t index) const { return Items[index]; }
    const TermUPtr& at(std::size_t index) const;

private:
    static constexpr std::size_t kHeld = 2; // as the constructor's copy assumes

    TermUPtr* HeldItems() noexcept { return reinterpret_cast<TermUPtr*>(Held); }
    /// Moves the other list's terms here; it is left empty. Held terms move to this list's room.
    void TakeFrom(TermList& other) noexcept {
        Count = std::exchange(other.Count, 0);
        TermUPtr* const items = std::exchange(other.Items, nullptr);
        if (items != other.HeldItems()) {
            Items = items;
            return;
        }
        Items = HeldItems();
        for (std::size_t i = 0; i < Count; ++i) {
            new (&Items[i]) TermUPtr(std::move(items[i]));
        }
    }
    /// Deletes the terms and gives back their block, if they have one.
    void Free() noexcept;
    /// Room for count pointers, none yet set.
    static TermUPtr* Allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(TermUPtr)) {
            throw std::bad_alloc();
        }
        return static_cast<TermUPtr*>(ASTBase::operator new(count * sizeof(TermUPtr)));
    }

    TermUPtr* Items = nullptr;
    std::size_t Count = 0;
    alignas(TermUPtr) unsigned char Held[kHeld * sizeof(TermUPtr)];
};

class FunTerm : public Term {
public:
    // Inline, as the parser makes one for every application.
    FunTerm(const SourceLocation& location, Name funName, TermList&& args)
        : Term(location, TERMKIND_FUN), FunName(funName), Args(std::move(args)) {}
    /// Takes over the arguments from first to last, as TermList does.
    FunTerm(const SourceLocation& location, Name funName, Term* const* first, Term* const* last)
        : Term(location, TERMKIND_FUN), FunName(funName), Args(first, last) {}
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    /// The sort of the application when its arguments have these sorts: what GetTermSort gives
    /// once it has computed them, with the same errors.
    const SortExpr* SortOfApplication(SymbolTable* table, const std::vector<const SortExpr*>& argSorts) const;
    std::unique_ptr<Term> Clone() const override;

    Name FunName;
    TermList Args;
};

/// A literal kept inside the node of its term, which so takes one allocation instead of two;
/// reads like the owning pointer to it.
class HeldLiteral {
public:
    HeldLiteral(const SourceLocation& location, std::string_view text, LiteralSortRef sort)
        : Value(location, text, std::move(sort)) {}

    const Literal* get() const { return &Value; }
    const Literal* operator->() const { return &Value; }
    const Literal& operator*() const { return Value; }

private:
    Literal Value;
};

class LiteralTerm : public Term {
public:
    /// Takes the literal's text, sort and place; the literal itself is freed.
    LiteralTerm(const SourceLocation& location, std::unique_ptr<Literal> theLiteral);
    LiteralTerm(const SourceLocation& location, const SourceLocation& literalLocation, std::string_view text,
                LiteralSortRef sort)
        : Term(location, TERMKIND_LITERAL), TheLiteral(literalLocation, text, std::move(sort)) {}
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<Term> Clone() const override;

    HeldLiteral TheLiteral;
};

class SymbolTerm : public Term {
public:
    SymbolTerm(const SourceLocation& location, Name theSymbol)
        : Term(location, TERMKIND_SYMBOL), TheSymbol(theSymbol) {}
    void Accept(ASTVisitorBase* visitor) const override;
    const SortExpr* GetTermSort(SymbolTable* table) const override;
    std::unique_ptr<Term> Clone() const override;

    Name TheSymbol;
};

class LetBindingTerm : public ASTBase {
public:
    LetBindingTerm(const SourceLocation& location, Name varName, SortExprUPtr varSort,
                   TermUPtr boundToTerm);
    void Accept(ASTVisitorBase* visitor) const override;
    std::unique_ptr<LetBindingTerm> Clone() const;

    /// Compares the bound term's sort, as computed, with the written one. A binding written
    /// without a sort takes a copy of the term's sort the first time it is typed, so every later
    /// pass sees one; a sort once there is never replaced (results of sort inference borrow it).
    void CheckBoundSort(const SymbolTable* table, const SortExpr* termSort) const;
    void SetVarSort(SortExprUPtr sort) const;

    Name VarName;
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
