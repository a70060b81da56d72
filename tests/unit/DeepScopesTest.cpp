// Deep stacks of scopes, as nested lets make them: the table answers every lookup as a walk over
// all its scopes from the innermost one would, however it gets there, after any sequence of
// pushes, borrowed scopes, late bindings, erasures, pops and unwinding.

#include "ParseSupport.h"
#include "TreeFixtures.h"

#include "LogicSymbolLoader.h"
#include "ProcessState.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace PelorinTest {
namespace {

/// What a lookup finds when every scope is asked in turn, innermost first.
const SymbolTableEntry* WalkLookup(const SymbolTable& table, const std::string& key) {
    for (size_t level = table.ScopeCount(); level-- > 0;) {
        if (const SymbolTableEntry* entry = table.ScopeAt(level).Lookup(key)) {
            return entry;
        }
    }
    return nullptr;
}

/// The same for a function applied to arguments of these sorts: a scope answers with the theory
/// functions it holds first, then with its bindings; an application without arguments sees no
/// theory function.
const SymbolTableEntry* WalkLookupFun(const SymbolTable& table, const std::string& name,
                                      const std::vector<const SortExpr*>& args) {
    const std::string key = table.MangleFunName(name, args);
    for (size_t level = table.ScopeCount(); level-- > 0;) {
        const SymbolTableScope& scope = table.ScopeAt(level);
        const SymbolTableEntry* entry =
            args.empty() ? nullptr : TheoryFunctions::Find(key, scope.HeldTheories());
        if (entry == nullptr) {
            entry = scope.LookupBound(key);
        }
        if (entry != nullptr) {
            return IsFunctionKind(entry->GetKind()) ? entry : nullptr;
        }
    }
    return nullptr;
}

bool WalkMayBindInvariants(const SymbolTable& table) {
    for (size_t level = 0; level < table.ScopeCount(); ++level) {
        if (table.ScopeAt(level).MayBindInvariants()) {
            return true;
        }
    }
    return false;
}

// Besides short names, one that just fits a memo slot's text and two that do not.
const char* const kKeys[] = {"v", "x", "w", "f_@_Int", "+_@_Int_@_Int", "inv",
                             "a_name_of_thirty_nine_characters_012345",
                             "a_name_of_forty_characters_0123456789abc",
                             "a_name_that_is_a_good_deal_longer_than_any_memo_slot_holds"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

std::unique_ptr<SymbolTableEntry> EntryFor(const std::string& key, std::mt19937& random) {
    if (random() % 6 == 0) {
        return nullptr; // counts as unbound
    }
    if (key == "inv") {
        return std::make_unique<SymbolTableEntry>(
            std::make_unique<FunSortExpr>(SourceLocation::None, ListOf<const SortExpr>(IntS()), BoolS()));
    }
    if (key.find("_@_") != std::string::npos) {
        return std::make_unique<SymbolTableEntry>(
            random() % 2 ? STENTRY_UNINTERPRETED_FUNCTION : STENTRY_VARIABLE,
            FunS(ListOf<const SortExpr>(IntS(), IntS()), BVS(static_cast<uint32_t>(random() % 9 + 1))));
    }
    const SymtabEntryKind kinds[] = {STENTRY_VARIABLE, STENTRY_ARGUMENT, STENTRY_SYNTH_FUNCTION};
    return std::make_unique<SymbolTableEntry>(kinds[random() % 3], BVS(static_cast<uint32_t>(random() % 9 + 1)));
}

void BindSome(SymbolTableScope& scope, std::mt19937& random) {
    const std::string key = kKeys[random() % kKeyCount];
    try {
        scope.CheckedBind(key, EntryFor(key, random));
    } catch (const SymbolTableException&) {
        // bound in that scope already, or held there
    }
}

void ExpectSameAsWalk(const SymbolTable& table, const std::string& step) {
    const SortExprUPtr intSort = IntS();
    const std::vector<const SortExpr*> one = {intSort.get()};
    const std::vector<const SortExpr*> two = {intSort.get(), intSort.get()};
    const std::vector<const SortExpr*> three = {intSort.get(), intSort.get(), intSort.get()};
    for (const char* key : kKeys) {
        ASSERT_EQ(table.Lookup(key), WalkLookup(table, key)) << step << " " << key;
        // By a name of the tree, which the memo keeps by its handle.
        ASSERT_EQ(table.Lookup(PelorinParser::Name(key)), WalkLookup(table, key)) << step << " " << key;
    }
    ASSERT_EQ(table.Lookup("ite_@_Bool_@_Int_@_Int"), WalkLookup(table, "ite_@_Bool_@_Int_@_Int")) << step;
    ASSERT_EQ(table.LookupFun("f", one), WalkLookupFun(table, "f", one)) << step;
    ASSERT_EQ(table.LookupFun("+", two), WalkLookupFun(table, "+", two)) << step;
    ASSERT_EQ(table.LookupFun("+", three), WalkLookupFun(table, "+", three)) << step;
    ASSERT_EQ(table.LookupFun("v", {}), WalkLookupFun(table, "v", {})) << step;
    ASSERT_EQ(table.LookupFun("inv", {}), WalkLookupFun(table, "inv", {})) << step;
    ASSERT_EQ(table.MayBindInvariants(), WalkMayBindInvariants(table)) << step;
}

TEST(DeepScopesTest, LookupsAgreeWithAWalkOverEveryScope) {
    ResetProcessState();
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    std::mt19937 random(20261222);
    // Node-owned scopes lent to the table; guards[i] is null where level i + 1 is the table's own.
    std::vector<std::unique_ptr<SymbolTableScope>> nodeScopes;
    std::vector<std::unique_ptr<BorrowedScope>> guards;
    size_t deepest = 0;
    for (int step = 0; step < 3000; ++step) {
        const size_t depth = table.ScopeCount();
        switch (random() % 10) {
        case 0:
        case 1:
            if (depth < 48) {
                table.Push();
                guards.emplace_back();
            }
            break;
        case 2: {
            // A scope that comes with bindings, as a node's scope does on a later pass.
            nodeScopes.push_back(std::make_unique<SymbolTableScope>());
            for (int i = 0; i < 3; ++i) {
                BindSome(*nodeScopes.back(), random);
            }
            if (random() % 4 == 0) {
                nodeScopes.back()->HoldBaseTheories();
            }
            guards.push_back(std::make_unique<BorrowedScope>(&table, nodeScopes.back().get()));
            break;
        }
        case 3:
        case 4:
            BindSome(table.Innermost(), random);
            break;
        case 5:
            // A binding under scopes that stand above.
            BindSome(table.ScopeAt(random() % depth), random);
            break;
        case 6: {
            SymbolTableScope& scope = table.ScopeAt(random() % depth);
            if (random() % 2) {
                scope.Erase(kKeys[random() % kKeyCount]);
            } else {
                scope.EraseIf([](const SymbolTableEntry* entry) {
                    return entry != nullptr && entry->GetKind() == STENTRY_SYNTH_FUNCTION;
                });
            }
            break;
        }
        case 7:
            if (random() % 8 == 0) {
                table.ScopeAt(random() % depth).HoldBaseTheories();
            }
            break;
        case 8:
        case 9:
            if (depth > 1 && (depth > 4 || random() % 3 == 0)) {
                if (guards.back() != nullptr) {
                    guards.pop_back(); // the guard gives the scope back
                } else {
                    table.Pop();
                    guards.pop_back();
                }
            }
            break;
        }
        if (step % 97 == 0) {
            // An exception leaves scopes of the table above a borrowed one.
            const size_t before = table.ScopeCount();
            nodeScopes.push_back(std::make_unique<SymbolTableScope>());
            BindSome(*nodeScopes.back(), random);
            try {
                BorrowedScope guard(&table, nodeScopes.back().get());
                table.Push();
                BindSome(table.Innermost(), random);
                table.Push();
                ExpectSameAsWalk(table, "unwinding " + std::to_string(step));
                throw SymbolTableException("late failure");
            } catch (const SymbolTableException&) {
            }
            ASSERT_EQ(table.ScopeCount(), before);
        }
        if (step % 211 == 0) {
            const std::unique_ptr<SymbolTable> copy = table.Clone();
            ExpectSameAsWalk(*copy, "copy " + std::to_string(step));
            copy->Push();
            BindSome(copy->Innermost(), random);
            ExpectSameAsWalk(*copy, "copy bound " + std::to_string(step));
        }
        deepest = std::max(deepest, table.ScopeCount());
        ExpectSameAsWalk(table, "step " + std::to_string(step));
    }
    EXPECT_GT(deepest, 20u);
    while (!guards.empty()) {
        if (guards.back() == nullptr) {
            table.Pop();
        }
        guards.pop_back();
    }
    EXPECT_EQ(table.ScopeCount(), 1u);
    ResetProcessState();
}

TEST(DeepScopesTest, KeysBoundDeepAreGoneAfterThePop) {
    ResetProcessState();
    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    const SortExprUPtr intSort = IntS();
    const std::vector<const SortExpr*> two = {intSort.get(), intSort.get()};
    const SymbolTableEntry* theoryPlus = table.LookupFun("+", two);
    ASSERT_NE(theoryPlus, nullptr);
    for (int level = 1; level <= 30; ++level) {
        table.Push();
        table.BindFormal("x", BVS(static_cast<uint32_t>(level)).get());
        if (level == 10) {
            table.BindUninterpretedFun("+", two, BoolS().get());
            table.BindSynthInv("inv", {intSort.get()});
        }
    }
    EXPECT_EQ(table.Lookup("x")->GetSort()->ToMangleString(), "BV30");
    EXPECT_EQ(table.LookupFun("+", two)->GetKind(), STENTRY_UNINTERPRETED_FUNCTION);
    EXPECT_TRUE(table.MayBindInvariants());
    for (int level = 30; level >= 10; --level) {
        EXPECT_EQ(table.Lookup("x")->GetSort()->ToMangleString(), "BV" + std::to_string(level));
        table.Pop();
    }
    EXPECT_EQ(table.LookupFun("+", two), theoryPlus);
    EXPECT_EQ(table.Lookup("inv"), nullptr);
    EXPECT_FALSE(table.MayBindInvariants());
    EXPECT_EQ(table.Lookup("x")->GetSort()->ToMangleString(), "BV9");

    // A scope on the stack cannot be pushed a second time: its bindings stand in one chain.
    SymbolTableScope& ninth = table.Innermost();
    EXPECT_THROW(table.Push(&ninth), SymbolTableException);
    EXPECT_EQ(table.ScopeCount(), 10u);
    ResetProcessState();
}

/// Lets nested deep in a definition's body, in a constraint and in let bindings. Each let binds v
/// anew, with the other sort than the v it is made from (Int, Bool, Int, ...), and from level
/// kShadowed on, x is a Bool that hides the Int x: a name found at the wrong depth gives another
/// sort, and with it an error.
class DeepLetsTest : public FreshRegistryTest {
protected:
    static constexpr int kShadowed = 150;

    std::string Check(const std::string& program) {
        ::PelorinParser::PelorinParser facade;
        const std::string error = CheckText(facade, program);
        EXPECT_EQ(facade.GetSymbolTable()->ScopeCount(), 1u);
        ResetProcessState();
        return error;
    }

    /// x as an Int at level i.
    static std::string IntX(int level) { return level <= kShadowed ? "x" : "(ite x 1 0)"; }

    /// The term of level i: from the v of level i - 1 to the sort of level i (Int when i is odd).
    static std::string Converted(int level) {
        if (level == 1) {
            return "(+ x c)";
        }
        return level % 2 ? "(ite v " + IntX(level) + " c)" : "(= v " + IntX(level) + ")";
    }

    /// n lets, one in the body of the other, around body.
    static std::string InBodies(int n, const std::string& body) {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            text += "(let ((v " + std::string(i % 2 ? "Int " : "Bool ") + Converted(i) + ")" +
                    (i == kShadowed ? " (x Bool true)" : "") + ") ";
        }
        return text + body + std::string(static_cast<size_t>(n), ')');
    }

    /// n lets, each in the binding of the next: level i binds the term of level i - 1 and converts it.
    static std::string InBindings(int n, bool sorts) {
        std::string text = "x";
        for (int i = 1; i <= n; ++i) {
            const std::string sort = sorts ? (i % 2 ? "Int " : "Bool ") : "";
            const std::string use = i % 2 ? "(= v x)" : "(ite v x c)";
            text = "(let ((v " + sort + text + ")) " + use + ")";
        }
        return text;
    }

    static constexpr const char* kDefinitions = "(set-logic LIA)\n(define-fun c () Int 7)\n";
};

TEST_F(DeepLetsTest, EveryNameIsFoundAtItsOwnDepth) {
    const int n = 301; // v is an Int at the end
    EXPECT_EQ(Check(std::string(kDefinitions) + "(define-fun g ((x Int)) Int " + InBodies(n, "(+ v c)") + ")"), "");
    EXPECT_EQ(Check(std::string(kDefinitions) + "(declare-var x Int)\n(constraint (= 0 " + InBodies(n, "v") + "))"), "");
    EXPECT_EQ(Check(std::string(kDefinitions) + "(define-fun g ((x Int)) Bool " + InBindings(n, true) + ")"), "");
    EXPECT_EQ(Check(std::string(kDefinitions) + "(define-fun g ((x Int)) Bool " + InBindings(n, false) + ")"), "");
    EXPECT_EQ(Check(std::string(kDefinitions) + "(declare-var x Int)\n(constraint " + InBindings(n, false) + ")"), "");

    // Under the Bool x, the Int x is out of reach. (An application's location is its last parenthesis.)
    const std::string wrong = std::string(kDefinitions) + "(define-fun g ((x Int)) Int " + InBodies(n, "(+ v x)") + ")";
    EXPECT_EQ(Check(wrong), "Could not determine type of term: (+ v x)\n"
                            "This could be due to an undeclared function or mismatched arguments to function\n"
                            "Line: 3, Col: " +
                                std::to_string(wrong.find("(+ v x)") + 7 - wrong.find("(define-fun g")));
    // The v of the innermost let is an Int, not the Bool around it.
    EXPECT_EQ(Check(std::string(kDefinitions) + "(define-fun g ((x Int)) Int " + InBodies(n, "(ite v 1 0)") + ")")
                  .substr(0, 45),
              "Could not determine type of term: (ite v 1 0)");
    // Once its let ends, no v is left.
    EXPECT_EQ(Check(std::string(kDefinitions) + "(define-fun g ((x Int)) Int (+ " + InBodies(n, "v") + " v))"),
              "Could not resolve identifier \"v\"");
}

} // namespace
} // namespace PelorinTest
