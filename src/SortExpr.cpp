/*
 * Gives each kind of sort its equality, mangled text, hash and deep copy. Composite sorts recurse
 * into their components through SortsEqual, SortHash and SortMangle, which also settle what a
 * missing component means. Equality looks at structure and not at source locations, while copies
 * keep their location. Equals and Hash have to change together, because SortExprPtrHash and
 * SortExprPtrEquals pair them for hash tables keyed by sort: whatever Equals ignores, Hash must
 * ignore as well. The shared sorts behind LiteralSortRef are also defined here and live for the
 * whole process.
 */
#include "SortExpr.h"

#include "CloneUtil.h"
#include "PelorinParserException.h"

#include <utility>

namespace PelorinParser {

namespace {

const uint64_t kHashMultiplier = 0xC6A4A7935BD1E995ULL;

// With at least one side null, the pointer comparison is true only if both are, so two missing
// sorts are equal and a missing one never equals a present one.
bool SortsEqual(const SortExprUPtr& a, const SortExprUPtr& b) {
    if (!a || !b) {
        return a == b;
    }
    return a->Equals(*b);
}

// A missing sort hashes to 0, as Int does (its kind is 0); such a collision is harmless because
// SortsEqual still tells them apart.
uint32_t SortHash(const SortExprUPtr& sort) {
    return sort ? sort->Hash() : 0;
}

// Unlike equality and hashing, mangling has no answer for a missing sort, so an incomplete array
// or function sort throws instead of yielding a partial name.
std::string SortMangle(const SortExprUPtr& sort) {
    if (!sort) {
        throw PelorinParserException("Internal: Tried to mangle a missing sort");
    }
    return sort->ToMangleString();
}

} // namespace

// The final addition makes zeros count: with seed 0 and value 0 the products are all 0, yet the
// result is 0xE6546B64, so a leading zero still changes the hash.
uint64_t HashCombine(uint64_t seed, uint64_t value) {
    uint64_t k = value * kHashMultiplier;
    k ^= k >> 47;
    k *= kHashMultiplier;
    seed ^= k;
    seed *= kHashMultiplier;
    seed += 0xE6546B64ULL;
    return seed;
}

uint64_t StringHash(const std::string& s) {
    uint64_t seed = 0;
    // Byte 0xE9, for example, is mixed in as 0xFFFFFFFFFFFFFFE9.
    for (char c : s) {
        // Sign-extend every byte, whatever the signedness of char on the platform.
        seed = HashCombine(seed, static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c))));
    }
    return seed;
}

// The four sorts without components: equal to any sort of their class, hashed by kind.
#define PELORIN_ATOMIC_SORT(Class, KindValue, MangleText)                                                 \
    Class::Class() : SortExpr(SourceLocation::None, KindValue) {}                                         \
    bool Class::Equals(const SortExpr& other) const { return other.Kind == Kind; }                        \
    std::string Class::ToMangleString() const { return MangleText; }                                      \
    uint32_t Class::Hash() const { return static_cast<uint32_t>(Kind); }                                  \
    std::unique_ptr<SortExpr> Class::Clone() const { return std::make_unique<Class>(Location); }

// Hashes here are the bare kind numbers (Int 0, Real 3, Bool 4, String 8), not mixed. Clone goes
// through the constructor taking a location, since the default one would reset it to None.
PELORIN_ATOMIC_SORT(IntSortExpr, SORTKIND_INT, "Int")
PELORIN_ATOMIC_SORT(RealSortExpr, SORTKIND_REAL, "Real")
PELORIN_ATOMIC_SORT(BoolSortExpr, SORTKIND_BOOL, "Bool")
PELORIN_ATOMIC_SORT(StringSortExpr, SORTKIND_STRING, "String")

#undef PELORIN_ATOMIC_SORT

BVSortExpr::BVSortExpr(const SourceLocation& location, uint32_t size)
    : SortExpr(location, SORTKIND_BV), Size(size) {}

