#include "ParseSupport.h"

#include "LogicSymbolLoader.h"
#include "SymbolTable.h"
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace PelorinTest {
namespace {

using namespace PelorinParser;

class LogicSymbolLoaderTest : public FreshRegistryTest {
protected:
    /// The result sort of the theory function bound under the key, or "" when there is none.
    std::string Result(const SymbolTable& table, const std::string& key) const {
        const SymbolTableEntry* entry = table.Lookup(key);
        if (entry == nullptr) {
            return "";
        }
        EXPECT_EQ(entry->GetKind(), STENTRY_THEORY_FUNCTION) << key;
        return static_cast<const FunSortExpr*>(entry->GetSort())->RetSort->ToMangleString();
    }

    /// The text of the error that the action throws, or "" when it throws none.
    template <typename Action>
    std::string ErrorOf(Action action) const {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(LogicSymbolLoaderTest, LoadsEveryTheory) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);

    EXPECT_TRUE(LogicSymbolLoader::BVLoaded);
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(BoolSortExpr()));
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(IntSortExpr()));
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(RealSortExpr()));
    EXPECT_FALSE(LogicSymbolLoader::RegisteredTypes.Contains(StringSortExpr()));
    EXPECT_FALSE(LogicSymbolLoader::RegisteredTypes.Contains(BVSortExpr(SourceLocation::None, 65)));

    const struct {
        const char* Key;
        const char* Result;
    } signatures[] = {
        {"=>_@_Bool_@_Bool", "Bool"},
        {"not_@_Bool", "Bool"},
        {"ite_@_Bool_@_Bool_@_Bool", "Bool"},
        {"distinct_@_BV1_@_BV1", "Bool"},
        {"bvadd_@_BV64_@_BV64", "BV64"},
        {"bvult_@_BV7_@_BV7", "Bool"},
        {"bvcomp_@_BV8_@_BV8", "BV8"},
        {"bvnot_@_BV32", "BV32"},
        {"bv2nat_@_BV16", "Int"},
        {"ite_@_Bool_@_BV3_@_BV3", "BV3"},
        {"=_@_BV64_@_BV64", "Bool"},
        {"-_@_Int", "Int"},
        {"-_@_Int_@_Int", "Int"},
        {"abs_@_Int", "Int"},
        {"<=_@_Int_@_Int", "Bool"},
        {"ite_@_Bool_@_Int_@_Int", "Int"},
        {"/_@_Real_@_Real", "Real"},
        {"to_real_@_Int", "Real"},
        {"to_int_@_Real", "Int"},
        {"is_int_@_Real", "Bool"},
        {"str.substr_@_String_@_Int_@_Int", "String"},
        {"str.indexof_@_String_@_String_@_Int", "Int"},
        {"int.to.str_@_Int", "String"},
        {"str.at_@_String_@_Int", "String"},
        // Not bound until a program uses the sort.
        {"=_@_String_@_String", ""},
        {"bvadd_@_BV65_@_BV65", ""},
        {"bvadd_@_BV0_@_BV0", ""},
        {"bvadd_@_BV8_@_BV16", ""},
        {"distinct_@_Int_@_Int", ""},
        // Near misses of theory keys.
        {"bvadd_@_BV08_@_BV08", ""},
        {"bvadd_@_BV8", ""},
        {"bvadd_@_BV8_@_BV8_@_BV8", ""},
        {"bvadd_@_BV8_@_", ""},
        {"bvadd_@_BV8_@_BV8x", ""},
        {"bvadd_@_BV640_@_BV640", ""},
        {"bvadd_@_BV", ""},
        {"not_@_Boolean", ""},
        {"not_@_Bool_@_Bool", ""},
        {"not", ""},
        {"not_@_", ""},
        {"no_@_Bool", ""},
        {"nott_@_Bool", ""},
        {"_@_Bool", ""},
        {"=_@_Bool_@_Int", ""},
    };
    for (const auto& s : signatures) {
        EXPECT_EQ(Result(table, s.Key), s.Result) << s.Key;
    }
}

