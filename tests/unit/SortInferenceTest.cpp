/*
 * Checks which sort is found for terms and grammar terms, and the exact error text when none is. A
 * fixture declares a fixed set of names through the parser facade; tests then parse a snippet
 * wrapped in a command and ask its node for a sort against a symbol table, with results and
 * exceptions both turned into strings. A second fixture first uses up the cold lookups, so that
 * the memos take part while scopes, bindings and tables change between questions. Parsing again
 * destroys the previous tree, so nodes must be used before that.
 */
#include "FrontEndInput.h"
#include "ParseSupport.h"

#include "GTerm.h"
#include "LogicSymbolLoader.h"
#include "LookupMemo.h"
#include "SymbolTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace PelorinTest {
namespace {

using namespace PelorinParser;

// The names serve the cases below: r gives sort mismatches, w and b differ in width, origin begins
// with "or", and N is an alias that is not an enum. No String variable may be added here, because
// the term table expects = on strings to be unbound.
const char* const kDeclarations = R"((set-logic LIA)
(declare-var x Int)
(declare-var r Real)
(declare-var b (_ BitVec 8))
(declare-var w (_ BitVec 65))
(define-fun c () Int 3)
(define-fun inc ((a Int)) Int (+ a 1))
(define-fun origin ((a Int) (b Int) (p Bool)) Int (ite p a b))
(synth-inv inv ((p Int) (q Int)))
(define-sort Color (Enum (Red Green)))
(define-sort N Int)
(declare-var k Color)
)";

/// Describes a sort as returned, before resolution: named sorts stay names.
std::string Describe(const SortExpr* sort) {
    if (sort == nullptr) {
        return "(null)";
    }
    // Must come before the mangling, which throws for named sorts.
    if (sort->Kind == SORTKIND_NAMED) {
        return "named " + static_cast<const NamedSortExpr*>(sort)->Name;
    }
    return sort->ToMangleString();
}

// GoogleTest creates a new fixture object for each test, so names that one test binds into Table
// do not reach the next. Table is a plain pointer obtained from Facade and is not freed here.
class SortInferenceTest : public FreshRegistryTest {
protected:
    void SetUp() override {
        FreshRegistryTest::SetUp();
        Facade = std::make_unique<::PelorinParser::PelorinParser>();
        ASSERT_EQ(CheckText(*Facade, kDeclarations), "");
        Table = Facade->GetSymbolTable();
    }

    /// Parses "(constraint TERM)" and hands out its term; the program stays alive.
    const Term* ParseTerm(const std::string& term) {
        // Assigning Parsed destroys the previous program, and with it the nodes and let-owned
        // sorts handed out earlier. The term starts at column 12, after "(constraint ", which
        // fixes the columns in the expected messages. The cast is unchecked, so the text must
        // parse as a constraint command.
        Parsed = ParseText("(constraint " + term + ")");
        return static_cast<const ConstraintCmd*>(Parsed->Cmds.at(0).get())->TheTerm.get();
    }

    /// The expansion of a one-rule grammar.
    const GTerm* ParseGTerm(const std::string& gterm) {
        // The rule is declared Int whatever sort the grammar term has, since the tests ask the
        // node itself. The text before the term is 44 characters long, so Color::Blue, 11 long, is
        // reported at column 55.
        Parsed = ParseText("(synth-fun probe ((a Int)) Int ((Start Int (" + gterm + "))))");
        const auto* synthFun = static_cast<const SynthFunCmd*>(Parsed->Cmds.at(0).get());
        return synthFun->GrammarRules.at(0)->Expansions.at(0).get();
    }

