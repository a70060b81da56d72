/*
 * Checks how the symbol table builds its keys, nests its scopes, copies what is bound and resolves
 * sort names. The tests climb from a single entry to one scope, then to the whole table, its clone
 * and the guard that lends it a scope. A function lookup turns the name and the resolved argument
 * sorts into a text key and searches for it from the innermost scope outward, so many expectations
 * spell that key out. Errors are compared by their full text. Sorts go in as borrowed pointers,
 * and some tests free them early to show that the table does not depend on them.
 */
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace PelorinTest {
namespace {

/// The message of the SymbolTableException that action throws ("" when it throws none).
std::string ErrorOf(const std::function<void()>& action) {
    // Another exception type is not caught here and fails the running test, so a matching string
    // shows both that the table threw and what it said.
    try {
        action();
    } catch (const SymbolTableException& e) {
        return e.what();
    }
    return "";
}

// The result only borrows the sorts, so their owner must outlive it. When the list is a temporary
// written inside a call, it lives until the full expression ends, which covers that call.
std::vector<const SortExpr*> Raw(const std::vector<SortExprUPtr>& sorts) {
    std::vector<const SortExpr*> raw;
    for (const SortExprUPtr& sort : sorts) {
        raw.push_back(sort.get());
    }
    return raw;
}

// The text stops after the opening quote. Each test appends the key and the closing quote, and the
// key may be longer than the name that was bound.
const std::string kRedeclared = "Error: Redeclaration of identifier \"";

TEST(SymbolTableEntryTest, ConstructorsAndAccessorErrors) {
    // These two kinds carry more than a sort, a bound term or a definition, so the constructor
    // that takes a kind and a sort refuses them.
    for (SymtabEntryKind kind : {STENTRY_LET_VARIABLE, STENTRY_USER_FUNCTION}) {
        EXPECT_EQ(ErrorOf([&] { SymbolTableEntry entry(kind, IntS()); }),
                  "INTERNAL: Wrong constructor called on SymbolTableEntry");
    }

    // Asking a plain variable for a definition or an invariant sort throws instead of returning
    // null, so callers must check the kind first.
    SymbolTableEntry variable(STENTRY_VARIABLE, IntS());
    EXPECT_EQ(ErrorOf([&] { variable.GetFunDef(); }),
              "INTERNAL: Called SymbolTableEntry::GetFunDef() on non function STE");
    EXPECT_EQ(ErrorOf([&] { variable.GetInvSort(); }),
              "INTERNAL: Called SymbolTableEntry::GetInvSort() on non synth-inv STE");

    // The user-function entry builds its sort from the sorts as written.
    SymbolTableEntry userFun(MakeFunDef());
    EXPECT_EQ(userFun.GetKind(), STENTRY_USER_FUNCTION);
    EXPECT_EQ(userFun.GetFunDef()->FunName, "f");
    // N stays a named sort here, because an entry has no table through which it could resolve the
    // name.
    EXPECT_TRUE(userFun.GetSort()->Equals(*FunS(ListOf<const SortExpr>(IntS(), NamedS("N")), IntS())));
    EXPECT_EQ(ErrorOf([&] { userFun.GetInvSort(); }),
              "INTERNAL: Called SymbolTableEntry::GetInvSort() on non synth-inv STE");

    // An invariant entry keeps its sort apart: GetSort() gives null and only GetInvSort() reaches
    // it. GetFunDef() returns null for this kind, while it throws for a variable.
    SymbolTableEntry invariant(std::make_unique<FunSortExpr>(SourceLocation::None, ListOf<const SortExpr>(IntS()), BoolS()));
    EXPECT_EQ(invariant.GetKind(), STENTRY_SYNTH_INVARIANT);
    EXPECT_EQ(invariant.GetSort(), nullptr);
    EXPECT_EQ(invariant.GetFunDef(), nullptr);
    EXPECT_EQ(invariant.GetInvSort()->ToMangleString(), "Int->Bool");
}

TEST(SymbolTableScopeTest, RedeclarationAndNullEntries) {
    SymbolTableScope scope;
    scope.CheckedBind("x", std::make_unique<SymbolTableEntry>(STENTRY_VARIABLE, IntS()));
    // The refused bind must leave the first entry in place, so the kind is read again after the
    // error.
    EXPECT_EQ(ErrorOf([&] { scope.CheckedBind("x", std::make_unique<SymbolTableEntry>(STENTRY_ARGUMENT, BoolS())); }),
              kRedeclared + "x\"");
    EXPECT_EQ(scope.Lookup("x")->GetKind(), STENTRY_VARIABLE);

    // A key mapped to null counts as unbound and may be bound.
    scope.CheckedBind("y", nullptr);
    // Lookup gives null both for a key mapped to null and for one that was never bound, such as
    // "z" below, so a caller cannot tell the two apart.
    EXPECT_EQ(scope.Lookup("y"), nullptr);
    scope.CheckedBind("y", std::make_unique<SymbolTableEntry>(STENTRY_VARIABLE, BoolS()));
    EXPECT_EQ(scope.Lookup("y")->GetSort()->ToMangleString(), "Bool");
    EXPECT_EQ(scope.Lookup("z"), nullptr);
}

TEST(SymbolTableTest, ScopingAndShadowing) {
    SymbolTable table;
    // A new table already holds its global scope, which is why the count starts at 1 and not at 0.
    ASSERT_EQ(table.ScopeCount(), 1u);
    table.BindVariable("a", IntS().get());
    table.Push();
    table.BindFormal("a", BoolS().get()); // shadows, accepted in an inner scope
    EXPECT_EQ(table.Lookup("a")->GetKind(), STENTRY_ARGUMENT);
    // Only the innermost scope is tested for a clash. It already holds "a" as an argument, so this
    // bind fails, while the bind above passed although the global scope had "a".
    EXPECT_EQ(ErrorOf([&] { table.BindVariable("a", IntS().get()); }), kRedeclared + "a\"");
    table.Push();
    table.Innermost().CheckedBind("a", nullptr); // skipped by Lookup
    EXPECT_EQ(table.Lookup("a")->GetKind(), STENTRY_ARGUMENT);
    table.Pop();
    // Pop() hands the scope to the caller with its bindings intact, so they can still be read
    // after the table has let go of it.
    std::unique_ptr<SymbolTableScope> inner = table.Pop();
    EXPECT_EQ(inner->Lookup("a")->GetKind(), STENTRY_ARGUMENT);
    EXPECT_EQ(table.Lookup("a")->GetKind(), STENTRY_VARIABLE);
    EXPECT_EQ(table.Lookup("b"), nullptr);

    // The global scope cannot be popped. The refused call must change nothing, which the count and
    // a fresh bind afterwards confirm.
    EXPECT_EQ(ErrorOf([&] { table.Pop(); }), "Error: SymbolTable::Pop(), tried to pop too many scopes");
    EXPECT_EQ(table.ScopeCount(), 1u);
    table.BindVariable("b", IntS().get());
    EXPECT_NE(table.Lookup("b"), nullptr);
}

TEST(SymbolTableTest, BindingsStoreTheirOwnCopies) {
    SymbolTable table;
    {
        // The sorts die at the end of this block. The lookups after it would read freed memory if
        // the table had kept the callers' pointers.
        SortExprUPtr sort = ArrayS(IntS(), BVS(4));
        table.BindVariable("v", sort.get());
        std::vector<SortExprUPtr> args;
        args.push_back(IntS());
        SortExprUPtr ret = BoolS();
        table.BindUninterpretedFun("u", Raw(args), ret.get());
        EXPECT_NE(table.Lookup("v")->GetSort(), sort.get());
    }
    // The second sort given to ArrayS comes first in the mangled text: Int and BV4 become
    // Array_BV4_of_Int.
    EXPECT_EQ(table.Lookup("v")->GetSort()->ToMangleString(), "Array_BV4_of_Int");
    // A function key is the name followed by "_@_" and the mangled sort of each argument. The
    // result sort Bool shows in the entry's sort but not in the key.
    EXPECT_EQ(table.Lookup("u_@_Int")->GetSort()->ToMangleString(), "Int->Bool");
}

TEST(SymbolTableTest, FunctionKeys) {
    SymbolTable table;
    SortExprUPtr s = IntS();
    // S stands for Int, so the row for "f" can show that names are resolved before they enter a
    // key.
    table.BindSort("S", s.get());
    struct Case {
        const char* Name;
        std::vector<SortExprUPtr> Args;
        const char* Key;
    };
    // Some names put at most two argument sorts in their key: "+" with three Ints gives the same
    // key as with two. The start of the name decides this, since "origin", "orx" and "+1" are cut
    // as well, while "o" and "-" keep all three. A shorter list is not padded, as "and" with one
    // Bool shows, and an empty one leaves the bare name. An enum contributes its name without its
    // constructors, and the width 4294967295 must print as an unsigned number.
    Case cases[] = {
        {"+", ListOf<const SortExpr>(IntS(), IntS(), IntS()), "+_@_Int_@_Int"},
        {"+", ListOf<const SortExpr>(IntS(), IntS()), "+_@_Int_@_Int"},
        {"not", ListOf<const SortExpr>(BoolS()), "not_@_Bool"},
        {"c", {}, "c"},
        {"origin", ListOf<const SortExpr>(IntS(), BoolS(), RealS()), "origin_@_Int_@_Bool"},
        {"orx", ListOf<const SortExpr>(IntS(), IntS(), IntS()), "orx_@_Int_@_Int"},
        {"+1", ListOf<const SortExpr>(IntS(), IntS(), IntS()), "+1_@_Int_@_Int"},
        {"xor", ListOf<const SortExpr>(BoolS(), BoolS(), BoolS()), "xor_@_Bool_@_Bool"},
        {"*", ListOf<const SortExpr>(RealS(), RealS(), RealS(), RealS()), "*_@_Real_@_Real"},
        {"and", ListOf<const SortExpr>(BoolS()), "and_@_Bool"},
        {"o", ListOf<const SortExpr>(IntS(), IntS(), IntS()), "o_@_Int_@_Int_@_Int"},
        {"-", ListOf<const SortExpr>(IntS(), IntS(), IntS()), "-_@_Int_@_Int_@_Int"},
        {"f", ListOf<const SortExpr>(NamedS("S"), ArrayS(IntS(), BVS(3))), "f_@_Int_@_Array_BV3_of_Int"},
        {"g", ListOf<const SortExpr>(BVS(10), BVS(0), BVS(4294967295u)), "g_@_BV10_@_BV0_@_BV4294967295"},
        {"h", ListOf<const SortExpr>(StringS(), RealS(), EnumS("E", {"A"})), "h_@_String_@_Real_@_EnumSort_E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.MangleFunName(c.Name, Raw(c.Args)), c.Key) << c.Name;
    }
}

TEST(SymbolTableTest, LookupFunFindsOnlyFunctionKinds) {
    SymbolTable table;
    std::vector<SortExprUPtr> two = ListOf<const SortExpr>(IntS(), IntS());
    SortExprUPtr intSort = IntS();
    table.BindTheoryFun("+", Raw(two), intSort.get());
    table.BindTheoryFun("-", Raw(two), intSort.get());
    table.BindSynthFun("s", Raw(two), intSort.get());
    table.BindVariable("v_@_Int", intSort.get()); // a variable under a function key
    table.BindSort("T", intSort.get());

    std::vector<SortExprUPtr> three = ListOf<const SortExpr>(IntS(), IntS(), IntS());
    std::vector<SortExprUPtr> four = ListOf<const SortExpr>(IntS(), IntS(), IntS(), IntS());
    // The key for three Ints is cut to +_@_Int_@_Int, the key bound above. Four arguments
    // therefore reach the very same entry, which the next line checks by pointer.
    EXPECT_EQ(table.LookupFun("+", Raw(three))->GetKind(), STENTRY_THEORY_FUNCTION);
    EXPECT_EQ(table.LookupFun("+", Raw(four)), table.LookupFun("+", Raw(two)));
    // "-" is not cut, so three arguments ask for -_@_Int_@_Int_@_Int, which nobody has bound.
    EXPECT_EQ(table.LookupFun("-", Raw(three)), nullptr);
    EXPECT_EQ(table.LookupFun("s", Raw(two))->GetKind(), STENTRY_SYNTH_FUNCTION);
    // The key v_@_Int exists but belongs to a variable. LookupFun tests the kind of what it finds
    // and answers null.
    EXPECT_EQ(table.LookupFun("v", Raw(ListOf<const SortExpr>(IntS()))), nullptr);

    // Sort names live under their own key.
    EXPECT_EQ(table.LookupSort("T")->GetKind(), STENTRY_SORT);
    EXPECT_EQ(table.Lookup("T"), nullptr);
    EXPECT_NE(table.Lookup("T_@S"), nullptr);
    EXPECT_EQ(table.LookupSort("v_@_Int"), nullptr);
    // The error shows the full sort key with its "_@S" suffix, not the name as given.
    EXPECT_EQ(ErrorOf([&] { table.BindSort("T", intSort.get()); }), kRedeclared + "T_@S\"");
}

TEST(SymbolTableTest, FixableNamesClashOnTheirFirstTwoArgumentSorts) {
    SymbolTable table;
    SortExprUPtr intSort = IntS();
    // The three arguments Int, Int and Bool shorten to the key origin_@_Int_@_Int. The next bind
    // differs only in its third sort, which the key does not hold, and so it clashes.
    table.BindUserFun(std::make_unique<FunDefCmd>(
        At(1, 1), "origin", ListOf<ArgSortPair>(Arg("a", IntS()), Arg("b", IntS()), Arg("c", BoolS())), IntS(),
        Sym("a"), nullptr));
    EXPECT_EQ(ErrorOf([&] {
                  table.BindUninterpretedFun("origin", Raw(ListOf<const SortExpr>(IntS(), IntS(), RealS())),
                                             intSort.get());
              }),
              kRedeclared + "origin_@_Int_@_Int\"");
    // Two arguments are enough to find this function of three. A caller that cares about the
    // number of arguments has to compare the entry's sort, which still lists all of them.
    const SymbolTableEntry* call = table.LookupFun("origin", Raw(ListOf<const SortExpr>(IntS(), IntS())));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetKind(), STENTRY_USER_FUNCTION);
    EXPECT_EQ(call->GetSort()->ToMangleString(), "Int->Int->Bool->Int");
}

TEST(SymbolTableTest, InnerFunctionKeysHideOuterOnes) {
    SymbolTable table;
    SortExprUPtr intSort = IntS();
    // Without arguments the key is just "g", so both functions compete for one key and the inner
    // scope wins until it is popped.
    table.BindUninterpretedFun("g", {}, intSort.get());
    table.Push();
    table.BindSynthFun("g", {}, intSort.get());
    EXPECT_EQ(table.LookupFun("g", {})->GetKind(), STENTRY_SYNTH_FUNCTION);
    table.Pop();
    EXPECT_EQ(table.LookupFun("g", {})->GetKind(), STENTRY_UNINTERPRETED_FUNCTION);
    // A nullary function shares its key with a variable of the same name.
    EXPECT_EQ(ErrorOf([&] { table.BindVariable("g", intSort.get()); }), kRedeclared + "g\"");
}

TEST(SymbolTableTest, ResolveSort) {
    SymbolTable table;
    // The names form a chain: C leads to B, B to A, and A to BV5. Resolving has to follow it to
    // the end and not stop after one step.
    SortExprUPtr bv = BVS(5);
    SortExprUPtr namedA = NamedS("A");
    table.BindSort("A", bv.get());
    table.BindSort("B", namedA.get());
    table.Push(); // sort definitions always go to the global scope
    SortExprUPtr namedB = NamedS("B");
    table.BindSort("C", namedB.get());
    table.Pop();

    const SortExpr* resolved = table.ResolveSort(NamedS("C").get());
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved, table.LookupSort("A")->GetSort()); // the table's own object, not a copy
    EXPECT_EQ(resolved->ToMangleString(), "BV5");
    SortExprUPtr plain = RealS();
    // A sort without names comes back as the pointer passed in, so its lifetime stays with the
    // caller and not with the table.
    EXPECT_EQ(table.ResolveSort(plain.get()), plain.get());

    const std::string nullText = "Interal: SymbolTable::ResolveSort() was called with a NULL argument";
    EXPECT_EQ(ErrorOf([&] { table.ResolveSort(nullptr); }), nullText);
    // A sort entry may hold a null sort. Following the name then ends at null and gives the same
    // error as a null argument.
    table.Global().CheckedBind("Empty_@S", std::make_unique<SymbolTableEntry>(STENTRY_SORT, nullptr));
    EXPECT_EQ(ErrorOf([&] { table.ResolveSort(NamedS("Empty").get()); }), nullText);
    EXPECT_EQ(ErrorOf([&] { table.ResolveSort(NamedS("T").get()); }),
              "Sort name \"T\" could not be resolved to anything meaningful.");
    // A variable named like the sort is no sort entry.
    table.BindVariable("U_@S", bv.get());
    // LookupFun must resolve U to build the key, so an unknown argument sort throws instead of
    // giving the null of an unknown function.
    EXPECT_EQ(ErrorOf([&] { table.LookupFun("f", Raw(ListOf<const SortExpr>(NamedS("U")))); }),
              "Sort name \"U\" could not be resolved to anything meaningful.");
}

TEST(SymbolTableTest, ResolveSortInsideArrays) {
    SymbolTable table;
    SortExprUPtr intSort = IntS();
    // A's own definition contains the name S, so replacing A by its definition is not enough: the
    // replacement has to be resolved in turn.
    SortExprUPtr arrayOfS = ArrayS(NamedS("S"), IntS());
    table.BindSort("S", intSort.get());
    table.BindSort("A", arrayOfS.get());
    struct Case {
        SortExprUPtr Sort;
        SortExprUPtr Resolved;
    };
    Case cases[] = {
        {ArrayS(NamedS("S"), IntS()), ArrayS(IntS(), IntS())},
        {ArrayS(BoolS(), NamedS("S")), ArrayS(BoolS(), IntS())},
        {NamedS("A"), ArrayS(IntS(), IntS())},
        {ArrayS(ArrayS(NamedS("S"), BoolS()), NamedS("A")),
         ArrayS(ArrayS(IntS(), BoolS()), ArrayS(IntS(), IntS()))},
        {ArrayS(IntS(), ArrayS(IntS(), ArrayS(BVS(4), NamedS("S")))),
         ArrayS(IntS(), ArrayS(IntS(), ArrayS(BVS(4), IntS())))},
    };
    for (const Case& c : cases) {
        const SortExpr* resolved = table.ResolveSort(c.Sort.get());
        ASSERT_NE(resolved, nullptr);
        EXPECT_TRUE(resolved->Equals(*c.Resolved)) << resolved->ToMangleString();
        EXPECT_EQ(resolved->ToMangleString(), c.Resolved->ToMangleString());
        // One resolved copy per distinct sort, however often it is asked for.
        EXPECT_EQ(table.ResolveSort(c.Sort.get()), resolved);
    }
    // Array(S, Int) and A are written differently but resolve to equal sorts, so both must yield
    // one shared object. Callers may then compare resolved array sorts by pointer here.
    EXPECT_EQ(table.ResolveSort(cases[0].Sort.get()), table.ResolveSort(cases[2].Sort.get()));
    SortExprUPtr plain = ArrayS(IntS(), ArrayS(BoolS(), IntS()));
    EXPECT_EQ(table.ResolveSort(plain.get()), plain.get());
    EXPECT_EQ(ErrorOf([&] { table.ResolveSort(ArrayS(IntS(), NamedS("T")).get()); }),
              "Sort name \"T\" could not be resolved to anything meaningful.");
}

TEST(SymbolTableTest, SynthInvBindsTwoEntriesOrNone) {
    SymbolTable table;
    std::vector<SortExprUPtr> args = ListOf<const SortExpr>(IntS(), BoolS());
    // One call makes two entries. The key inv_@_Int_@_Bool holds the sort in GetSort(), and the
    // bare name holds it in GetInvSort() only. Bool is added as the result, so Int and Bool give
    // Int->Bool->Bool.
    table.BindSynthInv("inv", Raw(args));
    const SymbolTableEntry* keyEntry = table.LookupFun("inv", Raw(args));
    ASSERT_NE(keyEntry, nullptr);
    EXPECT_EQ(keyEntry->GetKind(), STENTRY_SYNTH_INVARIANT);
    EXPECT_EQ(keyEntry->GetSort()->ToMangleString(), "Int->Bool->Bool");
    const SymbolTableEntry* nameEntry = table.Lookup("inv");
    ASSERT_NE(nameEntry, nullptr);
    EXPECT_EQ(nameEntry->GetSort(), nullptr);
    EXPECT_EQ(nameEntry->GetInvSort()->ToMangleString(), "Int->Bool->Bool");

    // The bare name is taken: the key entry must not stay behind.
    SortExprUPtr intSort = IntS();
    table.BindVariable("inv2", intSort.get());
    EXPECT_EQ(ErrorOf([&] { table.BindSynthInv("inv2", Raw(args)); }), kRedeclared + "inv2\"");
    EXPECT_EQ(table.Lookup("inv2_@_Int_@_Bool"), nullptr);
    // Both names are taken now, and the error names the function key, so that clash is reported
    // ahead of the one on the bare name.
    EXPECT_EQ(ErrorOf([&] { table.BindSynthInv("inv", Raw(args)); }), kRedeclared + "inv_@_Int_@_Bool\"");
}

TEST(SymbolTableTest, LetVariablesKeepTheirTermAndSort) {
    SymbolTable table;
    TermUPtr bound = IntLit("42");
    table.BindLetVariable("t", bound.get());
    // The caller's term is freed before the entry is read, so the entry must own a term of its
    // own. No sort was passed either: Int comes from the literal.
    bound.reset();
    const SymbolTableEntry* entry = table.Lookup("t");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetKind(), STENTRY_LET_VARIABLE);
    EXPECT_EQ(entry->GetSort()->ToMangleString(), "Int");
    EXPECT_EQ(static_cast<const LiteralTerm&>(*entry->GetLetBoundTerm()).TheLiteral->LiteralString, "42");
}

