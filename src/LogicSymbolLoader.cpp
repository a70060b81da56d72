#include "LogicSymbolLoader.h"

#include "SymbolTable.h"

#include <iterator>
#include <string>
#include <vector>

namespace PelorinParser {

SortRegistry LogicSymbolLoader::RegisteredTypes;
bool LogicSymbolLoader::BVLoaded = false;

SortRegistry::~SortRegistry() { Clear(); }

bool SortRegistry::Insert(std::unique_ptr<const SortExpr> sort) {
    if (!Sorts.insert(sort.get()).second) {
        return false;
    }
    sort.release();
    return true;
}

bool SortRegistry::Contains(const SortExpr& sort) const { return Sorts.count(&sort) != 0; }

void SortRegistry::Clear() {
    for (const SortExpr* sort : Sorts) {
        delete sort;
    }
    Sorts.clear();
}

namespace {

/// The sorts a signature is written in; BV is the width being loaded.
enum Slot { BOOL, INT, REAL, STR, BV, NO_SLOT };

struct Signature {
    const char* Name;
    Slot Args[3];
    Slot Result;
};

// Bound in the order listed; a missing argument is NO_SLOT.
const Signature kCore[] = {
    {"and", {BOOL, BOOL, NO_SLOT}, BOOL},  {"or", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"=>", {BOOL, BOOL, NO_SLOT}, BOOL},   {"not", {BOOL, NO_SLOT, NO_SLOT}, BOOL},
    {"xor", {BOOL, BOOL, NO_SLOT}, BOOL},  {"xnor", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"nand", {BOOL, BOOL, NO_SLOT}, BOOL}, {"nor", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"iff", {BOOL, BOOL, NO_SLOT}, BOOL},  {"=", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"ite", {BOOL, BOOL, BOOL}, BOOL},
};

const Signature kBitVectors[] = {
    {"distinct", {BV, BV, NO_SLOT}, BOOL},
    {"bvand", {BV, BV, NO_SLOT}, BV},   {"bvor", {BV, BV, NO_SLOT}, BV},    {"bvxor", {BV, BV, NO_SLOT}, BV},
    {"bvxnor", {BV, BV, NO_SLOT}, BV},  {"bvnand", {BV, BV, NO_SLOT}, BV},  {"bvnor", {BV, BV, NO_SLOT}, BV},
    {"bvadd", {BV, BV, NO_SLOT}, BV},   {"bvsub", {BV, BV, NO_SLOT}, BV},   {"bvmul", {BV, BV, NO_SLOT}, BV},
    {"bvudiv", {BV, BV, NO_SLOT}, BV},  {"bvsdiv", {BV, BV, NO_SLOT}, BV},
    {"bvshl", {BV, BV, NO_SLOT}, BV},   {"bvshr", {BV, BV, NO_SLOT}, BV},   {"bvashr", {BV, BV, NO_SLOT}, BV},
    {"bvlshr", {BV, BV, NO_SLOT}, BV},
    {"bvurem", {BV, BV, NO_SLOT}, BV},  {"bvsrem", {BV, BV, NO_SLOT}, BV},  {"bvsmod", {BV, BV, NO_SLOT}, BV},
    {"bvugt", {BV, BV, NO_SLOT}, BOOL}, {"bvuge", {BV, BV, NO_SLOT}, BOOL}, {"bvsgt", {BV, BV, NO_SLOT}, BOOL},
    {"bvsge", {BV, BV, NO_SLOT}, BOOL}, {"bvule", {BV, BV, NO_SLOT}, BOOL}, {"bvult", {BV, BV, NO_SLOT}, BOOL},
    {"bvsle", {BV, BV, NO_SLOT}, BOOL}, {"bvslt", {BV, BV, NO_SLOT}, BOOL},
    {"bvcomp", {BV, BV, NO_SLOT}, BV},
    {"bvredor", {BV, NO_SLOT, NO_SLOT}, BV}, {"bvredand", {BV, NO_SLOT, NO_SLOT}, BV},
    {"bvneg", {BV, NO_SLOT, NO_SLOT}, BV},   {"bvnot", {BV, NO_SLOT, NO_SLOT}, BV},
    {"bv2nat", {BV, NO_SLOT, NO_SLOT}, INT},
    {"ite", {BOOL, BV, BV}, BV},
    {"=", {BV, BV, NO_SLOT}, BOOL},
};

const Signature kIntegers[] = {
    {"+", {INT, INT, NO_SLOT}, INT},    {"-", {INT, INT, NO_SLOT}, INT},    {"*", {INT, INT, NO_SLOT}, INT},
    {"/", {INT, INT, NO_SLOT}, INT},    {"div", {INT, INT, NO_SLOT}, INT},  {"mod", {INT, INT, NO_SLOT}, INT},
    {"abs", {INT, NO_SLOT, NO_SLOT}, INT}, {"-", {INT, NO_SLOT, NO_SLOT}, INT},
    {"<", {INT, INT, NO_SLOT}, BOOL},   {"<=", {INT, INT, NO_SLOT}, BOOL},  {">", {INT, INT, NO_SLOT}, BOOL},
    {">=", {INT, INT, NO_SLOT}, BOOL},  {"=", {INT, INT, NO_SLOT}, BOOL},
    {"ite", {BOOL, INT, INT}, INT},
};

const Signature kReals[] = {
    {"+", {REAL, REAL, NO_SLOT}, REAL},  {"-", {REAL, REAL, NO_SLOT}, REAL}, {"-", {REAL, NO_SLOT, NO_SLOT}, REAL},
    {"*", {REAL, REAL, NO_SLOT}, REAL},  {"/", {REAL, REAL, NO_SLOT}, REAL},
    {"<=", {REAL, REAL, NO_SLOT}, BOOL}, {">=", {REAL, REAL, NO_SLOT}, BOOL},
    {"<", {REAL, REAL, NO_SLOT}, BOOL},  {">", {REAL, REAL, NO_SLOT}, BOOL}, {"=", {REAL, REAL, NO_SLOT}, BOOL},
    {"ite", {BOOL, REAL, REAL}, REAL},
    {"to_real", {INT, NO_SLOT, NO_SLOT}, REAL}, {"to_int", {REAL, NO_SLOT, NO_SLOT}, INT},
    {"is_int", {REAL, NO_SLOT, NO_SLOT}, BOOL},
};

// No = and ite: those come when a String sort first appears in a program.
const Signature kStrings[] = {
    {"str.len", {STR, NO_SLOT, NO_SLOT}, INT},     {"str.to.int", {STR, NO_SLOT, NO_SLOT}, INT},
    {"int.to.str", {INT, NO_SLOT, NO_SLOT}, STR},  {"str.++", {STR, STR, NO_SLOT}, STR},
    {"str.substr", {STR, INT, INT}, STR},          {"str.prefixof", {STR, STR, NO_SLOT}, BOOL},
    {"str.suffixof", {STR, STR, NO_SLOT}, BOOL},   {"str.contains", {STR, STR, NO_SLOT}, BOOL},
    {"str.replace", {STR, STR, STR}, STR},         {"str.indexof", {STR, STR, INT}, INT},
    {"str.at", {STR, INT, NO_SLOT}, STR},
};

/// The sorts of the slots for one loading step; the signatures' sorts are copied by the table.
class SlotSorts {
public:
    explicit SlotSorts(uint32_t width = 1) : BitVector(SourceLocation::None, width) {}