    template <typename Node>
    std::string SortOf(const Node* node, SymbolTable* table) {
        try {
            // The sort becomes a string inside the try, so the result does not point into a tree
            // or table that is about to change.
            return Describe(node->GetTermSort(table));
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }

    std::unique_ptr<::PelorinParser::PelorinParser> Facade;
    SymbolTable* Table = nullptr;
    std::unique_ptr<Program> Parsed;
};

struct Case {
    const char* Text;
    const char* Expected;
};

// Columns mark where the reported node ends: (- x 1 2) is 9 characters long from column 12, hence
// 21, and the binding (y Bool 1) starts 6 further in and is 10 long, hence 28. Let bindings take
// effect one after another, so z may use y, while the x in (> x 0) is still the outer Int when the
// new Bool x is made. A sort written as N is checked as Int but returned as the name.
const Case kTermCases[] = {
    {"(+ x 1)", "Int"},
    {"(+ x 1 2 3)", "Int"},
    // Eight arguments and more than eight (gathered another way); the last one decides.
    {"(+ x 1 2 3 4 5 6 7)", "Int"},
    {"(+ x 1 2 3 4 5 6 7 8)", "Int"},
    {"(+ x 1 2 3 4 5 6 r)",
     "error: Could not determine type of term: (+ x 1 2 3 4 5 6 r)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 31"},
    {"(+ x 1 2 3 4 5 6 7 r)",
     "error: Could not determine type of term: (+ x 1 2 3 4 5 6 7 r)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 33"},
    {"(+ x 1 2 3 4 5 6 7 (inc undeclared))", "error: Could not resolve identifier \"undeclared\""},
    {"(- 5)", "Int"},
    {"(- 5 3)", "Int"},
    {"(- x 1 2)",
     "error: Could not determine type of term: (- x 1 2)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 21"},
    {"(ite true x r)",
     "error: Could not determine type of term: (ite true x r)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 26"},
    {"c", "Int"},
    {"(c)", "Int"},
    {"inc", "error: Could not resolve identifier \"inc\""},
    {"(inc x)", "Int"},
    {"undeclared", "error: Could not resolve identifier \"undeclared\""},
    {"(inc undeclared)", "error: Could not resolve identifier \"undeclared\""},
    // A variable applied like a function: its function key is not bound.
    {"(x 1)",
     "error: Could not determine type of term: (x 1)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 17"},
    {"(inv 1 2)", "error: Identifier \"inv\" is an invariant and cannot be explicitly ref to."},
    {"(inv 1)",
     "error: Could not determine type of term: (inv 1)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 19"},
    // The bare-name entry of an invariant has no sort; callers resolve and fail.
    {"inv", "(null)"},
    {"(= inv x)", "error: Interal: SymbolTable::ResolveSort() was called with a NULL argument"},
    {"(+ x 1 2 3 4 5 6 7 inv)", "error: Interal: SymbolTable::ResolveSort() was called with a NULL argument"},
    {"(to_real x)", "Real"},
    {"(to_int r)", "Int"},
    {"(is_int r)", "Bool"},
    {"(bv2nat b)", "Int"},
    {"(bvcomp b b)", "BV8"},
    {"(bvadd b #x01)", "BV8"},
    {"(bvadd w w)", "BV65"},
    {"#x0f", "BV8"},
    {"#b101", "BV3"},
    {"(str.len \"ab\")", "Int"},
    {"(str.++ \"a\" (int.to.str x))", "String"},
    // No String sort has been declared, so = on strings is not bound yet.
    {"(= \"a\" \"b\")",
     "error: Could not determine type of term: (= \"a\" \"b\")\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 23"},
    {"(let ((y Int 1) (z Int (+ y 1))) z)", "Int"},
    {"(let ((y N 1)) y)", "named N"},
    {"(let ((y Bool 1)) y)", "error: Let bound term \"y\" does not match the expected sort.\nLine: 1, Col: 28"},
    {"(let ((y Int 1) (y Int 2)) y)", "error: Error: Redeclaration of identifier \"y\""},
    // Without a written sort a binding has its term's sort, as written there.
    {"(let ((y (+ x 1)) (z (> y 0))) z)", "Bool"},
    {"(let ((y k)) y)", "named Color"},
    {"(let ((y Color::Red)) (= y k))", "Bool"},
    {"(let ((x (> x 0))) x)", "Bool"},
    {"(let ((y 1) (y 2)) y)", "error: Error: Redeclaration of identifier \"y\""},
    {"(let ((y inv)) y)", "error: Interal: SymbolTable::ResolveSort() was called with a NULL argument"},
    {"Color::Red", "named Color"},
    {"(= k Color::Green)", "Bool"},
    {"Color::Purple",
     "error: Constructor \"Purple\" is not a valid constructor for enumeration type \"Color\"Line: 1, Col: 25"},
    {"Shade::Red", "error: Identifier \"Shade\" does not refer to an enumeration sort\nLine: 1, Col: 22"},
    {"N::Red", "error: Identifier \"N\" does not refer to an enumeration sort\nLine: 1, Col: 18"},
};

// The operators and, or, xor, + and * accept a single argument if their two-argument form exists
// for its sort: (+ r) is Real, while (and x) fails because and takes no Ints. An empty application
// fails even for and.
const Case kOneArgumentCases[] = {
    {"(and (>= x -5))", "Bool"},
    {"(or (= x 1))", "Bool"},
    {"(xor true)", "Bool"},
    {"(+ x)", "Int"},
    {"(* 2)", "Int"},
    {"(+ r)", "Real"},
    {"(* r)", "Real"},
    {"(and (and (> x 0)))", "Bool"},
    // Only these five names, and only with the sorts their two-argument forms take.
    {"(and x)",
     "error: Could not determine type of term: (and x)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 19"},
    {"(+ b)",
     "error: Could not determine type of term: (+ b)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 17"},
    {"(=> true)",
     "error: Could not determine type of term: (=> true)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 21"},
    {"(bvadd b)",
     "error: Could not determine type of term: (bvadd b)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 21"},
    {"(and)",
     "error: Could not determine type of term: (and)\n"
     "This could be due to an undeclared function or mismatched arguments to function\n"
     "Line: 1, Col: 17"},
};

// An application that matches no function is reported by its name alone, without the term's text
// or a column, unlike in the term table. Constant, Variable and InputVariable have the sort
// written in them.
const Case kGrammarCases[] = {
    {"x", "Int"},
    {"c", "Int"},
    {"nothing", "error: Could not resolve identifier \"nothing\""},
    {"(+ x 1)", "Int"},
    {"(+ x 1 2)", "Int"},
    {"(- x 1 2)", "error: Could not resolve identifier \"-\""},
    {"(inv 1 2)", "error: Identifier \"inv\" is an invariant which cannot be explicitly referred to."},
    {"(Constant Real)", "Real"},
    {"(Variable Bool)", "Bool"},
    {"(InputVariable (_ BitVec 4))", "BV4"},
    {"Color::Green", "named Color"},
    {"Color::Blue",
     "error: Constructor \"Blue\" is not a valid constructor for enumeration type \"Color\"Line: 1, Col: 55"},
    {"(let ((z Int 1)) x)", "Int"},
    // The grammar let's scope is the one the parser made: its variables are not bound in it.
    {"(let ((z Int 1)) (+ z 1))", "error: Could not resolve identifier \"z\""},
};

TEST_F(SortInferenceTest, Terms) {
    for (const Case& c : kTermCases) {
        EXPECT_EQ(SortOf(ParseTerm(c.Text), Table), c.Expected) << c.Text;
        // A let that throws must give back its scope too, as with the repeated y in (let ((y Int
        // 1) (y Int 2)) y). The rows share one table, so a scope left behind could change later
        // answers.
        EXPECT_EQ(Table->ScopeCount(), 1u) << c.Text;
    }
}

// An application of an invariant fails wherever the invariant is bound: in a copy of the
// table, and in a scope above the global one.
TEST_F(SortInferenceTest, InvariantsAreFoundInCopiesAndInnerScopes) {
    const std::string applied = "error: Identifier \"inv\" is an invariant and cannot be explicitly ref to.";
    std::unique_ptr<SymbolTable> copy = Table->Clone();
    EXPECT_EQ(SortOf(ParseTerm("(inv 1 2)"), copy.get()), applied);

    SymbolTable table;
    LogicSymbolLoader::LoadTheories(&table);
    EXPECT_EQ(SortOf(ParseTerm("(and true)"), &table), "Bool");
    table.Push();
    const IntSortExpr intSort;
    // The invariant is declared with an Int parameter yet applied to a Bool, so the error expected
    // next rests on the name being an invariant's and not on a matching signature.
    table.BindSynthInv("and", {&intSort});
    EXPECT_EQ(SortOf(ParseTerm("(and true)"), &table),
              "error: Identifier \"and\" is an invariant and cannot be explicitly ref to.");
    (void)table.Pop();
}

TEST_F(SortInferenceTest, OperatorsOfTwoOrMoreArgumentsTakeOne) {
    for (const Case& c : kOneArgumentCases) {
        EXPECT_EQ(SortOf(ParseTerm(c.Text), Table), c.Expected) << c.Text;
    }
    EXPECT_EQ(SortOf(ParseGTerm("(and (> x 0))"), Table), "Bool");
    EXPECT_EQ(SortOf(ParseGTerm("(+ x)"), Table), "Int");
    EXPECT_EQ(SortOf(ParseGTerm("(- x 1 1)"), Table), "error: Could not resolve identifier \"-\"");
}

TEST_F(SortInferenceTest, StringEqualityOnceAStringSortIsDeclared) {
    // Declaring a String variable is what makes = available for strings, so it has to come before
    // the terms are typed.
    ASSERT_EQ(CheckText(*Facade, "(declare-var s String)"), "");
    EXPECT_EQ(SortOf(ParseTerm("(= s \"b\")"), Table), "Bool");
    EXPECT_EQ(SortOf(ParseTerm("(ite (= s s) s \"c\")"), Table), "String");
}

TEST_F(SortInferenceTest, LetResultIsOwnedByTheTreeNotByTheDeletedScope) {
    const struct {
        const char* Text;
        int Depth; // how many lets down the binding that provides the sort sits
    } cases[] = {
        {"(let ((y Int 1)) y)", 0},
        {"(let ((y Int 1)) (let ((z Bool true)) y))", 0},
        {"(let ((y Int 1)) (let ((z Bool true)) z))", 1},
    };
    for (const auto& c : cases) {
        const auto* let = static_cast<const LetTerm*>(ParseTerm(c.Text));
        const auto* provider = let;
        for (int i = 0; i < c.Depth; ++i) {
            // Each step enters the body of a let. In the third row the inner let binds z, so one
            // step is taken; in the second the result is the outer y, so none is.
            provider = static_cast<const LetTerm*>(provider->BoundInTerm.get());
        }
        const SortExpr* sort = let->GetTermSort(Table);
        // Compares addresses, not just equal sorts: the scope that held the binding is gone once
        // GetTermSort returns, whereas the binding's VarSort lives as long as the tree.
        EXPECT_EQ(sort, provider->Bindings.at(0)->VarSort.get()) << c.Text;
    }
}

TEST_F(SortInferenceTest, BindingsWithoutSortKeepTheSortTheyAreFirstGiven) {
    // Lets in bound terms and bodies are typed too; a second typing keeps the first sort, to
    // which earlier results point.
    const auto* let = static_cast<const LetTerm*>(ParseTerm("(let ((y (let ((z (> x 0))) z))) (let ((w 1)) y))"));
    // This call fills in VarSort for the three bindings, so the checks on them must follow it. z
    // gets Bool from (> x 0), y takes Bool from the let that yields z, and w gets Int from 1. The
    // whole term ends in y and returns y's own sort object.
    const SortExpr* first = let->GetTermSort(Table);
    const LetBindingTerm& y = *let->Bindings.at(0);
    const LetBindingTerm& z = *static_cast<const LetTerm*>(y.BoundToTerm.get())->Bindings.at(0);
    const LetBindingTerm& w = *static_cast<const LetTerm*>(let->BoundInTerm.get())->Bindings.at(0);
    EXPECT_EQ(first, y.VarSort.get());
    EXPECT_EQ(Describe(y.VarSort.get()), "Bool");
    EXPECT_EQ(Describe(z.VarSort.get()), "Bool");
    EXPECT_EQ(Describe(w.VarSort.get()), "Int");
    EXPECT_EQ(let->GetTermSort(Table), first);
    EXPECT_EQ(Table->ScopeCount(), 1u);
}

TEST_F(SortInferenceTest, LetsNestedInBindingsAreTypedOncePerLevel) {
    // Typing a bound term twice per level would double the work with every level.
    std::string term = "x";
    // Level 0 gives (let ((v0 Int x)) (+ v0 1)), which becomes the bound term of v1, and so on.
    // With two typings per level the innermost term would be typed 2^40 times, so a mistake shows
    // as a test that does not finish, not as a wrong sort.
    for (int level = 0; level < 40; ++level) {
        term = "(let ((v" + std::to_string(level) + " Int " + term + ")) (+ v" + std::to_string(level) + " 1))";
    }
    EXPECT_EQ(SortOf(ParseTerm(term), Table), "Int");
    EXPECT_EQ(Table->ScopeCount(), 1u);
}

// A name that begins with "or", "and", "xor", "+" or "*" is keyed by its first two argument sorts;
// the rest of the application must still fit the function found.
TEST_F(SortInferenceTest, NamesKeyedByTwoArgumentSortsTakeTheirWholeSignature) {
    const std::string unresolved = "This could be due to an undeclared function or mismatched arguments to function\n";
    // (origin x 1 true) is found by its first two Ints, and its Bool then has to fit the third
    // parameter. bvor contains "or" but does not begin with it, so that rule does not apply to it.
    const Case terms[] = {
        {"(origin x 1 true)", "Int"},
        {"(+ x 1 2 3)", "Int"},
        {"(and true false true)", "Bool"},
        {"(bvor b b)", "BV8"},
    };
    for (const Case& c : terms) {
        EXPECT_EQ(SortOf(ParseTerm(c.Text), Table), c.Expected) << c.Text;
    }
    // Each misfit starts with two sorts that do find a function; what fails is the rest: a wrong
    // third sort, or one argument too few or too many.
    const char* const misfits[] = {"(origin x 1 2)", "(origin x 1)", "(origin x 1 true false)", "(+ x 1 true)",
                                   "(and true false 1)", "(* x x r)"};
    for (const char* text : misfits) {
        const std::string column = std::to_string(12 + std::string(text).size());
        EXPECT_EQ(SortOf(ParseTerm(text), Table), std::string("error: Could not determine type of term: ") + text +
                                                      "\n" + unresolved + "Line: 1, Col: " + column)
            << text;
    }
    EXPECT_EQ(SortOf(ParseGTerm("(origin x 1 true)"), Table), "Int");
    EXPECT_EQ(SortOf(ParseGTerm("(origin x 1 2)"), Table), "error: Could not resolve identifier \"origin\"");
    EXPECT_EQ(SortOf(ParseGTerm("(+ x 1 true)"), Table), "error: Could not resolve identifier \"+\"");
}

// A function key is the name, then _@_, then the mangled argument sorts, so typing (odd 1) looks
// up odd_@_Int and finds the entry bound here. Its sort is plain Int, which must end in an error
// and not be read as a function sort.
TEST_F(SortInferenceTest, FunctionKeyBoundToSomethingElse) {
    // Only a table filled by hand can hold a function key whose sort is not a function sort.
    Table->Innermost().CheckedBind("odd_@_Int",
                                      std::make_unique<SymbolTableEntry>(STENTRY_SYNTH_FUNCTION, std::make_unique<IntSortExpr>()));
    EXPECT_EQ(SortOf(ParseTerm("(odd 1)"), Table),
              "error: Identifier \"odd\" does not refer to an function, but used as one");
    EXPECT_EQ(SortOf(ParseGTerm("(odd 1)"), Table),
              "error: Identifier \"odd\" does not refer to a function, but is used as one");
}

TEST_F(SortInferenceTest, GrammarTerms) {
    for (const Case& c : kGrammarCases) {
        EXPECT_EQ(SortOf(ParseGTerm(c.Text), Table), c.Expected) << c.Text;
        EXPECT_EQ(Table->ScopeCount(), 1u) << c.Text;
    }
}

TEST_F(SortInferenceTest, GrammarLetScopeIsBorrowedAndGivenBack) {
    const auto* let = static_cast<const LetGTerm*>(ParseGTerm("(let ((z Int 1)) z)"));
    // The parser leaves z unbound in the let's scope, so the test binds it by hand; otherwise the
    // body z would not resolve.
    let->Scope->CheckedBind("z", std::make_unique<SymbolTableEntry>(STENTRY_VARIABLE, std::make_unique<IntSortExpr>()));
    EXPECT_EQ(SortOf(let, Table), "Int");
    EXPECT_EQ(Table->ScopeCount(), 1u);
    // The node still owns its scope; deleting the tree must free it exactly once.
    EXPECT_NE(let->Scope->Lookup("z"), nullptr);
}

// The memos of what applications and names look up are process-wide and take part only once
// a process has asked for enough lookups; these tests make them take part first.
class WarmMemoTest : public SortInferenceTest {
protected:
    void SetUp() override {
        SortInferenceTest::SetUp();
        const Term* application = ParseTerm("(+ x 1)");
        // MemoSlots is a template, so some instantiation has to be named to reach the constant.
        // The <= gives kColdLookups + 1 passes, each with a name lookup and a typed application.
        // No parse happens inside the loop, so application stays valid.
        for (uint32_t i = 0; i <= MemoSlots<char, 1>::kColdLookups; ++i) {
            (void)Table->Lookup("x");
            (void)application->GetTermSort(Table);
        }
    }