/// A table with one entry of every kind in its global scope and a variable in an inner scope.
std::unique_ptr<SymbolTable> MakeRichTable() {
    auto table = std::make_unique<SymbolTable>();
    SortExprUPtr intSort = IntS();
    std::vector<SortExprUPtr> one = ListOf<const SortExpr>(IntS());
    table->BindTheoryFun("abs", Raw(one), intSort.get());
    table->BindSort("S", intSort.get());
    table->BindVariable("v", intSort.get());
    table->BindFormal("a", intSort.get());
    // N has to be bound before the function below, whose signature uses it: making the function's
    // key resolves the argument sorts.
    table->BindSort("N", intSort.get());
    table->BindUserFun(MakeFunDef());
    table->BindSynthFun("s", Raw(one), intSort.get());
    table->BindSynthInv("inv", Raw(one));
    table->BindUninterpretedFun("u", Raw(one), intSort.get());
    TermUPtr bound = IntLit("7");
    table->BindLetVariable("t", bound.get());
    table->Push();
    table->BindVariable("inner", intSort.get());
    return table;
}

TEST(SymbolTableCloneTest, CopyFindsEveryKeyAndIsIndependent) {
    std::unique_ptr<SymbolTable> original = MakeRichTable();
    std::unique_ptr<SymbolTable> copy = original->Clone();
    // The clone places its copied scopes above a new, empty global scope, so two scopes become
    // three.
    ASSERT_EQ(copy->ScopeCount(), original->ScopeCount() + 1);
    EXPECT_EQ(copy->Global().BindingCount(), 0u);

    size_t keys = 0;
    for (size_t level = 0; level < original->ScopeCount(); ++level) {
        // Searching the copy by key works because no key occurs in both scopes of the rich table.
        // A shadowed key would be compared with the wrong entry. The ASSERT inside the lambda
        // leaves only this callback, so the remaining bindings are still visited.
        original->ScopeAt(level).ForEachBinding([&](const std::string& key, const SymbolTableEntry* entry) {
            ++keys;
            const SymbolTableEntry* found = copy->Lookup(key);
            ASSERT_NE(found, nullptr) << key;
            EXPECT_NE(found, entry);
            EXPECT_EQ(found->GetKind(), entry->GetKind()) << key;
            // The bare "inv" entry has a null sort, so the comparison must be skipped for it.
            if (entry->GetSort()) {
                ASSERT_NE(found->GetSort(), nullptr) << key;
                EXPECT_NE(found->GetSort(), entry->GetSort());
                EXPECT_TRUE(found->GetSort()->Equals(*entry->GetSort())) << key;
            }
        });
    }
    // Eleven keys are global, with "inv" counted twice for its two entries, and "inner" makes
    // twelve. A new bind in MakeRichTable changes this number.
    EXPECT_EQ(keys, 12u);

    SortExprUPtr boolSort = BoolS();
    copy->BindVariable("onlyInCopy", boolSort.get());
    copy->Pop();
    EXPECT_EQ(original->Lookup("onlyInCopy"), nullptr);
    EXPECT_NE(original->Lookup("inner"), nullptr);
    // With the original gone, the checks below can succeed reliably only if the copy shares no
    // memory with it.
    original.reset();

    // The key was made with N resolved; the rebuilt sort keeps N as written.
    const SymbolTableEntry* userFun = copy->LookupFun("f", Raw(ListOf<const SortExpr>(IntS(), IntS())));
    ASSERT_NE(userFun, nullptr);
    EXPECT_EQ(userFun->GetFunDef()->FunName, "f");
    EXPECT_TRUE(userFun->GetSort()->Equals(*FunS(ListOf<const SortExpr>(IntS(), NamedS("N")), IntS())));
    const SymbolTableEntry* let = copy->Lookup("t");
    EXPECT_EQ(static_cast<const LiteralTerm&>(*let->GetLetBoundTerm()).TheLiteral->LiteralString, "7");
    EXPECT_EQ(copy->Lookup("inv")->GetInvSort()->ToMangleString(), "Int->Bool");
    EXPECT_EQ(copy->LookupFun("inv", Raw(ListOf<const SortExpr>(IntS())))->GetSort()->ToMangleString(), "Int->Bool");
}

