/*
 * Runs short programs through the parser facade and checks what the symbol table pass accepts,
 * which error it reports first and what it leaves behind. Table-driven tests pair a program with
 * its exact message, and other tests read the tree and the table after a successful check. Global
 * declarations stay in the facade's table, while the scopes of definitions and let terms are kept
 * in their tree nodes. Each check replaces the facade, so program and table pointers are good only
 * until the next one.
 */
#include "ParseSupport.h"

#include "ASTVisitorBase.h"
#include "ProcessState.h"
#include "SymbolTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PelorinTest {
namespace {

using namespace PelorinParser;

// Expected is compared as a whole, including the position where there is one. Adding a line or a
// character to Program can therefore change the expected text.
struct Case {
    std::string Program;
    std::string Expected; ///< "" when the program passes
};

class SymtabBuilderTest : public FreshRegistryTest {
protected:
    std::string Check(const std::string& program) {
        // A new facade gives each program an empty start, and keeping it in the fixture lets a
        // test read the tree afterwards. The full qualification is needed because the using
        // directive makes the short name mean both the namespace and the class.
        Facade = std::make_unique<::PelorinParser::PelorinParser>();
        return CheckText(*Facade, program);
    }

    void RunTable(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            EXPECT_EQ(Check(c.Program), c.Expected) << c.Program;
            // Every scope pushed while checking is gone again, also when a check failed.
            EXPECT_EQ(Facade->GetSymbolTable()->ScopeCount(), 1u) << c.Program;
            // The rows share one test body, so process-wide state has to be reset between them, or
            // an earlier program could influence a later result.
            ResetProcessState();
        }
    }

    std::unique_ptr<::PelorinParser::PelorinParser> Facade;
};

