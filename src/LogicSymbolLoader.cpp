/*
 * Binds theory functions for sorts into a symbol table and remembers, for the whole process, which
 * sorts have them. LoadTheories comes first and registers the basic sorts and the shared
 * bit-vector widths in bulk; RegisterSort then handles sorts met later, binding functions only
 * when the registry has no equal sort. The registry is not tied to a table, so a second table gets
 * functions for registered sorts only after ResetRegistry.
 */
#include "LogicSymbolLoader.h"

#include "SymbolTable.h"
#include "TheoryFunctions.h"

namespace PelorinParser {

SortRegistry LogicSymbolLoader::RegisteredTypes;
bool LogicSymbolLoader::BVLoaded = false;

SortRegistry::~SortRegistry() { Clear(); }

bool SortRegistry::IsSharedWidth(const SortExpr& sort) {
    if (sort.Kind != SORTKIND_BV) {
        return false;
    }
    const uint32_t width = static_cast<const BVSortExpr&>(sort).Size;
    // Width 0 must stay out: the bit index is width - 1, which would wrap around.
    return width >= 1 && width <= TheoryView::kSharedWidths;
}

bool SortRegistry::Insert(std::unique_ptr<const SortExpr> sort) {
    if (IsSharedWidth(*sort)) {
        return InsertWidth(static_cast<const BVSortExpr&>(*sort).Size);
    }
    // On a duplicate the unique_ptr still owns the sort and frees it; ownership passes to the set
    // only after the insertion succeeds.
    if (!Sorts.insert(sort.get()).second) {
        return false;
    }
    sort.release();
    return true;
}

bool SortRegistry::InsertWidth(uint32_t width) {
    if (Widths.test(width - 1)) {
        return false;
    }
    Widths.set(width - 1);
    return true;
}

std::bitset<TheoryView::kSharedWidths> SortRegistry::InsertAllWidths() {
    // Taken before all bits are set: with widths 8 and 32 present, the result has every bit but 7
    // and 31.
    const std::bitset<TheoryView::kSharedWidths> added = ~Widths;
    Widths.set();
    return added;
}

bool SortRegistry::Contains(const SortExpr& sort) const {
    if (IsSharedWidth(sort)) {
        return Widths.test(static_cast<const BVSortExpr&>(sort).Size - 1);
    }
    return Sorts.count(&sort) != 0;
}

void SortRegistry::Clear() {
    // The set holds raw pointers and hashes through them, so no lookup may come between these
    // deletions and the clear.
    for (const SortExpr* sort : Sorts) {
        delete sort;
    }
    Sorts.clear();
    Widths.reset();
}

namespace {

void BindArrayFunctions(SymbolTable* table, const ArraySortExpr* array) {
    const BoolSortExpr boolSort;
    const SortExpr* domain = array->DomainSort.get();
    const SortExpr* range = array->RangeSort.get();
    table->BindTheoryFun("select", {array, domain}, range);
    // For an array from Int to Bool, store takes the array, an Int and a Bool, and yields the same
    // array sort.
    table->BindTheoryFun("store", {array, domain, range}, array);
    table->BindTheoryFun("=", {array, array}, &boolSort);
    table->BindTheoryFun("ite", {&boolSort, array, array}, array);
}

void BindEqualityAndIte(SymbolTable* table, const SortExpr* sort) {
    const BoolSortExpr boolSort;
    table->BindTheoryFun("=", {sort, sort}, &boolSort);
    table->BindTheoryFun("ite", {&boolSort, sort, sort}, sort);
}

} // namespace

void LogicSymbolLoader::LoadTheories(SymbolTable* table) {
    RegisteredTypes.Insert(std::make_unique<BoolSortExpr>());
    RegisteredTypes.Insert(std::make_unique<RealSortExpr>());
    RegisteredTypes.Insert(std::make_unique<IntSortExpr>());

    SymbolTableScope& global = table->Global();
    global.HoldBaseTheories();
    // A width registered here is one whose functions this table gets.
    const std::bitset<TheoryView::kSharedWidths> added = RegisteredTypes.InsertAllWidths();
    if (added.any()) {
        BVLoaded = true;
        global.HoldBitVectorWidths(added);
    }
}

void LogicSymbolLoader::LoadBV(SymbolTable* table, uint32_t width) {
    BVLoaded = true;
    BindBitVectorFunctions(table->Global(), width);
}

void LogicSymbolLoader::BindBitVectorFunctions(SymbolTableScope& scope, uint32_t width) {
    TheoryFunctions::BindBitVectorFunctions(scope, width);
}

void LogicSymbolLoader::RegisterSort(SymbolTable* table, const SortExpr* sort) {
    // Resolving first lets different names for one sort share a single registration.
    const SortExpr* resolved = table->ResolveSort(sort);
    if (RegisteredTypes.Contains(*resolved)) {
        return;
    }
    if (resolved->Kind == SORTKIND_ARRAY) {
        BindArrayFunctions(table, static_cast<const ArraySortExpr*>(resolved));
    } else if (resolved->Kind == SORTKIND_BV && BVLoaded) {
        // After LoadTheories the shared widths have already returned above, so only others, such
        // as 65, get here.
        LoadBV(table, static_cast<const BVSortExpr*>(resolved)->Size);
    } else {
        BindEqualityAndIte(table, resolved);
    }
    // The registry deletes what it holds, so it gets its own copy.
    RegisteredTypes.Insert(resolved->Clone());
}

void LogicSymbolLoader::ResetRegistry() {
    RegisteredTypes.Clear();
    BVLoaded = false;
}

} // namespace PelorinParser
