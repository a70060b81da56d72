#include "ParseSupport.h"

#include "LogicSymbolLoader.h"
#include "SymbolTable.h"
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PelorinTest {
namespace {

using namespace PelorinParser;

class LogicSymbolLoaderTest : public FreshRegistryTest {
protected:
    size_t GlobalBindings(const SymbolTable& table) const { return table.Scopes.front()->Bindings.size(); }

    /// The result sort of the theory function bound under the key, or "" when there is none.
    std::string Result(const SymbolTable& table, const std::string& key) const {
        const SymbolTableEntry* entry = table.Scopes.front()->Lookup(key);
        if (entry == nullptr) {
            return "";
        }
        EXPECT_EQ(entry->GetKind(), STENTRY_THEORY_FUNCTION) << key;
        return static_cast<const FunSortExpr*>(entry->GetSort())->RetSort->ToMangleString();
    }
};

TEST_F(LogicSymbolLoaderTest, LoadsEveryTheory) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);

    // Core 11, 64 widths of 35 bit-vector functions, integers 14, reals 14, strings 11.
    EXPECT_EQ(GlobalBindings(table), 11u + 64u * 35u + 14u + 14u + 11u);
    EXPECT_EQ(LogicSymbolLoader::RegisteredTypes.Size(), 3u + 64u);
    EXPECT_TRUE(LogicSymbolLoader::BVLoaded);
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(BoolSortExpr()));
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(IntSortExpr()));
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(RealSortExpr()));
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(BVSortExpr(SourceLocation::None, 64)));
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
        {"distinct_@_Int_@_Int", ""},
    };
    for (const auto& s : signatures) {
        EXPECT_EQ(Result(table, s.Key), s.Result) << s.Key;
    }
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

    LogicSymbolLoader::ResetRegistry();
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());
    EXPECT_FALSE(LogicSymbolLoader::BVLoaded);
    SymbolTable third;
    LogicSymbolLoader::LoadTheories(&third);
    EXPECT_EQ(Result(third, "bvadd_@_BV8_@_BV8"), "BV8");
}

TEST_F(LogicSymbolLoaderTest, RegisterSortBindsOncePerSort) {
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    const size_t loaded = GlobalBindings(table);

    const struct {
        SortExprUPtr Sort;
        size_t NewBindings;
        const char* Key;
        const char* Result;
    } cases[] = {
        {BVS(8), 0, "bvadd_@_BV8_@_BV8", "BV8"},
        {BVS(65), 35, "bvadd_@_BV65_@_BV65", "BV65"},
        {BVS(65), 0, "bvmul_@_BV65_@_BV65", "BV65"},
        {StringS(), 2, "=_@_String_@_String", "Bool"},
        {StringS(), 0, "ite_@_Bool_@_String_@_String", "String"},
        {EnumS("Color", {"Red", "Green"}), 2, "ite_@_Bool_@_EnumSort_Color_@_EnumSort_Color", "EnumSort_Color"},
        {EnumS("Color", {"Green", "Red", "Red"}), 0, "=_@_EnumSort_Color_@_EnumSort_Color", "Bool"},
        {ArrayS(IntS(), BoolS()), 4, "select_@_Array_Bool_of_Int_@_Int", "Bool"},
        {ArrayS(IntS(), BoolS()), 0, "store_@_Array_Bool_of_Int_@_Int_@_Bool", "Array_Bool_of_Int"},
    };
    size_t expected = loaded;
    for (const auto& c : cases) {
        LogicSymbolLoader::RegisterSort(&table, c.Sort.get());
        expected += c.NewBindings;
        EXPECT_EQ(GlobalBindings(table), expected) << c.Key;
        EXPECT_EQ(Result(table, c.Key), c.Result) << c.Key;
    }

    // An alias resolves to the registered sort and binds nothing new.
    table.BindSort("Colour", EnumS("Color", {"Red", "Green"}).get());
    const size_t before = GlobalBindings(table);
    LogicSymbolLoader::RegisterSort(&table, NamedS("Colour").get());
    EXPECT_EQ(GlobalBindings(table), before);
}

TEST_F(LogicSymbolLoaderTest, BitVectorBeforeAnyLoadGetsOnlyEqualityAndIte) {
    SymbolTable table;
    LogicSymbolLoader::RegisterSort(&table, BVS(8).get());
    EXPECT_EQ(GlobalBindings(table), 2u);
    EXPECT_EQ(Result(table, "=_@_BV8_@_BV8"), "Bool");
    EXPECT_EQ(Result(table, "bvadd_@_BV8_@_BV8"), "");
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