    std::string Sort(const std::string& term) { return SortOf(ParseTerm(term), Table); }
};

TEST_F(WarmMemoTest, EveryCaseAnswersAsBeforeAndAgain) {
    // Each text is parsed and typed twice in a row. The second tree is a new one with the same
    // text, so an answer kept from the first must fit it as well, down to the error message and
    // column.
    for (const Case& c : kTermCases) {
        EXPECT_EQ(SortOf(ParseTerm(c.Text), Table), c.Expected) << c.Text;
        EXPECT_EQ(SortOf(ParseTerm(c.Text), Table), c.Expected) << c.Text;
    }
    for (const Case& c : kOneArgumentCases) {
        EXPECT_EQ(SortOf(ParseTerm(c.Text), Table), c.Expected) << c.Text;
        EXPECT_EQ(SortOf(ParseTerm(c.Text), Table), c.Expected) << c.Text;
    }
    for (const Case& c : kGrammarCases) {
        EXPECT_EQ(SortOf(ParseGTerm(c.Text), Table), c.Expected) << c.Text;
        EXPECT_EQ(SortOf(ParseGTerm(c.Text), Table), c.Expected) << c.Text;
    }
}

TEST_F(WarmMemoTest, LetsShadowAndGiveBackNames) {
    // The order matters: (+ x 1) is asked with x as Int before a let makes x Bool, and the Int
    // answer has to return once the let is left. Inside the let over inc, variable and function
    // are both visible, because the function is looked up under its own key.
    const Case steps[] = {
        {"(+ x 1)", "Int"},
        {"(let ((x true)) (and x x))", "Bool"},
        {"(+ x 1)", "Int"},
        {"(let ((x true)) (+ x 1))",
         "error: Could not determine type of term: (+ x 1)\n"
         "This could be due to an undeclared function or mismatched arguments to function\n"
         "Line: 1, Col: 35"},
        // A let over the name of a nullary function and of a function with arguments.
        {"(+ c 1)", "Int"},
        {"(let ((c true)) (and c c))", "Bool"},
        {"(+ c (c))", "Int"},
        {"(let ((inc true)) (and inc (> (inc x) 0)))", "Bool"},
        {"inc", "error: Could not resolve identifier \"inc\""},
    };
    for (const Case& step : steps) {
        EXPECT_EQ(Sort(step.Text), step.Expected) << step.Text;
    }
}

TEST_F(WarmMemoTest, BindingsMadeOrRemovedLaterAreFound) {
    const IntSortExpr intSort;
    const BoolSortExpr boolSort;
    // Asked before the binding exists, so that the name has already failed once; that failure must
    // not be repeated after BindVariable.
    EXPECT_EQ(Sort("late"), "error: Could not resolve identifier \"late\"");
    Table->BindVariable("late", &boolSort);
    EXPECT_EQ(Sort("(and late late)"), "Bool");

    // A function key bound in a scope above shadows the global one until the scope goes.
    EXPECT_EQ(Sort("(inc x)"), "Int");
    Table->Push();
    Table->BindSynthFun("inc", {&intSort}, &boolSort);
    // The same application with the same argument sort now has to give Bool, and Int again after
    // the scope is popped, although nothing in the term has changed.
    EXPECT_EQ(Sort("(inc x)"), "Bool");
    (void)Table->Pop();
    EXPECT_EQ(Sort("(inc x)"), "Int");

    // As post-processing removes the functions to synthesize before it reads the answers.
    Table->BindSynthFun("goal", {&intSort, &intSort}, &intSort);
    EXPECT_EQ(Sort("(goal x 1)"), "Int");
    // Erases the global entries of the synthesized-function kind, goal among them; the predicate
    // checks for null before asking the kind. goal has just been answered, so the next check
    // requires that no kept answer outlives its entry.
    Table->Global().EraseIf(
        [](const SymbolTableEntry* entry) { return entry != nullptr && entry->GetKind() == STENTRY_SYNTH_FUNCTION; });
    EXPECT_EQ(Sort("(goal x 1)"),
              "error: Could not determine type of term: (goal x 1)\n"
              "This could be due to an undeclared function or mismatched arguments to function\n"
              "Line: 1, Col: 22");
}

TEST_F(WarmMemoTest, ArgumentsThatAreApplicationsKeyTheMemoByTheirSorts) {
    // Each pair of lines applies one function to arguments of the same shape whose sorts differ,
    // at the first, a fifth and an eighth place, the second line after the first is kept.
    const Case steps[] = {
        {"(= (+ x 1) (+ x 2))", "Bool"},
        {"(= (+ x 1) (to_real x))",
         "error: Could not determine type of term: (= (+ x 1) (to_real x))\n"
         "This could be due to an undeclared function or mismatched arguments to function\n"
         "Line: 1, Col: 35"},
        {"(= (to_real x) (+ r 1.0))", "Bool"},
        {"(bvadd (bvadd b b) (bvadd b b))", "BV8"},
        {"(bvadd (bvadd b b) (bvadd w w))",
         "error: Could not determine type of term: (bvadd (bvadd b b) (bvadd w w))\n"
         "This could be due to an undeclared function or mismatched arguments to function\n"
         "Line: 1, Col: 43"},
        {"(bvadd (bvadd w w) (bvadd w w))", "BV65"},
        {"(+ x 1 2 3 (inc x))", "Int"},
        {"(+ x 1 2 3 (to_real x))",
         "error: Could not determine type of term: (+ x 1 2 3 (to_real x))\n"
         "This could be due to an undeclared function or mismatched arguments to function\n"
         "Line: 1, Col: 35"},
        {"(+ x 1 2 3 4 5 6 (inc c))", "Int"},
        {"(+ x 1 2 3 4 5 6 (to_real c))",
         "error: Could not determine type of term: (+ x 1 2 3 4 5 6 (to_real c))\n"
         "This could be due to an undeclared function or mismatched arguments to function\n"
         "Line: 1, Col: 41"},
        {"(ite (> (inc x) c) (to_real x) r)", "Real"},
        {"(ite (> (inc x) c) (to_real x) x)",
         "error: Could not determine type of term: (ite (> (inc x) c) (to_real x) x)\n"
         "This could be due to an undeclared function or mismatched arguments to function\n"
         "Line: 1, Col: 45"},
    };
    // Rows run in table order. After (+ x 1 2 3 (inc x)) gives Int, the same shape with (to_real
    // x) in fifth place must fail; a key made of argument shapes without their sorts would give
    // Int again.
    for (const Case& step : steps) {
        EXPECT_EQ(Sort(step.Text), step.Expected) << step.Text;
    }
}

TEST_F(WarmMemoTest, EachTableAnswersWithItsOwnEntries) {
    std::unique_ptr<SymbolTable> copy = Table->Clone();
    const Term* application = ParseTerm("(inc x)");
    // The memos serve both tables, so the questions alternate between them, and the second round
    // repeats them when answers may already be kept. Each table must still return its own entry,
    // and its own sort object even for the same node.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(Table->Lookup("x"), nullptr);
        EXPECT_NE(copy->Lookup("x"), Table->Lookup("x"));
        EXPECT_NE(application->GetTermSort(copy.get()), application->GetTermSort(Table));
    }
    const IntSortExpr intSort;
    copy->BindVariable("mine", &intSort);
    EXPECT_NE(copy->Lookup("mine"), nullptr);
    EXPECT_EQ(Table->Lookup("mine"), nullptr);
}

} // namespace
} // namespace PelorinTest