    const SortExpr* Get(Slot slot) const {
        switch (slot) {
        case BOOL: return &Bool;
        case INT: return &Int;
        case REAL: return &Real;
        case STR: return &String;
        case BV: return &BitVector;
        case NO_SLOT: break;
        }
        return nullptr;
    }

private:
    BoolSortExpr Bool;
    IntSortExpr Int;
    RealSortExpr Real;
    StringSortExpr String;
    BVSortExpr BitVector;
};

/// Binds every signature into the scope; the slot sorts are never named, so no table resolves them.
template <size_t N>
void BindAll(SymbolTableScope& scope, const Signature (&signatures)[N], const SlotSorts& sorts) {
    std::vector<const SortExpr*> args;
    for (const Signature& signature : signatures) {
        args.clear();
        for (Slot slot : signature.Args) {
            if (slot != NO_SLOT) {
                args.push_back(sorts.Get(slot));
            }
        }
        scope.BindTheoryFun(signature.Name, args, sorts.Get(signature.Result));
    }
}

void BindArrayFunctions(SymbolTable* table, const ArraySortExpr* array) {
    const BoolSortExpr boolSort;
    const SortExpr* domain = array->DomainSort.get();
    const SortExpr* range = array->RangeSort.get();
    table->BindTheoryFun("select", {array, domain}, range);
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

    SymbolTableScope& global = *table->Scopes.front();
    global.Bindings.reserve(std::size(kCore) + std::size(kIntegers) + std::size(kReals) + std::size(kStrings));
    const SlotSorts sorts;
    BindAll(global, kCore, sorts);
    // A width registered here is one whose functions this table gets; they are bound on first use.
    for (uint32_t width = 1; width <= SymbolTableScope::kDeferrableWidths; ++width) {
        if (RegisteredTypes.Insert(std::make_unique<BVSortExpr>(SourceLocation::None, width))) {
            BVLoaded = true;
            global.DeferBitVectorWidth(width);
        }
    }
    BindAll(global, kIntegers, sorts);
    BindAll(global, kReals, sorts);
    BindAll(global, kStrings, sorts);
}

void LogicSymbolLoader::LoadBV(SymbolTable* table, uint32_t width) {
    BVLoaded = true;
    BindBitVectorFunctions(*table->Scopes.front(), width);
}

void LogicSymbolLoader::BindBitVectorFunctions(SymbolTableScope& scope, uint32_t width) {
    BindAll(scope, kBitVectors, SlotSorts(width));
}

void LogicSymbolLoader::RegisterSort(SymbolTable* table, const SortExpr* sort) {
    const SortExpr* resolved = table->ResolveSort(sort);
    if (RegisteredTypes.Contains(*resolved)) {
        return;
    }
    if (resolved->Kind == SORTKIND_ARRAY) {
        BindArrayFunctions(table, static_cast<const ArraySortExpr*>(resolved));
    } else if (resolved->Kind == SORTKIND_BV && BVLoaded) {
        LoadBV(table, static_cast<const BVSortExpr*>(resolved)->Size);
    } else {
        BindEqualityAndIte(table, resolved);
    }
    RegisteredTypes.Insert(resolved->Clone());
}

void LogicSymbolLoader::ResetRegistry() {
    RegisteredTypes.Clear();
    BVLoaded = false;
}

} // namespace PelorinParser