TEST_F(SymtabBuilderTest, DeclarationsAndDefinitions) {
    // Positions count from 1 and point at the last character of the construct: the 19 characters
    // of (declare-var x Int) give Col 19, the closing parenthesis, while the unknown sort in
    // (declare-var y Foo) gives Col 18. Messages raised by the table itself and unresolved
    // identifiers carry no position. A primed declaration of x also claims x!, so it clashes in
    // either order. Functions may share a name if their argument sorts differ, yet defining f is
    // refused when _f exists with the same ones, and the message then names _f.
    const std::vector<Case> cases = {
        {"(declare-var x Int)\n(declare-var x Int)",
         "Identifier \"x\" has already been declared/defined as a sort/variable/constant.\nLine: 2, Col: 19"},
        {"(declare-var x Int)\n(define-sort x Int)",
         "Identifier \"x\" has already been declared/defined as a sort/variable/constant.\nLine: 2, Col: 19"},
        {"(define-sort S Int)\n(declare-var S Int)",
         "Identifier \"S\" has already been declared/defined as a sort/variable/constant.\nLine: 2, Col: 19"},
        {"(define-fun c () Int 1)\n(declare-var c Int)",
         "Identifier \"c\" has already been declared/defined as a sort/variable/constant.\nLine: 2, Col: 19"},
        {"(declare-primed-var x Int)\n(declare-var x! Int)",
         "Identifier \"x!\" has already been declared/defined as a sort/variable/constant.\nLine: 2, Col: 20"},
        {"(declare-var x! Int)\n(declare-primed-var x Int)",
         "Identifier \"x!\" has already been declared/defined as a sort/variable/constant.\nLine: 2, Col: 26"},
        // declare-fun is not put through the clash test: the binding itself refuses.
        {"(declare-var x Int)\n(declare-fun x () Int)", "Error: Redeclaration of identifier \"x\""},
        {"(declare-var y Foo)", "Sort name \"Foo\" could not be resolved to anything meaningful.\nLine: 1, Col: 18"},
        {"(define-sort A B)", "Sort name \"B\" could not be resolved to anything meaningful.\nLine: 1, Col: 16"},
        {"(define-sort A Int)\n(define-sort B A)\n(declare-var y B)\n(constraint (= y 1))", ""},
        {"(define-fun f ((x Int)) Int x)\n(define-fun f ((x Bool)) Bool x)", ""},
        {"(define-fun f ((x Int)) Int x)\n(define-fun f ((y Int)) Int y)",
         "Function with name \"f\" has already been defined/declared.\nLine: 2, Col: 30"},
        {"(define-fun _f ((x Int)) Int x)\n(define-fun f ((y Int)) Int y)",
         "Function with name \"_f\" has already been defined/declared.\nLine: 2, Col: 30"},
        {"(define-fun f () Int true)", "Definition of function symbol \"f\" does not match expected sort\nLine: 1, Col: 26"},
        {"(define-fun f ((x Int) (x Int)) Int x)", "Error: Redeclaration of identifier \"x\""},
        {"(declare-var x Bool)\n(define-fun f ((x Int)) Int x)", ""},
        {"(define-fun f ((x Int)) Int y)", "Could not resolve identifier \"y\""},
        {"(define-fun f () Undefined 1)",
         "Sort name \"Undefined\" could not be resolved to anything meaningful.\nLine: 1, Col: 26"},
        {"(define-sort N Int)\n(define-fun f ((x N)) N (+ x 1))\n(constraint (= (f 1) 2))", ""},
        {"(declare-fun u (Int) Int)\n(declare-fun u (Int) Int)",
         "Function with name \"u\" has already been defined/declared.\nLine: 2, Col: 25"},
        {"(declare-fun u (Int) Int)\n(declare-fun u (Bool) Int)\n(constraint (= (u true) (u 1)))", ""},
        {"(synth-fun g ((x Int)) Int)\n(synth-fun g ((y Int)) Int)",
         "Function with name \"g\" has already been defined/declared.\nLine: 2, Col: 27"},
        {"(synth-fun g ((x Int)) Int)\n(define-fun g ((y Int)) Int y)",
         "Function with name \"g\" has already been defined/declared.\nLine: 2, Col: 30"},
        {"(synth-fun g ((x Undefined)) Int)",
         "Sort name \"Undefined\" could not be resolved to anything meaningful.\nLine: 1, Col: 26"},
        {"(synth-fun g () Int ((Start Int ((Constant Undefined)))))",
         "Sort name \"Undefined\" could not be resolved to anything meaningful.\nLine: 1, Col: 52"},
        // Names inside a grammar are not resolved here.
        {"(synth-fun g () Int ((Start Int ((nothing Start)))))", ""},
        {"(constraint (+ 1 2))", "Constraint terms must be boolean typed.\nLine: 1, Col: 20"},
        {"(constraint x)", "Could not resolve identifier \"x\""},
        {"(define-sort Color (Enum (Red Green)))\n(declare-var c Color)\n(constraint (= c Color::Red))", ""},
        {"(declare-var c (Enum (Red Green)))\n(constraint (= c c))", ""},
        {"(define-sort Color (Enum (Red Green)))\n(constraint (= Color::Red Color::Blue))",
         "Constructor \"Blue\" is not a valid constructor for enumeration type \"Color\"Line: 2, Col: 37"},
        {"(declare-var s String)\n(constraint (= s \"a\"))", ""},
        {"(declare-var a (Array Int Bool))\n(constraint (select (store a 1 true) 1))", ""},
        {"(declare-var v (_ BitVec 70))\n(constraint (= (bvadd v v) v))", ""},
    };
    RunTable(cases);
}