// However the widths are bound, every one of them answers lookups by sorts and by key, from the
// table or from its global scope, and is in the registry.
TEST_F(LogicSymbolLoaderTest, EveryWidthFromOneToSixtyFour) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    const SortExprUPtr boolSort = BoolS();
    for (uint32_t width = 1; width <= 64; ++width) {
        const SortExprUPtr bv = BVS(width);
        const std::string mangled = bv->ToMangleString();
        EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(*bv)) << width;
        const SymbolTableEntry* ite = table.LookupFun("ite", {boolSort.get(), bv.get(), bv.get()});
        ASSERT_NE(ite, nullptr) << width;
        EXPECT_TRUE(static_cast<const FunSortExpr*>(ite->GetSort())->RetSort->Equals(*bv)) << width;
        EXPECT_EQ(Result(table, "bvsmod_@_" + mangled + "_@_" + mangled), mangled);
        EXPECT_NE(table.Global().Lookup("bvredor_@_" + mangled), nullptr) << width;
        EXPECT_EQ(table.LookupFun("bvadd", {bv.get()}), nullptr) << width;
    }
}

// A declaration under the key of a bit-vector function clashes with it, whether or not anything
// looked the width up before; so does one in a copy of the table made before any use.
TEST_F(LogicSymbolLoaderTest, BitVectorFunctionsClashWithDeclarations) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    const SortExprUPtr bv8 = BVS(8);
    const SortExprUPtr bv12 = BVS(12);
    EXPECT_EQ(ErrorOf([&] { table.BindUninterpretedFun("bvadd", {bv8.get(), bv8.get()}, bv8.get()); }),
              "Error: Redeclaration of identifier \"bvadd_@_BV8_@_BV8\"");
    EXPECT_EQ(ErrorOf([&] { table.BindSynthFun("ite", {BoolS().get(), bv12.get(), bv12.get()}, bv12.get()); }),
              "Error: Redeclaration of identifier \"ite_@_Bool_@_BV12_@_BV12\"");
    EXPECT_EQ(ErrorOf([&] { table.BindUninterpretedFun("bvadd", {bv8.get(), bv12.get()}, bv8.get()); }), "");

    std::unique_ptr<SymbolTable> copy = table.Clone();
    const SortExprUPtr bv40 = BVS(40);
    EXPECT_EQ(ErrorOf([&] { copy->BindUninterpretedFun("bvnot", {bv40.get()}, bv40.get()); }),
              "Error: Redeclaration of identifier \"bvnot_@_BV40\"");
    EXPECT_EQ(Result(*copy, "bvmul_@_BV40_@_BV40"), "BV40");
    EXPECT_EQ(Result(*copy, "bvmul_@_BV41_@_BV41"), "BV41");
    EXPECT_EQ(Result(table, "bvmul_@_BV40_@_BV40"), "BV40");
}

// The theory functions are made once for the process: tables and their copies share them.
TEST_F(LogicSymbolLoaderTest, TablesShareTheirTheoryFunctions) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    const SymbolTableEntry* bvadd = table.Lookup("bvadd_@_BV8_@_BV8");
    const SymbolTableEntry* plus = table.Lookup("+_@_Int_@_Int");
    ASSERT_NE(bvadd, nullptr);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(table.Clone()->Lookup("bvadd_@_BV8_@_BV8"), bvadd);

    LogicSymbolLoader::ResetRegistry();
    SymbolTable other;
    LogicSymbolLoader::LoadTheories(&other);
    EXPECT_EQ(other.Lookup("bvadd_@_BV8_@_BV8"), bvadd);
    EXPECT_EQ(other.Lookup("+_@_Int_@_Int"), plus);
    EXPECT_NE(other.Lookup("bvadd_@_BV9_@_BV9"), bvadd);
}

