#pragma once

#include "SortExpr.h"
#include "TheoryFunctions.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace PelorinParser {

class SymbolTable;
class SymbolTableScope;

/// The sorts whose theory functions have been bound, compared structurally. Owns its sorts.
class SortRegistry {
public:
    using SortSet = std::unordered_set<const SortExpr*, SortExprPtrHash, SortExprPtrEquals>;

    SortRegistry() = default;
    ~SortRegistry();
    SortRegistry(const SortRegistry&) = delete;
    SortRegistry& operator=(const SortRegistry&) = delete;

    /// Adds the sort unless an equal one is present (then the argument is dropped).
    bool Insert(std::unique_ptr<const SortExpr> sort);
    /// Adds the bit-vector sort of a width from 1 to TheoryView::kSharedWidths, as Insert would.
    bool InsertWidth(uint32_t width);
    /// InsertWidth for every width from 1 to TheoryView::kSharedWidths; returns those it added.
    std::bitset<TheoryView::kSharedWidths> InsertAllWidths();
    bool Contains(const SortExpr& sort) const;
    size_t Size() const { return Sorts.size() + Widths.count(); }
    bool Empty() const { return Sorts.empty() && Widths.none(); }
    /// Deletes every sort.
    void Clear();

private:
    /// Is sort a bit-vector sort that Widths keeps?
    static bool IsSharedWidth(const SortExpr& sort);

    SortSet Sorts;
    /// The bit-vector sorts of widths 1 to 64, as bits: every load registers all of them.
    std::bitset<TheoryView::kSharedWidths> Widths;
};

/// Binds the built-in theories into a symbol table and keeps the process-wide registry of the
/// sorts whose functions are bound, so that each sort gets them once.
class LogicSymbolLoader {
public:
    LogicSymbolLoader() = delete;

    /// Every theory, whatever the logic, into a table with nothing bound in its global scope:
    /// core, bit-vectors of the widths 1 to 64 not registered yet, integers, reals, strings. The
    /// global scope holds them (see TheoryFunctions) instead of binding them one by one.
    static void LoadTheories(SymbolTable* table);
    /// The bit-vector functions of one width; sets BVLoaded.
    static void LoadBV(SymbolTable* table, uint32_t width);
    /// The bit-vector functions of one width, bound into the scope; registers nothing.
    static void BindBitVectorFunctions(SymbolTableScope& scope, uint32_t width);
    /// A sort met in a program: binds its functions the first time an equal sort is met.
    static void RegisterSort(SymbolTable* table, const SortExpr* sort);
    /// Empties the registry and clears BVLoaded.
    static void ResetRegistry();

    static SortRegistry RegisteredTypes;
    static bool BVLoaded;
};

/// Empties the sort registry when it goes out of scope, however the run ends, so that a later
/// facade in the same process binds the functions of every sort again.
class RegistryReset {
public:
    RegistryReset() = default;
    ~RegistryReset() { LogicSymbolLoader::ResetRegistry(); }
    RegistryReset(const RegistryReset&) = delete;
    RegistryReset& operator=(const RegistryReset&) = delete;
};

} // namespace PelorinParser