TEST_F(SymtabBuilderTest, LetTerms) {
    // Bindings of one let take effect one after another, so u may use t in the first row. Each let
    // has a scope of its own: it may hide an argument and its names end with it, but it cannot
    // bind one name twice. The row with inv fails because the bare name of an invariant has no
    // ordinary sort, so a null sort reaches ResolveSort. The 25 hexadecimal digits of the wide
    // literal make 100 bits, which matches the written BitVec 100.
    const std::vector<Case> cases = {
        {"(define-fun f ((a Int)) Int (let ((t Int (+ a 1)) (u Int (* t 2))) (+ t u)))", ""},
        {"(define-fun f ((a Int)) Int (let ((a Bool true)) (ite a 1 0)))", ""},
        {"(define-fun f ((a Int)) Int (let ((t Int a) (t Int a)) t))", "Error: Redeclaration of identifier \"t\""},
        {"(define-fun f ((a Int)) Int (let ((t Bool a)) 1))",
         "Let bound term \"t\" does not match the expected sort.\nLine: 1, Col: 44"},
        {"(define-fun f ((a Int)) Int (let ((t Int a)) t))\n(constraint (= (f 1) t))", "Could not resolve identifier \"t\""},
        {"(constraint (let ((t Int 1)) (= t 1)))", ""},
        // The bound term is typed where it stands, before its own variable hides the outer one.
        {"(declare-var x Int)\n(constraint (let ((x Bool (> x 0))) x))", ""},
        {"(define-fun f ((x Int)) Bool (let ((x Bool (> x 0))) (not x)))", ""},
        {"(constraint (let ((t Int true)) (= t 1)))",
         "Let bound term \"t\" does not match the expected sort.\nLine: 1, Col: 30"},
        // Bindings without a sort take their term's.
        {"(define-fun f ((a Int)) Int (let ((t (+ a 1)) (u (* t 2))) (+ t u)))", ""},
        {"(define-fun f ((a Int)) Bool (let ((t (+ a 1))) t))",
         "Definition of function symbol \"f\" does not match expected sort\nLine: 1, Col: 51"},
        {"(define-fun f ((x Int)) Bool (let ((x (> x 0))) (not x)))", ""},
        {"(define-fun f ((a Int)) Int (let ((t a) (t a)) t))", "Error: Redeclaration of identifier \"t\""},
        {"(constraint (let ((t (let ((u 1)) u))) (= t 1)))", ""},
        {"(synth-inv inv ((p Int)))\n(define-fun f () Bool (let ((t inv)) true))",
         "Interal: SymbolTable::ResolveSort() was called with a NULL argument"},
        // A wide bit-vector sort gets its theory functions whether written or taken from the term.
        {"(define-fun f () Bool (let ((t (_ BitVec 100) #x0000000000000000000000001)) (= t t)))", ""},
        {"(define-fun f () Bool (let ((t #x0000000000000000000000001)) (= t t)))", ""},
    };
    RunTable(cases);
}

