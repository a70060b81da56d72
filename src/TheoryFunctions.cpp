#include "TheoryFunctions.h"

#include "SortExpr.h"
#include "SymbolTable.h"

#include <array>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace PelorinParser {

namespace {

/// The sorts a signature is written in; BV is the width of the function.
enum Slot { BOOL, INT, REAL, STR, BV, NO_SLOT };

struct Signature {
    const char* Name;
    Slot Args[3];
    Slot Result;
};

// A missing argument is NO_SLOT. Within a group, bound in the order listed.
constexpr Signature kCore[] = {
    {"and", {BOOL, BOOL, NO_SLOT}, BOOL},  {"or", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"=>", {BOOL, BOOL, NO_SLOT}, BOOL},   {"not", {BOOL, NO_SLOT, NO_SLOT}, BOOL},
    {"xor", {BOOL, BOOL, NO_SLOT}, BOOL},  {"xnor", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"nand", {BOOL, BOOL, NO_SLOT}, BOOL}, {"nor", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"iff", {BOOL, BOOL, NO_SLOT}, BOOL},  {"=", {BOOL, BOOL, NO_SLOT}, BOOL},
    {"ite", {BOOL, BOOL, BOOL}, BOOL},
};

constexpr Signature kBitVectors[] = {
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

constexpr Signature kIntegers[] = {
    {"+", {INT, INT, NO_SLOT}, INT},    {"-", {INT, INT, NO_SLOT}, INT},    {"*", {INT, INT, NO_SLOT}, INT},
    {"/", {INT, INT, NO_SLOT}, INT},    {"div", {INT, INT, NO_SLOT}, INT},  {"mod", {INT, INT, NO_SLOT}, INT},
    {"abs", {INT, NO_SLOT, NO_SLOT}, INT}, {"-", {INT, NO_SLOT, NO_SLOT}, INT},
    {"<", {INT, INT, NO_SLOT}, BOOL},   {"<=", {INT, INT, NO_SLOT}, BOOL},  {">", {INT, INT, NO_SLOT}, BOOL},
    {">=", {INT, INT, NO_SLOT}, BOOL},  {"=", {INT, INT, NO_SLOT}, BOOL},
    {"ite", {BOOL, INT, INT}, INT},
};

constexpr Signature kReals[] = {
    {"+", {REAL, REAL, NO_SLOT}, REAL},  {"-", {REAL, REAL, NO_SLOT}, REAL}, {"-", {REAL, NO_SLOT, NO_SLOT}, REAL},
    {"*", {REAL, REAL, NO_SLOT}, REAL},  {"/", {REAL, REAL, NO_SLOT}, REAL},
    {"<=", {REAL, REAL, NO_SLOT}, BOOL}, {">=", {REAL, REAL, NO_SLOT}, BOOL},
    {"<", {REAL, REAL, NO_SLOT}, BOOL},  {">", {REAL, REAL, NO_SLOT}, BOOL}, {"=", {REAL, REAL, NO_SLOT}, BOOL},
    {"ite", {BOOL, REAL, REAL}, REAL},
    {"to_real", {INT, NO_SLOT, NO_SLOT}, REAL}, {"to_int", {REAL, NO_SLOT, NO_SLOT}, INT},
    {"is_int", {REAL, NO_SLOT, NO_SLOT}, BOOL},
};

// No = and ite: those come when a String sort first appears in a program.
constexpr Signature kStrings[] = {
    {"str.len", {STR, NO_SLOT, NO_SLOT}, INT},     {"str.to.int", {STR, NO_SLOT, NO_SLOT}, INT},
    {"int.to.str", {INT, NO_SLOT, NO_SLOT}, STR},  {"str.++", {STR, STR, NO_SLOT}, STR},
    {"str.substr", {STR, INT, INT}, STR},          {"str.prefixof", {STR, STR, NO_SLOT}, BOOL},
    {"str.suffixof", {STR, STR, NO_SLOT}, BOOL},   {"str.contains", {STR, STR, NO_SLOT}, BOOL},
    {"str.replace", {STR, STR, STR}, STR},         {"str.indexof", {STR, STR, INT}, INT},
    {"str.at", {STR, INT, NO_SLOT}, STR},
};

constexpr size_t kSignatureCount =
    std::size(kCore) + std::size(kBitVectors) + std::size(kIntegers) + std::size(kReals) + std::size(kStrings);

/// One signature with its number among all of them.
struct Indexed {
    const Signature* Sig = nullptr;
    uint32_t Number = 0;
    bool BitVector = false;
};

/// The signatures of one name, in the order listed ("=" and "ite" have the most, one a theory).
struct Named {
    std::string_view Name;
    uint32_t Count = 0;
    Indexed Sigs[4] = {};
};

constexpr uint32_t NameHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

/// The names in an open-addressing table, built by the compiler: a program pays nothing to
/// make it.
class NameIndex {
public:
    constexpr NameIndex() {
        uint32_t number = 0;
        Add(kCore, std::size(kCore), false, number);
        Add(kBitVectors, std::size(kBitVectors), true, number);
        Add(kIntegers, std::size(kIntegers), false, number);
        Add(kReals, std::size(kReals), false, number);
        Add(kStrings, std::size(kStrings), false, number);
    }

    constexpr const Named* Find(std::string_view name) const {
        const Named& slot = Slots[Probe(name)];
        return slot.Count == 0 ? nullptr : &slot;
    }

private:
    static constexpr uint32_t kSlots = 256; // a power of two, well above the 60-odd names

    // Not a template: clang evaluates kNames before it would instantiate one.
    constexpr void Add(const Signature* group, size_t count, bool bitVector, uint32_t& number) {
        for (const Signature* end = group + count; group != end; ++group) {
            const Signature& sig = *group;
            Named& slot = Slots[Probe(sig.Name)];
            slot.Name = sig.Name;
            slot.Sigs[slot.Count++] = Indexed{&sig, number++, bitVector};
        }
    }

    constexpr uint32_t Probe(std::string_view name) const {
        uint32_t at = NameHash(name) & (kSlots - 1);
        while (Slots[at].Count != 0 && Slots[at].Name != name) {
            at = (at + 1) & (kSlots - 1);
        }
        return at;
    }

    Named Slots[kSlots] = {};
};

constexpr NameIndex kNames;

struct SigRange {
    const Indexed* Begin;
    const Indexed* End;
    const Indexed* begin() const { return Begin; }
    const Indexed* end() const { return End; }
};

SigRange MadeOf(const Named& named) { return {named.Sigs, named.Sigs + named.Count}; }

const Named* SignaturesNamed(std::string_view name) {
    return kNames.Find(name);
}

std::string_view MangleOf(Slot slot) {
    switch (slot) {
    case BOOL: return "Bool";
    case INT: return "Int";
    case REAL: return "Real";
    case STR: return "String";
    case BV:
    case NO_SLOT: break;
    }
    return "";
}

/// Reads the width of a mangled bit-vector sort ("BV8") at `at`, as ToMangleString writes it:
/// 1 to kSharedWidths, no leading zero. Returns 0 when there is none.
uint32_t ReadWidth(std::string_view key, size_t& at) {
    if (key.compare(at, 2, "BV") != 0) {
        return 0;
    }
    size_t end = at + 2;
    uint32_t width = 0;
    while (end < key.size() && key[end] >= '0' && key[end] <= '9' && width <= TheoryView::kSharedWidths) {
        width = width * 10 + static_cast<uint32_t>(key[end] - '0');
        ++end;
    }
    if (end == at + 2 || key[at + 2] == '0' || width > TheoryView::kSharedWidths) {
        return 0;
    }
    at = end;
    return width;
}

/// Whether the key's argument part (from `at`, just after the name) is the signature's; the
/// width of its bit-vector arguments goes to `width` (0 when it has none).
bool MatchesArguments(std::string_view key, size_t at, const Signature& sig, uint32_t& width) {
    width = 0;
    for (Slot slot : sig.Args) {
        if (slot == NO_SLOT) {
            break;
        }
        if (key.compare(at, 3, "_@_") != 0) {
            return false;
        }
        at += 3;
        if (slot == BV) {
            const uint32_t w = ReadWidth(key, at);
            if (w == 0 || (width != 0 && w != width)) {
                return false;
            }
            width = w;
            continue;
        }
        const std::string_view mangle = MangleOf(slot);
        if (key.compare(at, mangle.size(), mangle) != 0) {
            return false;
        }
        at += mangle.size();
    }
    return at == key.size();
}

SortKind KindOf(Slot slot) {
    switch (slot) {
    case BOOL: return SORTKIND_BOOL;
    case INT: return SORTKIND_INT;
    case REAL: return SORTKIND_REAL;
    case STR: return SORTKIND_STRING;
    case BV:
    case NO_SLOT: break;
    }
    return SORTKIND_BV;
}

/// Whether the resolved sorts are the signature's arguments, as MatchesArguments on their key.
bool MatchesSorts(const SortExpr* const* argSorts, size_t count, const Signature& sig, uint32_t& width) {
    width = 0;
    size_t n = 0;
    for (Slot slot : sig.Args) {
        if (slot == NO_SLOT) {
            break;
        }
        if (n == count || argSorts[n]->Kind != KindOf(slot)) {
            return false;
        }
        const SortExpr& sort = *argSorts[n++];
        if (slot == BV) {
            const uint32_t w = static_cast<const BVSortExpr&>(sort).Size;
            if (w == 0 || w > TheoryView::kSharedWidths || (width != 0 && w != width)) {
                return false;
            }
            width = w;
        }
    }
    return n == count;
}

SortExprUPtr MakeSlotSort(Slot slot, uint32_t width) {
    switch (slot) {
    case BOOL: return std::make_unique<BoolSortExpr>();
    case INT: return std::make_unique<IntSortExpr>();
    case REAL: return std::make_unique<RealSortExpr>();
    case STR: return std::make_unique<StringSortExpr>();
    case BV: return std::make_unique<BVSortExpr>(SourceLocation::None, width);
    case NO_SLOT: break;
    }
    return nullptr;
}

std::unique_ptr<SymbolTableEntry> MakeEntry(const Signature& sig, uint32_t width) {
    std::vector<SortExprUPtr> args;
    for (Slot slot : sig.Args) {
        if (slot != NO_SLOT) {
            args.push_back(MakeSlotSort(slot, width));
        }
    }
    return std::make_unique<SymbolTableEntry>(
        STENTRY_THEORY_FUNCTION,
        std::make_unique<FunSortExpr>(SourceLocation::None, std::move(args), MakeSlotSort(sig.Result, width)));
}

// One row of entries a width, made with the width's first entry: a file uses a few widths, and
// a table of all of them would be 44 KB of fresh pages, each touched twice (read, then
// written). Plain arrays of pointers cost nothing at exit; the owners free what was made.
using Row = std::array<const SymbolTableEntry*, kSignatureCount>;
Row* SharedRows[TheoryView::kSharedWidths + 1] = {};

/// Makes the entry of a signature at a width, and the width's row if it has none yet.
[[gnu::noinline]] const SymbolTableEntry* MakeSharedEntry(const Indexed& sig, uint32_t width) {
    static std::vector<std::unique_ptr<Row>> rowOwners;
    static std::vector<std::unique_ptr<SymbolTableEntry>> owners;
    Row*& row = SharedRows[width];
    if (row == nullptr) {
        rowOwners.push_back(std::make_unique<Row>());
        row = rowOwners.back().get();
    }
    owners.push_back(MakeEntry(*sig.Sig, width));
    (*row)[sig.Number] = owners.back().get();
    return owners.back().get();
}

/// The entry of a signature at a width (0 for the other theories), made the first time it is asked for.
const SymbolTableEntry* SharedEntry(const Indexed& sig, uint32_t width) {
    const Row* row = SharedRows[width];
    const SymbolTableEntry* entry = row == nullptr ? nullptr : (*row)[sig.Number];
    return entry != nullptr ? entry : MakeSharedEntry(sig, width);
}

const SymbolTableEntry* Held(const Indexed& sig, uint32_t width, const TheoryView& view) {
    // Widths come from MatchesArguments or MatchesSorts: 1 to kSharedWidths for bit-vectors.
    const bool held = sig.BitVector ? view.Widths[width - 1] : view.Base;
    return held ? SharedEntry(sig, width) : nullptr;
}

} // namespace

const SymbolTableEntry* TheoryFunctions::Find(const std::string& key, const TheoryView& view) {
    // Theory names have no '@', so the first separator ends the name.
    const size_t nameEnd = key.find("_@_");
    if (nameEnd == std::string::npos) {
        return nullptr;
    }
    const std::string_view whole(key);
    const Named* named = SignaturesNamed(whole.substr(0, nameEnd));
    if (named == nullptr) {
        return nullptr;
    }
    // A key names one signature at most.
    for (const Indexed& sig : MadeOf(*named)) {
        uint32_t width = 0;
        if (MatchesArguments(whole, nameEnd, *sig.Sig, width)) {
            return Held(sig, width, view);
        }
    }
    return nullptr;
}

const SymbolTableEntry* TheoryFunctions::FindApplication(const std::string& name, const SortExpr* const* argSorts,
                                                         size_t count, const TheoryView& view) {
    if (count == 0) {
        return nullptr;
    }
    const Named* named = SignaturesNamed(name);
    if (named == nullptr) {
        return nullptr;
    }
    for (const Indexed& sig : MadeOf(*named)) {
        uint32_t width = 0;
        if (MatchesSorts(argSorts, count, *sig.Sig, width)) {
            return Held(sig, width, view);
        }
    }
    return nullptr;
}

void TheoryFunctions::BindBitVectorFunctions(SymbolTableScope& scope, uint32_t width) {
    std::vector<const SortExpr*> args;
    const BoolSortExpr boolSort;
    const IntSortExpr intSort;
    const BVSortExpr bvSort(SourceLocation::None, width);
    auto sortOf = [&](Slot slot) -> const SortExpr* {
        switch (slot) {
        case BOOL: return &boolSort;
        case INT: return &intSort;
        case BV: return &bvSort;
        case REAL:
        case STR:
        case NO_SLOT: break;
        }
        return nullptr;
    };
    for (const Signature& sig : kBitVectors) {
        args.clear();
        for (Slot slot : sig.Args) {
            if (slot != NO_SLOT) {
                args.push_back(sortOf(slot));
            }
        }
        scope.BindTheoryFun(sig.Name, args, sortOf(sig.Result));
    }
}

} // namespace PelorinParser