// An application is looked up by its name and sorts without building the key; both ways must
// find the same entry, theory function or not, for every arity and sort a theory could take.
TEST_F(LogicSymbolLoaderTest, LookupsBySortsAndByKeyAgree) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    std::vector<SortExprUPtr> sorts;
    sorts.push_back(BoolS());
    sorts.push_back(IntS());
    sorts.push_back(RealS());
    sorts.push_back(StringS());
    sorts.push_back(BVS(1));
    sorts.push_back(BVS(8));
    sorts.push_back(BVS(64));
    sorts.push_back(BVS(65));
    sorts.push_back(EnumS("E", {"A"}));
    sorts.push_back(NamedS("Byte"));
    for (const auto& sort : sorts) {
        if (sort->Kind != SORTKIND_NAMED) {
            LogicSymbolLoader::RegisterSort(&table, sort.get());
        }
    }
    table.BindSort("Byte", BVS(8).get());
    const SortExprUPtr bv8 = BVS(8);
    table.BindUninterpretedFun("bvfoo", {bv8.get(), bv8.get()}, bv8.get());
    table.BindVariable("v_@_Int", IntS().get());

    const char* const names[] = {"and", "or", "=>", "not", "=", "ite", "distinct", "bvadd", "bvnot", "bv2nat",
                                 "bvfoo", "+", "-", "*", "/", "abs", "<=", "to_real", "to_int", "is_int",
                                 "str.len", "str.++", "str.substr", "str.indexof", "int.to.str", "select", "v", "nope"};
    size_t found = 0;
    std::vector<const SortExpr*> args;
    auto compareAll = [&] {
        for (const char* name : names) {
            for (size_t n = 0; n <= 3; ++n) {
                const size_t combinations = n == 0 ? 1 : n == 1 ? sorts.size() : n == 2 ? sorts.size() * sorts.size()
                                                                                         : sorts.size() * sorts.size() * sorts.size();
                for (size_t c = 0; c < combinations; ++c) {
                    args.clear();
                    for (size_t i = 0, rest = c; i < n; ++i, rest /= sorts.size()) {
                        args.push_back(sorts[rest % sorts.size()].get());
                    }
                    const SymbolTableEntry* byKey = table.Lookup(table.MangleFunName(name, args));
                    if (byKey != nullptr && !IsFunctionKind(byKey->GetKind())) {
                        byKey = nullptr;
                    }
                    const SymbolTableEntry* bySorts = table.LookupFun(name, args);
                    ASSERT_EQ(bySorts, byKey) << table.MangleFunName(name, args);
                    found += bySorts != nullptr;
                }
            }
        }
    };
    compareAll();
    EXPECT_GT(found, 60u); // not a comparison of nulls only

    // Scopes above the global one: one of variables only, then one that binds keys of theory
    // functions, which hide those.
    table.Push();
    table.BindVariable("x", IntS().get());
    compareAll();
    table.Push();
    const SortExprUPtr intSort = IntS();
    table.BindUninterpretedFun("+", {intSort.get(), intSort.get()}, BoolS().get());
    table.BindUninterpretedFun("bvadd", {bv8.get(), bv8.get()}, BoolS().get());
    compareAll();
    EXPECT_EQ(table.LookupFun("+", {intSort.get(), intSort.get()})->GetKind(), STENTRY_UNINTERPRETED_FUNCTION);
    EXPECT_EQ(table.LookupFun("-", {intSort.get(), intSort.get()})->GetKind(), STENTRY_THEORY_FUNCTION);
}