TEST_F(SymtabBuilderTest, Invariants) {
    const std::string header = "(synth-inv inv ((x Int) (y Int)))\n";
    const std::string conditions = "(define-fun pre ((x Int) (y Int)) Bool (= x y))\n"
                                   "(define-fun post ((x Int) (y Int)) Bool (>= x y))\n";
    // The transition takes the invariant's arguments followed by their primed versions, so two
    // arguments become four.
    const std::string trans = "(define-fun trans ((x Int) (y Int) (x! Int) (y! Int)) Bool (= x! (+ x 1)))\n";
    const std::string ok = header + conditions + trans + "(inv-constraint inv pre trans post)";
    // This transition exists with two Ints, but the constraint looks for it with four. It
    // therefore counts as not defined for this invariant, although the name is known.
    const std::string shortTrans = header + conditions + "(define-fun trans ((x Int) (y Int)) Bool true)\n" +
                                   "(inv-constraint inv pre trans post)";
    // The arguments of post match here and only its result is wrong, which leads to the message
    // about the sort Bool and not to the one about a missing definition.
    const std::string intPost = header + "(define-fun pre ((x Int) (y Int)) Bool true)\n" +
                                "(define-fun post ((x Int) (y Int)) Int 1)\n" + trans +
                                "(inv-constraint inv pre trans post)";
    const std::string aliasPre = "(define-sort B Bool)\n" + header + "(define-fun pre ((x Int) (y Int)) B true)\n" +
                                 "(inv-constraint inv pre trans post)";
    // A declared function is found under the right key but has no definition. The table entry
    // itself throws when asked for one, so this message has no position.
    const std::string declaredPre = header + "(declare-fun pre (Int Int) Bool)\n(inv-constraint inv pre trans post)";
    // The invariant's own function key matches the arguments expected of a pre-condition, so the
    // lookup succeeds. What it finds is an invariant and not a defined function, and that is what
    // must be refused.
    const std::string selfPre = header + "(inv-constraint inv inv trans post)";
    // With one argument the transition needs two, and step has exactly those. Only its kind is
    // wrong, so the row gets past the argument test and reaches the test for a defined function.
    const std::string invariantAsTrans = "(synth-inv inv ((x Int)))\n(synth-inv step ((x Int) (x! Int)))\n"
                                         "(define-fun pre ((x Int)) Bool true)\n"
                                         "(define-fun post ((x Int)) Bool true)\n"
                                         "(inv-constraint inv pre step post)";
    // The order of the tests shows in which message wins: the invariant comes first, then pre,
    // post and trans. With only the header and pre given, post is reported although trans is
    // missing too. Declaring an invariant twice has two messages: equal argument sorts clash on
    // the function key, and different ones clash on the bare name. A function with the same name
    // and argument sorts also occupies that key.
    const std::vector<Case> cases = {
        {ok, ""},
        {shortTrans,
         "Transition-condition trans for invariant inv has not been defined, or has been defined with different "
         "arguments thaninv.  The arguments for the transition condition should be twice the length to include "
         "primed version of the arguments as well.\nLine: 5, Col: 35"},
        {intPost, "Post-condition post for invariant inv must be of sort Bool. \nLine: 5, Col: 35"},
        {(header + "(inv-constraint inv pre trans post)"),
         "Pre-condition pre for invariant inv has not been defined, or has been defined with different arguments "
         "thaninv. \nLine: 2, Col: 35"},
        {(header + "(define-fun pre ((x Int) (y Int)) Bool true)\n(inv-constraint inv pre trans post)"),
         "Post-condition post for invariant inv has not been defined, or has been defined with different arguments "
         "thaninv. \nLine: 3, Col: 35"},
        // The written result sort is tested, not the resolved one.
        {aliasPre, "Pre-condition pre for invariant inv must be of sort Bool. \nLine: 4, Col: 35"},
        {declaredPre, "INTERNAL: Called SymbolTableEntry::GetFunDef() on non function STE"},
        {selfPre, "Pre-condition inv for invariant inv must be a defined function. \nLine: 2, Col: 35"},
        {invariantAsTrans,
         "Transition-condition step for invariant inv must be a defined function. \nLine: 5, Col: 34"},
        {"(inv-constraint foo pre trans post)", "Invariant foo has not been defined. \nLine: 1, Col: 35"},
        {"(declare-var foo Int)\n(inv-constraint foo pre trans post)", "Invariant foo has not been defined. \nLine: 2, Col: 35"},
        {(header + header),
         "Function/invariant with name \"inv\" has already been defined/declared.\nLine: 2, Col: 33"},
        {(header + "(synth-inv inv ((x Int)))"),
         "Invariant with name \"inv\" has already been defined/declared.\nLine: 2, Col: 25"},
        {"(define-fun inv ((x Int) (y Int)) Bool true)\n(synth-inv inv ((x Int) (y Int)))",
         "Function/invariant with name \"inv\" has already been defined/declared.\nLine: 2, Col: 33"},
        // Without arguments the function key and the bare name are the same text.
        {"(synth-inv inv ())", "Error: Redeclaration of identifier \"inv\""},
        {"(synth-inv inv ((x Undefined)))",
         "Sort name \"Undefined\" could not be resolved to anything meaningful.\nLine: 1, Col: 28"},
    };
    RunTable(cases);
}

/// The sort kinds of every let binding below a node, in the order of the default walk; -1 for none.
class BindingSorts : public ASTVisitorBase {
public:
    BindingSorts() : ASTVisitorBase("BindingSorts") {}
    // The binding is recorded before the base class walks on, so an outer binding comes before one
    // nested in its term. Without the call to the base class, nested bindings would be missed.
    void VisitLetBindingTerm(const LetBindingTerm* node) override {
        Kinds.push_back(node->VarSort ? node->VarSort->Kind : -1);
        ASTVisitorBase::VisitLetBindingTerm(node);
    }
    std::vector<int> Kinds;
};

