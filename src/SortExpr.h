#pragma once

#include "ASTBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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
    constexpr SortExpr(const SourceLocation& location, SortKind kind) : ASTBase(location), Kind(kind) {}
};

class IntSortExpr : public SortExpr {
public:
    IntSortExpr();
    explicit constexpr IntSortExpr(const SourceLocation& location) : SortExpr(location, SORTKIND_INT) {}
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;
};

class RealSortExpr : public SortExpr {
public:
    RealSortExpr();
    explicit constexpr RealSortExpr(const SourceLocation& location) : SortExpr(location, SORTKIND_REAL) {}
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;
};

class BoolSortExpr : public SortExpr {
public:
    BoolSortExpr();
    explicit constexpr BoolSortExpr(const SourceLocation& location) : SortExpr(location, SORTKIND_BOOL) {}
    void Accept(ASTVisitorBase* visitor) const override;
    bool Equals(const SortExpr& other) const override;
    std::string ToMangleString() const override;
    uint32_t Hash() const override;
    std::unique_ptr<SortExpr> Clone() const override;
};

class StringSortExpr : public SortExpr {
public:
    StringSortExpr();
    explicit constexpr StringSortExpr(const SourceLocation& location) : SortExpr(location, SORTKIND_STRING) {}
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

/// The sort of a literal: Int, Real, Bool, String and the narrower bit-vectors are one object
/// each for the whole process, never freed, so that the thousands of literals of a large file
/// allocate none; any other sort (an enumeration's name, a wide bit-vector) is the holder's own.
/// Reads like the owning pointer it stands for.
class LiteralSortRef {
public:
    LiteralSortRef() = default;
    LiteralSortRef(std::nullptr_t) {}
    template <class T>
    LiteralSortRef(std::unique_ptr<T> owned) : Sort(owned.release()), Owned(Sort != nullptr) {}
    LiteralSortRef(LiteralSortRef&& other) noexcept : Sort(other.Sort), Owned(other.Owned) {
        other.Sort = nullptr;
        other.Owned = false;
    }
    LiteralSortRef& operator=(LiteralSortRef&& other) noexcept {
        LiteralSortRef gone(std::move(*this));
        Sort = std::exchange(other.Sort, nullptr);
        Owned = std::exchange(other.Owned, false);
        return *this;
    }
    ~LiteralSortRef() {
        if (Owned) {
            delete Sort;
        }
    }
    LiteralSortRef(const LiteralSortRef&) = delete;
    LiteralSortRef& operator=(const LiteralSortRef&) = delete;

    /// The shared sort of a literal of that kind: SORTKIND_INT, REAL, BOOL or STRING.
    static LiteralSortRef Shared(SortKind kind);
    /// The bit-vector sort of that width: shared up to kSharedBVWidth, else owned.
    static LiteralSortRef BitVector(uint32_t width);
    static constexpr uint32_t kSharedBVWidth = 64;

    /// A shared sort stays shared; an owned one is copied.
    LiteralSortRef Clone() const;
    bool IsShared() const { return Sort != nullptr && !Owned; }

    const SortExpr* get() const { return Sort; }
    const SortExpr* operator->() const { return Sort; }
    const SortExpr& operator*() const { return *Sort; }
    explicit operator bool() const { return Sort != nullptr; }
    bool operator==(std::nullptr_t) const { return Sort == nullptr; }
    bool operator!=(std::nullptr_t) const { return Sort != nullptr; }

private:
    explicit LiteralSortRef(const SortExpr* shared) : Sort(shared) {}

    const SortExpr* Sort = nullptr;
    bool Owned = false;
};

namespace SharedSorts {

struct Atomic {
    constexpr Atomic() : Int(kAt), Real(kAt), Bool(kAt), String(kAt) {}
    static constexpr SourceLocation kAt{-1, -1}; // SourceLocation::None

    IntSortExpr Int;
    RealSortExpr Real;
    BoolSortExpr Bool;
    StringSortExpr String;
};

/// Never destroyed, built before any code runs.
union ImmortalAtomic {
    constexpr ImmortalAtomic() : Sorts() {}
    ~ImmortalAtomic() {}
    Atomic Sorts;
};

extern const ImmortalAtomic Atomics;
/// Made on first need, by width; never freed.
extern const BVSortExpr* BitVectors[LiteralSortRef::kSharedBVWidth + 1];
const BVSortExpr* MakeBitVector(uint32_t width);

} // namespace SharedSorts

inline LiteralSortRef LiteralSortRef::Shared(SortKind kind) {
    switch (kind) {
    case SORTKIND_INT:
        return LiteralSortRef(&SharedSorts::Atomics.Sorts.Int);
    case SORTKIND_REAL:
        return LiteralSortRef(&SharedSorts::Atomics.Sorts.Real);
    case SORTKIND_BOOL:
        return LiteralSortRef(&SharedSorts::Atomics.Sorts.Bool);
    default:
        return LiteralSortRef(&SharedSorts::Atomics.Sorts.String);
    }
}

inline LiteralSortRef LiteralSortRef::BitVector(uint32_t width) {
    if (width == 0 || width > kSharedBVWidth) {
        return LiteralSortRef(std::make_unique<BVSortExpr>(SourceLocation::None, width));
    }
    const BVSortExpr* shared = SharedSorts::BitVectors[width];
    return LiteralSortRef(shared != nullptr ? shared : SharedSorts::MakeBitVector(width));
}

/// The sorts of the list, borrowed, in order.
std::vector<const SortExpr*> SortsOf(const std::vector<SortExprUPtr>& sorts);

struct SortExprPtrHash {
    size_t operator()(const SortExpr* sort) const { return sort->Hash(); }
};

struct SortExprPtrEquals {
    bool operator()(const SortExpr* a, const SortExpr* b) const { return a->Equals(*b); }
};

} // namespace PelorinParser
