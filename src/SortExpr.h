#pragma once

#include "ASTBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace PelorinParser {

enum SortKind : int32_t {
    SORTKIND_INT = 0,
    SORTKIND_BV = 1,
    SORTKIND_ARRAY = 2,
    SORTKIND_REAL = 3,
    SORTKIND_BOOL = 4,
    SORTKIND_FUN = 5,
    SORTKIND_ENUM = 6,
    SORTKIND_NAMED = 7,
    SORTKIND_STRING = 8,
};

class SortExpr;
using SortExprUPtr = std::unique_ptr<const SortExpr>;

/// One mixing step of the sort hashes (64-bit, wrap-around).
uint64_t HashCombine(uint64_t seed, uint64_t value);
/// Combine over the bytes of s, each sign-extended; "" hashes to 0.
uint64_t StringHash(const std::string& s);

class SortExpr : public ASTBase {
public:
    virtual bool Equals(const SortExpr& other) const = 0;
    virtual std::string ToMangleString() const = 0;
    virtual uint32_t Hash() const = 0;
    virtual std::unique_ptr<SortExpr> Clone() const = 0;

    const SortKind Kind;

protected:
    SortExpr(const SourceLocation& location, SortKind kind) : ASTBase(location), Kind(kind) {}
};

class IntSortExpr : public SortExpr {
public:
    IntSortExpr();
    explicit IntSortExpr(const SourceLocation& location);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;
};

class RealSortExpr : public SortExpr {
public:
    RealSortExpr();
    explicit RealSortExpr(const SourceLocation& location);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;
};

class BoolSortExpr : public SortExpr {
public:
    BoolSortExpr();
    explicit BoolSortExpr(const SourceLocation& location);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;
};

class StringSortExpr : public SortExpr {
public:
    StringSortExpr();
    explicit StringSortExpr(const SourceLocation& location);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;
};

class BVSortExpr : public SortExpr {
public:
    BVSortExpr(const SourceLocation& location, uint32_t size);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;

    uint32_t Size;
};

class ArraySortExpr : public SortExpr {
public:
    ArraySortExpr(const SourceLocation& location, SortExprUPtr domainSort, SortExprUPtr rangeSort);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;

    SortExprUPtr DomainSort; ///< index sort
    SortExprUPtr RangeSort;  ///< element sort
};

class FunSortExpr : public SortExpr {
public:
    FunSortExpr(const SourceLocation& location, std::vector<SortExprUPtr> argSorts, SortExprUPtr retSort);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;

    std::vector<SortExprUPtr> ArgSorts;
    SortExprUPtr RetSort;
};

class EnumSortExpr : public SortExpr {
public:
    EnumSortExpr(const SourceLocation& location, const std::vector<std::string>& constructors);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;

    /// Empty unless the enumeration is the sort of a define-sort, which names it.
    std::string EnumSortName;
    std::vector<std::string> EnumConstructors;  ///< declaration order, duplicates kept
    std::set<std::string> EnumConstructorSet;   ///< the distinct names
};

/// A sort written as a name; resolved through sort definitions by SymbolTable::ResolveSort.
class NamedSortExpr : public SortExpr {
public:
    NamedSortExpr(const SourceLocation& location, std::string_view name);
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override; ///< always throws: names are resolved first
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;

    std::string Name;
};

/// The sorts of the list, borrowed, in order.
std::vector<const SortExpr*> SortsOf(const std::vector<SortExprUPtr>& sorts);

struct SortExprPtrHash {
    size_t operator()(const SortExpr* sort) const { return sort->Hash(); }
};

struct SortExprPtrEquals {
    bool operator()(const SortExpr* a, const SortExpr* b) const { return a->Equals(*b); }
};

} // namespace PelorinParser