TEST(BorrowedScopeTest, TakesTheScopeBackOnEveryPath) {
    SymbolTable table;
    auto owned = ScopeWith("x", STENTRY_ARGUMENT);
    {
        // The guard gets a raw pointer while owned keeps the scope, so leaving the block must take
        // the scope out of the table without deleting it.
        BorrowedScope guard(&table, owned.get());
        EXPECT_EQ(table.ScopeCount(), 2u);
        EXPECT_EQ(table.Lookup("x")->GetKind(), STENTRY_ARGUMENT);
    }
    EXPECT_EQ(table.ScopeCount(), 1u);
    EXPECT_EQ(table.Lookup("x"), nullptr);

    // An exception leaves two scopes of the table above the borrowed one.
    try {
        // The table grows from one scope to four before the throw. While the stack unwinds, the
        // guard has to drop the two upper scopes as well as its own to get back to one.
        BorrowedScope guard(&table, owned.get());
        table.Push();
        table.Push();
        throw SymbolTableException("late failure");
    } catch (const SymbolTableException&) {
    }
    EXPECT_EQ(table.ScopeCount(), 1u);
    // The node still owns a usable scope (a double delete would show under the sanitizers).
    EXPECT_EQ(owned->Lookup("x")->GetKind(), STENTRY_ARGUMENT);
}

} // namespace
} // namespace PelorinTest