TEST_F(SymtabBuilderTest, BindingsWithoutSortAreTypedWhereverTheyStand) {
    // None of the four bindings has a written sort. Between them they stand inside a bound term,
    // inside a let body and inside a constraint, so filling in the sort has to reach each of these
    // places.
    ASSERT_EQ(Check("(define-fun f ((a Int)) Bool (let ((t (let ((u (> a 0))) u))) (let ((v 1)) t)))\n"
                    "(constraint (let ((w (f 1))) w))\n"),
              "");
    const Program* program = Facade->GetProgram();
    BindingSorts sorts;
    program->Accept(&sorts);
    // In walking order these are t, u, v and w. The comparison (> a 0) makes u Bool, t takes the
    // sort of the let that yields u, v is the literal 1 and so Int, and w takes the result sort of
    // f.
    EXPECT_EQ(sorts.Kinds, (std::vector<int>{SORTKIND_BOOL, SORTKIND_BOOL, SORTKIND_INT, SORTKIND_BOOL}));
    // The table keeps the definition's signature, not a copy of its body.
    IntSortExpr intSort;
    const FunDefCmd* kept = Facade->GetSymbolTable()->LookupFun("f", {&intSort})->GetFunDef();
    EXPECT_EQ(kept->FunName, "f");
    ASSERT_EQ(kept->Arguments.size(), 1u);
    EXPECT_EQ(kept->Arguments[0]->Name, "a");
    EXPECT_EQ(kept->Arguments[0]->Sort->Kind, SORTKIND_INT);
    EXPECT_EQ(kept->RetSort->Kind, SORTKIND_BOOL);
    // Code that needs the body has to take it from the program's own node, since the kept
    // definition has null here.
    EXPECT_EQ(kept->Def, nullptr);
}

TEST_F(SymtabBuilderTest, ScopesAreStoredInTheNodes) {
    ASSERT_EQ(Check("(define-fun f ((a Int) (b Bool)) Int (let ((t Int a)) t))\n"
                    "(synth-fun g ((x Int)) Int)\n"
                    "(synth-inv i ((x Int)))\n"),
              "");
    const Program* program = Facade->GetProgram();
    // The casts in this test are unchecked and rely on the order of the commands in the text: the
    // definition is at 0, synth-fun at 1 and synth-inv at 2.
    const auto* funDef = static_cast<const FunDefCmd*>(program->Cmds.at(0).get());
    ASSERT_NE(funDef->Scope, nullptr);
    // The two bindings are the arguments a and b. The let variable t is not counted, because it
    // lives in the scope of the let term.
    EXPECT_EQ(funDef->Scope->BindingCount(), 2u);
    ASSERT_NE(funDef->Scope->Lookup("b"), nullptr);
    EXPECT_EQ(funDef->Scope->Lookup("b")->GetKind(), STENTRY_ARGUMENT);
    const auto* let = static_cast<const LetTerm*>(funDef->Def.get());
    ASSERT_NE(let->Scope->Lookup("t"), nullptr);
    EXPECT_EQ(let->Scope->Lookup("t")->GetKind(), STENTRY_LET_VARIABLE);
    // Both synthesis commands are checked in one loop. Each class has its own Scope member, so the
    // kind must be tested before the cast.
    for (size_t i = 1; i < 3; ++i) {
        const ASTCmd* cmd = program->Cmds.at(i).get();
        const ScopeUPtr& scope = cmd->Kind == CMDKIND_SYNTHFUN ? static_cast<const SynthFunCmd*>(cmd)->Scope
                                                                : static_cast<const SynthInvCmd*>(cmd)->Scope;
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->BindingCount(), 0u); // argument names are not bound for synthesis
    }

    // The table keeps its own copy of the definition, not the program's node.
    const SymbolTable* table = Facade->GetSymbolTable();
    IntSortExpr intSort;
    BoolSortExpr boolSort;
    // The lookup needs sort objects only to form the key f_@_Int_@_Bool, so local ones do and need
    // not come from the program.
    const SymbolTableEntry* entry = table->LookupFun("f", {&intSort, &boolSort});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetKind(), STENTRY_USER_FUNCTION);
    EXPECT_NE(entry->GetFunDef(), funDef);
    // Searching for the bare name finds the invariant's second entry. The function g has no such
    // entry to test here and is looked up through its argument sorts.
    const SymbolTableEntry* inv = table->Lookup("i");
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->GetKind(), STENTRY_SYNTH_INVARIANT);
    EXPECT_EQ(table->LookupFun("g", {&intSort})->GetKind(), STENTRY_SYNTH_FUNCTION);
}

} // namespace
} // namespace PelorinTest