// The kind is tested first because it alone makes the static_cast valid; the other Equals methods
// rely on the same order.
bool BVSortExpr::Equals(const SortExpr& other) const {
    return other.Kind == Kind && static_cast<const BVSortExpr&>(other).Size == Size;
}

std::string BVSortExpr::ToMangleString() const { return "BV" + std::to_string(Size); }

// Mixing runs in 64 bits and only the low 32 are returned.
uint32_t BVSortExpr::Hash() const {
    return static_cast<uint32_t>(HashCombine(HashCombine(0, Kind), Size));
}

std::unique_ptr<SortExpr> BVSortExpr::Clone() const { return std::make_unique<BVSortExpr>(Location, Size); }

ArraySortExpr::ArraySortExpr(const SourceLocation& location, SortExprUPtr domainSort, SortExprUPtr rangeSort)
    : SortExpr(location, SORTKIND_ARRAY), DomainSort(std::move(domainSort)), RangeSort(std::move(rangeSort)) {}

bool ArraySortExpr::Equals(const SortExpr& other) const {
    if (other.Kind != Kind) {
        return false;
    }
    const auto& that = static_cast<const ArraySortExpr&>(other);
    return SortsEqual(DomainSort, that.DomainSort) && SortsEqual(RangeSort, that.RangeSort);
}

// Element sort first, index sort last.
std::string ArraySortExpr::ToMangleString() const {
    // An array indexed by Int with Bool elements gives "Array_Bool_of_Int".
    return "Array_" + SortMangle(RangeSort) + "_of_" + SortMangle(DomainSort);
}

uint32_t ArraySortExpr::Hash() const {
    uint64_t seed = HashCombine(0, Kind);
    seed = HashCombine(seed, SortHash(DomainSort));
    seed = HashCombine(seed, SortHash(RangeSort));
    return static_cast<uint32_t>(seed);
}

std::unique_ptr<SortExpr> ArraySortExpr::Clone() const {
    SortExprUPtr domain = CloneOrNull(DomainSort);
    SortExprUPtr range = CloneOrNull(RangeSort);
    return std::make_unique<ArraySortExpr>(Location, std::move(domain), std::move(range));
}

FunSortExpr::FunSortExpr(const SourceLocation& location, std::vector<SortExprUPtr> argSorts, SortExprUPtr retSort)
    : SortExpr(location, SORTKIND_FUN), ArgSorts(std::move(argSorts)), RetSort(std::move(retSort)) {}

bool FunSortExpr::Equals(const SortExpr& other) const {
    if (other.Kind != Kind) {
        return false;
    }
    const auto& that = static_cast<const FunSortExpr&>(other);
    // The counts must match before the loop, which indexes both lists by this sort's count.
    if (ArgSorts.size() != that.ArgSorts.size()) {
        return false;
    }
    for (size_t i = 0; i < ArgSorts.size(); ++i) {
        if (!SortsEqual(ArgSorts[i], that.ArgSorts[i])) {
            return false;
        }
    }
    return SortsEqual(RetSort, that.RetSort);
}

// Arguments Int and Bool with result Real give "Int->Bool->Real"; without arguments the text is
// the result's alone.
std::string FunSortExpr::ToMangleString() const {
    std::string result;
    for (const SortExprUPtr& arg : ArgSorts) {
        result += SortMangle(arg) + "->";
    }
    return result + SortMangle(RetSort);
}

uint32_t FunSortExpr::Hash() const {
    uint64_t seed = HashCombine(0, Kind);
    for (const SortExprUPtr& arg : ArgSorts) {
        seed = HashCombine(seed, SortHash(arg));
    }
    return static_cast<uint32_t>(HashCombine(seed, SortHash(RetSort)));
}

std::unique_ptr<SortExpr> FunSortExpr::Clone() const {
    std::vector<SortExprUPtr> args = CloneAll(ArgSorts);
    SortExprUPtr ret = CloneOrNull(RetSort);
    return std::make_unique<FunSortExpr>(Location, std::move(args), std::move(ret));
}