TEST_F(LogicSymbolLoaderTest, RegistrySurvivesTheTableUntilReset) {
    {
        SymbolTable first;
        LogicSymbolLoader::LoadTheories(&first);
    }
    // Without a reset the widths 1 to 64 count as loaded, so a second table gets none of them.
    SymbolTable second;
    LogicSymbolLoader::LoadTheories(&second);
    EXPECT_EQ(Result(second, "bvadd_@_BV8_@_BV8"), "");
    EXPECT_EQ(Result(second, "=_@_Int_@_Int"), "Bool");

    LogicSymbolLoader::ResetRegistry();
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());
    EXPECT_FALSE(LogicSymbolLoader::BVLoaded);
    SymbolTable third;
    LogicSymbolLoader::LoadTheories(&third);
    EXPECT_EQ(Result(third, "bvadd_@_BV8_@_BV8"), "BV8");
}

// A sort's functions are bound the first time an equal sort is registered: registering it again
// would otherwise fail as a redeclaration.
TEST_F(LogicSymbolLoaderTest, RegisterSortBindsOncePerSort) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);

    const struct {
        SortExprUPtr Sort;
        const char* Key;
        const char* Result;
    } cases[] = {
        {BVS(8), "bvadd_@_BV8_@_BV8", "BV8"},
        {BVS(65), "bvadd_@_BV65_@_BV65", "BV65"},
        {BVS(65), "bvmul_@_BV65_@_BV65", "BV65"},
        {StringS(), "=_@_String_@_String", "Bool"},
        {StringS(), "ite_@_Bool_@_String_@_String", "String"},
        {EnumS("Color", {"Red", "Green"}), "ite_@_Bool_@_EnumSort_Color_@_EnumSort_Color", "EnumSort_Color"},
        {EnumS("Color", {"Green", "Red", "Red"}), "=_@_EnumSort_Color_@_EnumSort_Color", "Bool"},
        {ArrayS(IntS(), BoolS()), "select_@_Array_Bool_of_Int_@_Int", "Bool"},
        {ArrayS(IntS(), BoolS()), "store_@_Array_Bool_of_Int_@_Int_@_Bool", "Array_Bool_of_Int"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { LogicSymbolLoader::RegisterSort(&table, c.Sort.get()); }), "") << c.Key;
        EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(*c.Sort)) << c.Key;
        EXPECT_EQ(Result(table, c.Key), c.Result) << c.Key;
    }
    // Strings and enumerations get equality and ite only.
    EXPECT_EQ(Result(table, "distinct_@_String_@_String"), "");
    EXPECT_EQ(Result(table, "select_@_EnumSort_Color_@_Int"), "");

    // An alias resolves to the registered sort and binds nothing new.
    table.BindSort("Colour", EnumS("Color", {"Red", "Green"}).get());
    EXPECT_EQ(ErrorOf([&] { LogicSymbolLoader::RegisterSort(&table, NamedS("Colour").get()); }), "");
}

TEST_F(LogicSymbolLoaderTest, BitVectorBeforeAnyLoadGetsOnlyEqualityAndIte) {
    SymbolTable table;
    LogicSymbolLoader::RegisterSort(&table, BVS(8).get());
    EXPECT_EQ(Result(table, "=_@_BV8_@_BV8"), "Bool");
    EXPECT_EQ(Result(table, "ite_@_Bool_@_BV8_@_BV8"), "BV8");
    EXPECT_EQ(Result(table, "bvadd_@_BV8_@_BV8"), "");
    EXPECT_EQ(Result(table, "distinct_@_BV8_@_BV8"), "");
    EXPECT_EQ(Result(table, "=_@_BV9_@_BV9"), "");
}

TEST_F(LogicSymbolLoaderTest, FailedRegistrationLeavesTheSortUnregistered) {
    SymbolTable table;
    table.BindTheoryFun("=", {StringS().get(), StringS().get()}, BoolS().get());
    EXPECT_THROW(LogicSymbolLoader::RegisterSort(&table, StringS().get()), SymbolTableException);
    EXPECT_FALSE(LogicSymbolLoader::RegisteredTypes.Contains(StringSortExpr()));
    EXPECT_THROW(LogicSymbolLoader::RegisterSort(&table, NamedS("Nowhere").get()), SymbolTableException);
}

} // namespace
} // namespace PelorinTest
