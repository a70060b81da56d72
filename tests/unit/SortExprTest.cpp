/*
 * Pins down how sort expressions hash, compare, mangle and clone, how literal sorts are shared,
 * and how locations print. The larger tests are tables whose rows build sorts and whose loop
 * checks them against a written result. The rules lean on one another: sorts that are Equal must
 * have equal hashes, because the last test uses both functions in an unordered_set, and a location
 * must count in neither. Copies are examined after the original is destroyed, so that a node still
 * shared between them would show.
 */
#include "PelorinParserException.h"
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

namespace PelorinTest {
namespace {

TEST(SourceLocationTest, TextForm) {
    EXPECT_EQ(SourceLocation::None.ToString(), "Line: -1, Col: -1");
    EXPECT_EQ(SourceLocation(12, 0).ToString(), "Line: 12, Col: 0");
}

// Seed 0, value 0: K stays 0, so the step only adds the constant.
TEST(SortHashTest, CombineOfZeroAddsTheConstant) {
    EXPECT_EQ(HashCombine(0, 0), 0xE6546B64u);
    EXPECT_EQ(StringHash(""), 0u);
}

// Expected values computed independently (a few lines of Python over the same mixing steps).
TEST(SortHashTest, ValuesOfEveryClass) {
    struct Case {
        const char* Label;
        std::function<SortExprUPtr()> Make;
        uint32_t Expected;
    };
    // Each row pins the exact 32-bit result. Swapping domain and range gives another value
    // (0xebaa2f3d against 0x1e7ec729), a location changes nothing (Int stays 0), and a function
    // without arguments does not hash like its result. Int and the empty name both give 0, so
    // equal hashes do not imply equal sorts.
    const Case cases[] = {
        {"Int", [] { return IntS(); }, 0},
        {"Real", [] { return RealS(); }, 3},
        {"Bool", [] { return BoolS(); }, 4},
        {"String", [] { return StringS(); }, 8},
        {"Int at a location", [] { return SortExprUPtr(std::make_unique<IntSortExpr>(At(3, 4))); }, 0},
        {"BV8", [] { return BVS(8); }, 0x7a3d0e96},
        {"BV16", [] { return BVS(16); }, 0x68809fe8},
        {"named empty", [] { return NamedS(""); }, 0},
        {"named a", [] { return NamedS("a"); }, 0x54ef1dbf},
        {"named ab", [] { return NamedS("ab"); }, 0x93b89ec5},
        {"named byte 0xff, sign-extended", [] { return NamedS("\xff"); }, 0xf0199f19},
        {"Array Int Bool", [] { return ArrayS(IntS(), BoolS()); }, 0xebaa2f3d},
        {"Array Bool Int", [] { return ArrayS(BoolS(), IntS()); }, 0x1e7ec729},
        {"Array Int BV8", [] { return ArrayS(IntS(), BVS(8)); }, 0x358fb95c},
        {"Int Int -> Bool", [] { return FunS(ListOf<const SortExpr>(IntS(), IntS()), BoolS()); }, 0x2b1da092},
        {"-> Int", [] { return FunS({}, IntS()); }, 0xd17498d3},
        {"enum E (a b)", [] { return EnumS("E", {"a", "b"}); }, 0xca47d457},
        {"enum (a)", [] { return EnumS("", {"a"}); }, 0x8e1ab27b},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Make()->Hash(), c.Expected) << c.Label;
    }
}

TEST(SortEqualsTest, Table) {
    struct Case {
        const char* Label;
        SortExprUPtr A;
        SortExprUPtr B;
        bool Equal;
    };
    // Widths, arity and nested children count, locations do not. Enum constructors compare as a
    // set, so (a b) equals (b a a), but the enum's name still counts. A named sort is not resolved
    // first, which is why a name spelled Int differs from the built-in Int.
    Case cases[] = {
        {"Int, other location", IntS(), std::make_unique<IntSortExpr>(At(5, 6)), true},
        {"Int vs Real", IntS(), RealS(), false},
        {"Bool vs String", BoolS(), StringS(), false},
        {"BV8 vs BV8", BVS(8), BVS(8), true},
        {"BV8 vs BV16", BVS(8), BVS(16), false},
        {"Array swapped", ArrayS(IntS(), BoolS()), ArrayS(BoolS(), IntS()), false},
        {"nested Array", ArrayS(IntS(), ArrayS(IntS(), BVS(2))), ArrayS(IntS(), ArrayS(IntS(), BVS(2))), true},
        {"nested Array differs deep", ArrayS(IntS(), ArrayS(IntS(), BVS(2))), ArrayS(IntS(), ArrayS(IntS(), BVS(3))),
         false},
        {"Fun", FunS(ListOf<const SortExpr>(IntS()), BoolS()), FunS(ListOf<const SortExpr>(IntS()), BoolS()), true},
        {"Fun arity", FunS(ListOf<const SortExpr>(IntS()), BoolS()),
         FunS(ListOf<const SortExpr>(IntS(), IntS()), BoolS()), false},
        {"Fun result", FunS(ListOf<const SortExpr>(IntS()), BoolS()), FunS(ListOf<const SortExpr>(IntS()), IntS()),
         false},
        {"enum order and duplicates", EnumS("E", {"a", "b"}), EnumS("E", {"b", "a", "a"}), true},
        {"enum names differ", EnumS("E", {"a", "b"}), EnumS("F", {"a", "b"}), false},
        {"enum constructors differ", EnumS("E", {"a", "b"}), EnumS("E", {"a", "c"}), false},
        {"named", NamedS("T"), NamedS("T"), true},
        {"named differ", NamedS("T"), NamedS("U"), false},
        {"named Int vs Int", NamedS("Int"), IntS(), false},
        {"Int vs named Int", IntS(), NamedS("Int"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.A->Equals(*c.B), c.Equal) << c.Label;
        EXPECT_EQ(c.B->Equals(*c.A), c.Equal) << c.Label << " (reversed)";
        // Hashes are compared just for equal pairs; unequal sorts may collide, as Int and the
        // empty name do at 0.
        if (c.Equal) {
            EXPECT_EQ(c.A->Hash(), c.B->Hash()) << c.Label;
        }
    }
}

TEST(SortMangleTest, Table) {
    struct Case {
        SortExprUPtr Sort;
        const char* Expected;
    };
    // An array puts its range before its domain: Int to Bool reads Array_Bool_of_Int, and in the
    // nested row the inner Array_Real_of_Int stands in the range's place, followed by _of_BV4. A
    // function lists its arguments and then its result, so without arguments its text equals that
    // of the plain result sort.
    Case cases[] = {
        {IntS(), "Int"},
        {RealS(), "Real"},
        {BoolS(), "Bool"},
        {StringS(), "String"},
        {BVS(32), "BV32"},
        {BVS(8), "BV8"},
        {ArrayS(IntS(), BoolS()), "Array_Bool_of_Int"},
        {ArrayS(BVS(4), ArrayS(IntS(), RealS())), "Array_Array_Real_of_Int_of_BV4"},
        {FunS(ListOf<const SortExpr>(IntS(), IntS()), BoolS()), "Int->Int->Bool"},
        {FunS({}, IntS()), "Int"},
        {EnumS("Color", {"red"}), "EnumSort_Color"},
        {EnumS("", {"red"}), "EnumSort_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Sort->ToMangleString(), c.Expected);
    }
}

TEST(SortMangleTest, NamedSortsAreNeverMangled) {
    // The array is no named sort itself, but mangling its range T reaches one, so the exception
    // comes out through the array. The braced list holds move-only pointers, hence the loop by
    // const reference.
    for (const SortExprUPtr& sort : {NamedS("Int"), ArrayS(IntS(), NamedS("T"))}) {
        try {
            sort->ToMangleString();
            ADD_FAILURE() << "no exception";
        } catch (const PelorinParserException& e) {
            EXPECT_STREQ(e.what(), "Internal: Tried to call NamedSortExpr::ToMangleString()");
        }
    }
}

TEST(SortCloneTest, DeepCopySurvivesTheOriginal) {
    auto original = std::make_unique<ArraySortExpr>(At(7, 8), ArrayS(IntS(), BVS(3)), ArrayS(EnumS("E", {"b", "a"}), BoolS()));
    std::unique_ptr<SortExpr> copy = original->Clone();
    auto* array = dynamic_cast<ArraySortExpr*>(copy.get());
    ASSERT_NE(array, nullptr);
    EXPECT_NE(array->DomainSort.get(), original->DomainSort.get());
    EXPECT_EQ(copy->Location.LineNum, 7);
    EXPECT_EQ(copy->Location.ColNum, 8);
    // Taken before the reset, as the values to compare with cannot come from a destroyed tree.
    // After it, a child shared by the two trees would be read from freed memory.
    const std::string mangle = original->ToMangleString();
    const uint32_t hash = original->Hash();
    original.reset();

    EXPECT_EQ(copy->ToMangleString(), mangle);
    EXPECT_EQ(copy->Hash(), hash);
    const auto& inner = static_cast<const ArraySortExpr&>(*array->RangeSort);
    const auto& enumSort = static_cast<const EnumSortExpr&>(*inner.DomainSort);
    EXPECT_EQ(enumSort.EnumSortName, "E");
    // The vector keeps the order as written, b before a, while the set holds the same names
    // sorted; the clone has to carry both.
    EXPECT_EQ(enumSort.EnumConstructors, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(enumSort.EnumConstructorSet, (std::set<std::string>{"a", "b"}));
}

// Literals of the built-in sorts share one sort each; a wide bit-vector or a sort given by the
// caller is the literal's own, copied by a clone and freed with it (sanitizer builds check).
TEST(LiteralSortRefTest, SharedSortsStaySharedOwnedOnesAreCopied) {
    // Make is a factory because the loop needs two separately made references per row. Widths 64
    // and 65 sit on either side of the limit for shared bit-vector sorts.
    const struct {
        const char* Label;
        std::function<LiteralSortRef()> Make;
        bool Shared;
        const char* Mangle;
    } cases[] = {
        {"Int", [] { return LiteralSortRef::Shared(SORTKIND_INT); }, true, "Int"},
        {"Real", [] { return LiteralSortRef::Shared(SORTKIND_REAL); }, true, "Real"},
        {"Bool", [] { return LiteralSortRef::Shared(SORTKIND_BOOL); }, true, "Bool"},
        {"String", [] { return LiteralSortRef::Shared(SORTKIND_STRING); }, true, "String"},
        {"BV1", [] { return LiteralSortRef::BitVector(1); }, true, "BV1"},
        {"BV64", [] { return LiteralSortRef::BitVector(64); }, true, "BV64"},
        {"BV65", [] { return LiteralSortRef::BitVector(65); }, false, "BV65"},
        {"given", [] { return LiteralSortRef(BVS(8)); }, false, "BV8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        LiteralSortRef first = c.Make();
        LiteralSortRef second = c.Make();
        EXPECT_EQ(first.IsShared(), c.Shared);
        EXPECT_EQ(first.get() == second.get(), c.Shared);
        EXPECT_EQ(first->Location.ToString(), "Line: -1, Col: -1");
        LiteralSortRef copy = first.Clone();
        EXPECT_EQ(copy.get() == first.get(), c.Shared);
        EXPECT_EQ(copy.IsShared(), c.Shared);
        first = std::move(second); // frees what first owned
        second = LiteralSortRef();
        EXPECT_TRUE(second == nullptr);
        // By now the sort that first started with is gone if it was owned, so copy has to live on
        // a sort of its own.
        EXPECT_EQ(copy->ToMangleString(), c.Mangle);
        EXPECT_TRUE(copy->Equals(*first));
    }
}

TEST(SortExprPtrTest, EqualSortsCountOnceInAHashSet) {
    std::vector<SortExprUPtr> sorts;
    sorts.push_back(BVS(8));
    sorts.push_back(BVS(8));
    sorts.push_back(BVS(9));
    sorts.push_back(EnumS("", {"a", "b"}));
    sorts.push_back(EnumS("", {"b", "a"}));
    sorts.push_back(ArrayS(IntS(), IntS()));
    sorts.push_back(ArrayS(std::make_unique<IntSortExpr>(At(1, 1)), IntS()));
    std::unordered_set<const SortExpr*, SortExprPtrHash, SortExprPtrEquals> set;
    for (const SortExprUPtr& sort : sorts) {
        set.insert(sort.get());
    }
    // Seven pointers collapse to four: BV8, BV9, one enum and one array. The two enums differ in
    // constructor order and the two arrays in the location of their domain, neither of which
    // counts. The set stores plain pointers, so sorts must outlive it.
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(SortExprPtrHash()(sorts[2].get()), sorts[2]->Hash());
}

} // namespace
} // namespace PelorinTest