EnumSortExpr::EnumSortExpr(const SourceLocation& location, const std::vector<std::string>& constructors)
    : SortExpr(location, SORTKIND_ENUM), EnumConstructors(constructors),
      EnumConstructorSet(constructors.begin(), constructors.end()) {}

bool EnumSortExpr::Equals(const SortExpr& other) const {
    if (other.Kind != Kind) {
        return false;
    }
    const auto& that = static_cast<const EnumSortExpr&>(other);
    // The sets are compared, not the lists, so A, B, A equals B, A under the same name: order and
    // duplicates don't matter.
    return EnumSortName == that.EnumSortName && EnumConstructorSet == that.EnumConstructorSet;
}

std::string EnumSortExpr::ToMangleString() const { return "EnumSort_" + EnumSortName; }

// Over the distinct names in order, so that enumerations that are Equals also hash alike.
uint32_t EnumSortExpr::Hash() const {
    uint64_t seed = HashCombine(0, Kind);
    for (const std::string& constructor : EnumConstructorSet) {
        seed = HashCombine(seed, StringHash(constructor));
    }
    return static_cast<uint32_t>(HashCombine(seed, StringHash(EnumSortName)));
}

std::unique_ptr<SortExpr> EnumSortExpr::Clone() const {
    // The constructor takes no name, so it is assigned afterwards; the set is public and copied as
    // it stands, even if it was changed apart from the list.
    auto copy = std::make_unique<EnumSortExpr>(Location, EnumConstructors);
    copy->EnumSortName = EnumSortName;
    copy->EnumConstructorSet = EnumConstructorSet;
    return copy;
}

NamedSortExpr::NamedSortExpr(const SourceLocation& location, std::string_view name)
    : SortExpr(location, SORTKIND_NAMED), Name(name) {}

// Compares the names as written, without resolving them: two names defined as the same sort are
// still unequal.
bool NamedSortExpr::Equals(const SortExpr& other) const {
    return other.Kind == Kind && static_cast<const NamedSortExpr&>(other).Name == Name;
}

// Mangling an array or function sort that still contains a name ends here too, so resolution must
// reach the components first.
std::string NamedSortExpr::ToMangleString() const {
    throw PelorinParserException("Internal: Tried to call NamedSortExpr::ToMangleString()");
}

uint32_t NamedSortExpr::Hash() const { return static_cast<uint32_t>(StringHash(Name)); }

std::unique_ptr<SortExpr> NamedSortExpr::Clone() const { return std::make_unique<NamedSortExpr>(Location, Name); }

namespace SharedSorts {

// Constant-initialised, so that a literal made during static start-up finds them built.
const ImmortalAtomic Atomics;
// Indexed by width itself, hence the extra slot for 64. Null means not made yet; slot 0 stays
// null, as BitVector gives width 0 an owned sort.
const BVSortExpr* BitVectors[LiteralSortRef::kSharedBVWidth + 1];

// Expects a width from 1 to kSharedBVWidth whose slot is still null, which BitVector checks; a
// second call for a width would replace the object that earlier references point to.
const BVSortExpr* MakeBitVector(uint32_t width) {
    BitVectors[width] = new BVSortExpr(SourceLocation::None, width);
    return BitVectors[width];
}

} // namespace SharedSorts

// An empty reference is not owned either, so it takes the last return and yields another empty
// one.
LiteralSortRef LiteralSortRef::Clone() const {
    if (Owned) {
        return LiteralSortRef(SortExprUPtr(Sort->Clone()));
    }
    return LiteralSortRef(Sort);
}

// The pointers are valid only while the list's sorts live; a null entry stays null, so positions
// match the list.
std::vector<const SortExpr*> SortsOf(const std::vector<SortExprUPtr>& sorts) {
    std::vector<const SortExpr*> result;
    result.reserve(sorts.size());
    for (const auto& sort : sorts) {
        result.push_back(sort.get());
    }
    return result;
}

} // namespace PelorinParser
