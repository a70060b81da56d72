/*
 * Builds small syntax trees by hand, runs PrintVisitor over them and compares the text with exact
 * expected layouts, spaces and line breaks included. The factory functions at the top make nodes
 * that own their children; Print then sends a node through a new printer into a string stream and
 * also checks that the indentation level has come back to zero. Tests of the compiled invariant
 * constraint first fill a SymbolTable, because the printer takes the variable names from the
 * definitions bound there. Tests that expect an exception drive the printer themselves, so that
 * they can look at the message or at the output written before the failure.
 */
#include "PrintVisitor.h"
#include "ASTCmd.h"
#include "PelorinParserException.h"
#include "SymbolTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace PelorinParser;

namespace {

// The nodes built here come from no source text, so they share one empty location; no expected
// layout depends on it.
const SourceLocation& Loc() { return SourceLocation::None; }

// Every call makes a new sort, because a node takes ownership of the sort it is given and two
// nodes cannot share one.
SortExprUPtr Int() { return std::make_unique<IntSortExpr>(); }
SortExprUPtr Bool() { return std::make_unique<BoolSortExpr>(); }

TermUPtr Sym(const std::string& name) { return std::make_unique<SymbolTerm>(Loc(), name); }

// The text goes into the literal as given, so IntLit("-7") is one literal with a sign and not an
// application of "-" to 7. The last test relies on this to reach both numeral forms.
TermUPtr IntLit(const std::string& text) {
    return std::make_unique<LiteralTerm>(Loc(), std::make_unique<Literal>(Loc(), text, Int()));
}

TermUPtr App(const std::string& name, std::vector<TermUPtr> args) {
    return std::make_unique<FunTerm>(Loc(), name, std::move(args));
}

// The arguments are taken by value and moved into the list. A braced initializer list would not
// compile here, since its elements can only be copied and a unique_ptr cannot be.
template <typename... T>
std::vector<TermUPtr> Terms(T... terms) {
    // The fold over the comma operator runs from left to right, so the list keeps the order of the
    // arguments. Terms() with no arguments gives an empty list, which makes an application without
    // arguments.
    std::vector<TermUPtr> list;
    (list.push_back(std::move(terms)), ...);
    return list;
}

GTermUPtr GSym(const std::string& name) { return std::make_unique<SymbolGTerm>(Loc(), name); }

GTermUPtr GIntLit(const std::string& text) {
    return std::make_unique<LiteralGTerm>(Loc(), std::make_unique<Literal>(Loc(), text, Int()));
}

// Works as Terms does. The arguments need not have the same type: a unique_ptr to a derived node,
// such as ConstantGTerm, converts to GTermUPtr when it is pushed.
template <typename... T>
std::vector<GTermUPtr> GTerms(T... terms) {
    std::vector<GTermUPtr> list;
    (list.push_back(std::move(terms)), ...);
    return list;
}

GTermUPtr GApp(const std::string& name, std::vector<GTermUPtr> args) {
    return std::make_unique<FunGTerm>(Loc(), name, std::move(args));
}

/// Formals named names[i], all of sort Int.
ArgList IntArgs(const std::vector<std::string>& names) {
    ArgList args;
    // IntArgs({"a", "b"}) gives two formals that print as (a Int)(b Int), each with an Int of its
    // own. An empty list of names gives an empty list of formals.
    for (const auto& name : names) {
        args.push_back(std::make_unique<ArgSortPair>(Loc(), name, Int()));
    }
    return args;
}

// A rule can only be moved, so it is pushed into the grammar instead of being listed in braces,
// which would need a copy.
Grammar OneRule(std::unique_ptr<NTDef> rule) {
    Grammar rules;
    rules.push_back(std::move(rule));
    return rules;
}

/// Start -> x | 0 | (+ Start Start)
Grammar AdditionGrammar() {
    return OneRule(std::make_unique<NTDef>(
        Loc(), "Start", Int(), GTerms(GSym("x"), GIntLit("0"), GApp("+", GTerms(GSym("Start"), GSym("Start"))))));
}

// Keeps the printer's final indentation level next to the text, since the printer itself is gone
// once PrintNode returns.
struct Printed {
    std::string Text;
    int32_t IndentAfter;
};

// The symbol table may stay null for nodes that need no lookup; in this file only the compiled
// invariant constraint is given one.
Printed PrintNode(const ASTBase& node, bool compile = false, bool omitLetSorts = false,
                  const SymbolTable* symtab = nullptr) {
    std::ostringstream out;
    PrintVisitor printer(out, symtab, compile, omitLetSorts);
    node.Accept(&printer);
    // The text is read while the printer still exists. This relies on the stream being unmarked:
    // one passed to KeepLinesBuffered may hold nothing until the writer drains or ends.
    return {out.str(), printer.IndentLevel};
}

// A level that is not restored may leave no trace in the text of a single command, yet it would
// shift whatever the same printer writes next, so it is checked on each call. The check does not
// stop the test, and the caller still gets the text to compare.
std::string Print(const ASTBase& node, bool compile = false, bool omitLetSorts = false,
                  const SymbolTable* symtab = nullptr) {
    Printed printed = PrintNode(node, compile, omitLetSorts, symtab);
    EXPECT_EQ(printed.IndentAfter, 0) << "indentation not restored";
    return printed.Text;
}

// A definition for the symbol table: Int formals, result Bool, body "true". The tests depend on
// its name and on the names and number of its formals; the body never shows up in the expected
// texts.
std::unique_ptr<FunDefCmd> BoolDef(const std::string& name, const std::vector<std::string>& formals) {
    return std::make_unique<FunDefCmd>(Loc(), name, IntArgs(formals), Bool(), Sym("true"), nullptr);
}

std::string Spaces(int n) { return std::string(n, ' '); }

/// Each line followed by a line break, so that expected layouts read line by line.
std::string Lines(std::initializer_list<std::string> lines) {
    // An empty string stands for an empty line, so a list that ends in ")", "" yields ")\n\n", the
    // blank line that follows a command.
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

} // namespace

// The expansions x and 0 do not end their line, but the application does. All three therefore
// stand on one line, each after twelve spaces, and the break comes after (+ Start Start).
TEST(PrintVisitorTest, SynthFunWithGrammarMatchesTheReferenceLayout) {
    SynthFunCmd cmd(Loc(), "f", IntArgs({"x"}), Int(), AdditionGrammar(), nullptr);
    const std::string s12 = Spaces(12);
    EXPECT_EQ(Print(cmd), Lines({"(synth-fun f ((x Int)) Int", "    ((Start Int (",
                                 s12 + "x" + s12 + "0" + s12 + "(+ Start Start)", "))", Spaces(8), ")", ")", ""}));
}

// Formals follow each other with no space between them, and the body at level 1 gets four spaces.
// The closing parenthesis is back at column zero, followed by an empty line.
TEST(PrintVisitorTest, DefineFunIndentsItsBodyOneLevel) {
    FunDefCmd cmd(Loc(), "g", IntArgs({"a", "b"}), Int(), App("+", Terms(Sym("a"), Sym("b"))), nullptr);
    EXPECT_EQ(Print(cmd), "(define-fun g ((a Int)(b Int)) Int\n"
                          "    (+ a b)\n"
                          ")\n"
                          "\n");
}

TEST(PrintVisitorTest, CommandsWithoutNestedBlocks) {
    std::vector<std::pair<std::unique_ptr<ASTCmd>, std::string>> cases;
    // Takes ownership of the plain pointer: emplace_back builds the unique_ptr in place from it,
    // and the vector deletes the command at the end of the test.
    auto add = [&cases](ASTCmd* cmd, const std::string& text) { cases.emplace_back(cmd, text); };

    add(new SetLogicCmd(Loc(), "LIA"), "(set-logic LIA)\n\n");
    add(new CheckSynthCmd(Loc()), "(check-synth)\n\n");
    add(new SortDefCmd(Loc(), "W", std::make_unique<BVSortExpr>(Loc(), 8)), "(define-sort W (_ BitVec 8))\n\n");
    add(new VarDeclCmd(Loc(), "m", std::make_unique<ArraySortExpr>(Loc(), Int(), Bool())),
        "(declare-var m (Array Int Bool))\n\n");
    add(new PrimedVarDeclCmd(Loc(), "x", Int()), "(declare-primed-var x Int)\n\n");
    {
        // The sorts are pushed one by one because a braced list would have to copy the
        // unique_ptrs.
        std::vector<SortExprUPtr> sorts;
        sorts.push_back(Int());
        sorts.push_back(Bool());
        add(new FunDeclCmd(Loc(), "f", std::move(sorts), Int()), "(declare-fun f (Int Bool) Int)\n\n");
    }
    add(new FunDeclCmd(Loc(), "c", {}, Bool()), "(declare-fun c () Bool)\n\n");
    // The quotes are added by the printer: the value is given as 12.5 and comes out as "12.5".
    add(new SetOptsCmd(Loc(), {{"seed", "12.5"}}), "(set-options (\n    (seed \"12.5\")\n))\n\n");
    add(new SetOptsCmd(Loc(), {{"a", "1"}, {"b", "two"}}), "(set-options (\n    (a \"1\")\n    (b \"two\")\n))\n\n");
    // Without options the opening and closing lines stay, with nothing between them.
    add(new SetOptsCmd(Loc(), {}), "(set-options (\n))\n\n");
    // Unlike the body of a definition, the constraint's term starts at column zero, and there is a
    // space before the line break after "(constraint".
    add(new ConstraintCmd(Loc(), App("=", Terms(App("f", Terms(IntLit("1"))), IntLit("2")))),
        "(constraint \n(= (f 1) 2)\n)\n\n");
    // An application without arguments keeps its parentheses, so it reads (c) and not c, which is
    // how a symbol would print.
    add(new ConstraintCmd(Loc(), App("c", {})), "(constraint \n(c)\n)\n\n");
    // This command ends in a space and a single line break, with no empty line after it, unlike
    // the others in this list.
    add(new InvConstraintCmd(Loc(), "inv", "pre", "trans", "post"), "(inv-constraint inv pre trans post) \n");
    // With no rules the whole grammar block is left out, and the closing parenthesis follows the
    // header line directly.
    add(new SynthFunCmd(Loc(), "f", IntArgs({"x", "y"}), Int(), {}, nullptr),
        "(synth-fun f ((x Int)(y Int)) Int\n)\n\n");
    add(new SynthFunCmd(Loc(), "k", {}, Bool(), {}, nullptr), "(synth-fun k () Bool\n)\n\n");
    // The line after a synth-inv header begins with one space, grammar or not, so the closing
    // parenthesis is not at column zero here.
    add(new SynthInvCmd(Loc(), "inv", IntArgs({"x"}), {}, nullptr), "(synth-inv inv ((x Int))\n )\n\n");

    // The cases have no names, so the expected text itself tells which one failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(Print(*c.first), c.second);
    }
}

TEST(PrintVisitorTest, Sorts) {
    std::vector<std::pair<SortExprUPtr, std::string>> cases;
    cases.emplace_back(Int(), "Int");
    cases.emplace_back(Bool(), "Bool");
    cases.emplace_back(std::make_unique<RealSortExpr>(), "Real");
    cases.emplace_back(std::make_unique<StringSortExpr>(), "String");
    cases.emplace_back(std::make_unique<BVSortExpr>(Loc(), 32), "(_ BitVec 32)");
    cases.emplace_back(std::make_unique<NamedSortExpr>(Loc(), "MySort"), "MySort");
    cases.emplace_back(std::make_unique<ArraySortExpr>(
                           Loc(), std::make_unique<BVSortExpr>(Loc(), 4),
                           std::make_unique<ArraySortExpr>(Loc(), Int(), std::make_unique<RealSortExpr>())),
                       "(Array (_ BitVec 4) (Array Int Real))");
    {
        auto colors = std::make_unique<EnumSortExpr>(Loc(), std::vector<std::string>{"a", "b"});
        colors->EnumSortName = "Colors"; // the name is never printed
        // A space follows each constructor, the last one too, hence "b ))".
        cases.emplace_back(std::move(colors), "(Enum (a b ))");
    }
    {
        std::vector<SortExprUPtr> args;
        args.push_back(Int());
        // A function sort is expected to print as nothing at all.
        cases.emplace_back(std::make_unique<FunSortExpr>(Loc(), std::move(args), Bool()), "");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(Print(*c.first), c.second);
    }
}

TEST(PrintVisitorTest, LetTermPrintsSortsUnlessOmitted) {
    // One binding holds an application and the other a plain symbol, so the two expected texts
    // show the sort kept or dropped before both kinds of value.
    auto makeDef = [] {
        std::vector<std::unique_ptr<LetBindingTerm>> bindings;
        bindings.push_back(std::make_unique<LetBindingTerm>(Loc(), "t", Int(), App("+", Terms(Sym("a"), IntLit("1")))));
        bindings.push_back(std::make_unique<LetBindingTerm>(Loc(), "u", Bool(), Sym("true")));
        TermUPtr body = App("ite", Terms(Sym("u"), Sym("t"), Sym("a")));
        TermUPtr let = std::make_unique<LetTerm>(Loc(), std::move(bindings), std::move(body), nullptr);
        return FunDefCmd(Loc(), "g", IntArgs({"a"}), Int(), std::move(let), nullptr);
    };
    // The let sits at level 1 inside the definition, so its inner lines are at level 2.
    EXPECT_EQ(Print(makeDef()), "(define-fun g ((a Int)) Int\n"
                                "    (let ((t Int (+ a 1))(u Bool true))\n"
                                "        (ite u t a)\n"
                                "    )\n"
                                ")\n"
                                "\n");
    // Omitting the sorts turns (t Int (+ a 1)) into (t (+ a 1)) but touches the bindings alone:
    // the formal (a Int) and the result sort Int stay.
    EXPECT_EQ(Print(makeDef(), false, true), "(define-fun g ((a Int)) Int\n"
                                             "    (let ((t (+ a 1))(u true))\n"
                                             "        (ite u t a)\n"
                                             "    )\n"
                                             ")\n"
                                             "\n");
}

// A null sort is left out even though the printer was not asked to omit sorts. The let is printed
// on its own at level 0, so its body has four spaces, and no line break follows the last
// parenthesis.
TEST(PrintVisitorTest, ABindingNeverTypedPrintsWithoutASort) {
    std::vector<std::unique_ptr<LetBindingTerm>> bindings;
    bindings.push_back(std::make_unique<LetBindingTerm>(Loc(), "t", nullptr, IntLit("1")));
    LetTerm let(Loc(), std::move(bindings), Sym("t"), nullptr);
    EXPECT_EQ(Print(let), "(let ((t 1))\n    t\n)");
}

TEST(PrintVisitorTest, NestedLetTermsInAConstraint) {
    std::vector<std::unique_ptr<LetBindingTerm>> inner;
    inner.push_back(std::make_unique<LetBindingTerm>(Loc(), "b", Int(), Sym("a")));
    std::vector<std::unique_ptr<LetBindingTerm>> outer;
    outer.push_back(std::make_unique<LetBindingTerm>(Loc(), "a", Int(), IntLit("3")));
    TermUPtr innerBody = App("=", Terms(Sym("b"), IntLit("3")));
    TermUPtr innerLet = std::make_unique<LetTerm>(Loc(), std::move(inner), std::move(innerBody), nullptr);
    ConstraintCmd cmd(Loc(), std::make_unique<LetTerm>(Loc(), std::move(outer), std::move(innerLet), nullptr));
    // The outer let starts at column zero, but the constraint has already raised the level to 1.
    // Its inner lines are thus at level 2, eight spaces, the body of the inner let is at level 3,
    // twelve spaces, and the outer closing parenthesis returns to four.
    EXPECT_EQ(Print(cmd, false, true), "(constraint \n"
                                       "(let ((a 3))\n"
                                       "        (let ((b a))\n"
                                       "            (= b 3)\n"
                                       "        )\n"
                                       "    )\n"
                                       ")\n"
                                       "\n");
}

// Covers constants, the input, local and unrestricted variable kinds, a nested application and a
// let, spread over two rules so that the separator between rules is checked too.
TEST(PrintVisitorTest, GrammarTermsOfEveryKind) {
    std::vector<std::unique_ptr<LetBindingGTerm>> bindings;
    bindings.push_back(std::make_unique<LetBindingGTerm>(Loc(), "v", Int(), GSym("E")));
    GTermUPtr let =
        std::make_unique<LetGTerm>(Loc(), std::move(bindings), GApp("*", GTerms(GSym("v"), GSym("v"))), nullptr);

    Grammar rules;
    rules.push_back(std::make_unique<NTDef>(
        Loc(), "Start", Int(),
        GTerms(std::make_unique<ConstantGTerm>(Loc(), Int()),
               std::make_unique<VariableGTerm>(Loc(), Int(), VARKIND_INPUT),
               GApp("-", GTerms(GApp("+", GTerms(GSym("E"), GIntLit("1"))), GSym("E"))), std::move(let))));
    rules.push_back(std::make_unique<NTDef>(Loc(), "E", Int(),
                                            GTerms(std::make_unique<VariableGTerm>(Loc(), Int(), VARKIND_LOCAL),
                                                   std::make_unique<VariableGTerm>(Loc(), Int(), VARKIND_ANY))));
    SynthFunCmd cmd(Loc(), "f", IntArgs({"x"}), Int(), std::move(rules), nullptr);

    const std::string s12 = Spaces(12);
    // The inner (+ E 1) breaks the line inside the outer application, so " E)" opens the next one.
    // In ")))" the first parenthesis closes the let and the other two close the rule. The eight
    // spaces after a rule come before a line break, which is why "(E Int (" stands at column zero.
    const std::string expected = Lines({
        "(synth-fun f ((x Int)) Int",
        "    ((Start Int (",
        s12 + "(Constant Int)" + s12 + "(InputVariable Int)" + s12 + "(- (+ E 1)", // every application ends a line
        " E)",
        s12 + "(let (",
        "(v Int E))",
        Spaces(16) + "(* v v)",
        "",
        s12 + ")))",
        Spaces(8),
        "(E Int (",
        s12 + "(LocalVariable Int)" + s12 + "(Variable Int)))",
        Spaces(8),
        ")",
        ")",
        "",
    });
    EXPECT_EQ(Print(cmd), expected);
    // Bindings inside grammars keep their sorts for the verifier's query too.
    EXPECT_EQ(Print(cmd, false, true), expected);
}

TEST(PrintVisitorTest, SynthInvHeaderBothForms) {
    SynthInvCmd cmd(Loc(), "inv", IntArgs({"x", "y"}), AdditionGrammar(), nullptr);
    const std::string grammar = "    ((Start Int (\n" + Spaces(12) + "x" + Spaces(12) + "0" + Spaces(12) +
                                "(+ Start Start)\n))\n" + Spaces(8) + "\n)\n)\n\n";
    // The header ends in a line break and one space, and the grammar's own four spaces follow, so
    // the first rule starts after five spaces here and after four in the compiled form.
    EXPECT_EQ(Print(cmd), "(synth-inv inv ((x Int)(y Int))\n " + grammar);
    // Compiling turns the command into a synth-fun and writes the sort Bool, which the source form
    // leaves unsaid.
    EXPECT_EQ(Print(cmd, true), "(synth-fun inv ((x Int)(y Int)) Bool\n" + grammar);

    SynthInvCmd bare(Loc(), "inv", IntArgs({"x"}), {}, nullptr);
    EXPECT_EQ(Print(bare, true), "(synth-fun inv ((x Int)) Bool\n)\n\n");
}

// One declaration becomes two with the same sort, the second under the name with "!" appended. The
// empty line comes after the pair and not between them.
TEST(PrintVisitorTest, PrimedVariableCompilesToTwoDeclarations) {
    PrimedVarDeclCmd cmd(Loc(), "x", std::make_unique<BVSortExpr>(Loc(), 16));
    EXPECT_EQ(Print(cmd, true), "(declare-var x (_ BitVec 16))\n(declare-var x! (_ BitVec 16))\n\n");
}

TEST(PrintVisitorTest, ProgramPrintsCommandsInOrderAndSameInBothModesWithoutInvariants) {
    std::vector<std::unique_ptr<ASTCmd>> cmds;
    cmds.push_back(std::make_unique<SetLogicCmd>(Loc(), "LIA"));
    cmds.push_back(std::make_unique<SynthFunCmd>(Loc(), "f", IntArgs({"x"}), Int(), AdditionGrammar(), nullptr));
    cmds.push_back(std::make_unique<VarDeclCmd>(Loc(), "y", Int()));
    cmds.push_back(std::make_unique<ConstraintCmd>(Loc(), App("=", Terms(App("f", Terms(Sym("y"))), Sym("y")))));
    cmds.push_back(std::make_unique<CheckSynthCmd>(Loc()));
    Program program(std::move(cmds));

    const std::string plain = Print(program);
    // rfind with position 0 can match only at the start of the text, so this is a test for a
    // prefix.
    EXPECT_EQ(plain.rfind("(set-logic LIA)\n\n(synth-fun f ((x Int)) Int\n", 0), 0u);
    EXPECT_NE(plain.find(")\n\n(declare-var y Int)\n\n(constraint \n(= (f y) y)\n)\n\n(check-synth)\n\n"),
              std::string::npos);
    // The commands whose compiled form differs in these tests are synth-inv, declare-primed-var
    // and inv-constraint. The program has none of them, so both modes must agree.
    EXPECT_EQ(Print(program, true), plain);

    Program empty({});
    EXPECT_EQ(Print(empty), "");
}

// The indentation level belongs to the printer and outlives a node, so a definition has to restore
// it before the next command. The inner block ends the printer before the text is read.
TEST(PrintVisitorTest, OnePrinterPrintsSeveralNodesInTurn) {
    std::ostringstream out;
    {
        PrintVisitor printer(out, nullptr, false, false);
        SetLogicCmd logic(Loc(), "LIA");
        FunDefCmd def(Loc(), "g", IntArgs({"a"}), Int(), Sym("a"), nullptr);
        def.Accept(&printer);
        logic.Accept(&printer);
    }
    EXPECT_EQ(out.str(), "(define-fun g ((a Int)) Int\n    a\n)\n\n(set-logic LIA)\n\n");
}

namespace {

/// The table the declaration checker leaves for an invariant over Int^n with its three conditions.
std::unique_ptr<SymbolTable> InvariantTable(size_t arity, const std::vector<std::string>& pre,
                                            const std::vector<std::string>& trans,
                                            const std::vector<std::string>& post) {
    auto table = std::make_unique<SymbolTable>();
    // Owns the sorts for the length of this call, while the list below merely points to them. The
    // pointers stay good when this vector grows, since the sorts themselves do not move.
    std::vector<SortExprUPtr> owned;
    std::vector<const SortExpr*> sorts;
    for (size_t i = 0; i < arity; ++i) {
        owned.push_back(Int());
        sorts.push_back(owned.back().get());
    }
    if (arity > 0) {
        table->BindSynthInv("inv", sorts);
    } else {
        // With no arguments the key and the bare name coincide; only the bare-name entry can exist.
        table->Innermost().CheckedBind("inv", std::make_unique<SymbolTableEntry>(std::make_unique<FunSortExpr>(
                                                     Loc(), std::vector<SortExprUPtr>{}, Bool())));
    }
    // A table that fits needs as many formals in pre and post as the invariant has, and twice as
    // many in trans. For arity 2 that is {"x", "y"} and {"a", "b", "c", "d"}. Nothing here
    // enforces it, and one failing case passes a pre of the wrong size on purpose.
    table->BindUserFun(BoolDef("pre", pre));
    table->BindUserFun(BoolDef("trans", trans));
    table->BindUserFun(BoolDef("post", post));
    return table;
}

// These are the names that InvariantTable binds; a change in one place must be made in the other
// as well.
InvConstraintCmd InvConstraint() { return InvConstraintCmd(Loc(), "inv", "pre", "trans", "post"); }

} // namespace

TEST(PrintVisitorTest, CompiledInvConstraintUsesEachDefinitionsOwnNames) {
    auto table = InvariantTable(1, {"a"}, {"c", "d"}, {"p"});
    const std::string s12 = Spaces(12);
    // The command becomes three constraints, and the variables in each come from the formals of
    // its condition: a from pre, c and d from trans, p from post. The 17 spaces put (trans under
    // (inv: twelve for the level and five for "(and ".
    EXPECT_EQ(Print(InvConstraint(), true, false, table.get()),
              Lines({"(constraint (=>", s12 + "(pre a)", s12 + "(inv a)", ")) ", "",                                //
                     "(constraint (=> ", s12 + "(and (inv c)", Spaces(17) + "(trans c d))", s12 + "(inv d))) ", "", //
                     "(constraint (=>", s12 + "(inv p)", s12 + "(post p)", ")) ", ""}));
}

TEST(PrintVisitorTest, CompiledInvConstraintSplitsTheTransitionFormalsInHalves) {
    auto table = InvariantTable(2, {"x", "y"}, {"a", "b", "c", "d"}, {"u", "v"});
    const std::string text = Print(InvConstraint(), true, false, table.get());
    // Of the four formals, the first two go to the invariant on the left of the implication and
    // the last two to the one on the right, while trans gets all four in order.
    EXPECT_NE(text.find("(and (inv a b)\n" + Spaces(17) + "(trans a b c d))\n" + Spaces(12) + "(inv c d))) \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(pre x y)\n" + Spaces(12) + "(inv x y)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(inv u v)\n" + Spaces(12) + "(post u v)\n"), std::string::npos) << text;
}

// With no formals each name still prints as an application, (pre) and not pre, and no space is
// left before the closing parenthesis.
TEST(PrintVisitorTest, CompiledInvConstraintOfArityZero) {
    auto table = InvariantTable(0, {}, {}, {});
    const std::string s12 = Spaces(12);
    EXPECT_EQ(Print(InvConstraint(), true, false, table.get()),
              Lines({"(constraint (=>", s12 + "(pre)", s12 + "(inv)", ")) ", "",                            //
                     "(constraint (=> ", s12 + "(and (inv)", Spaces(17) + "(trans))", s12 + "(inv))) ", "", //
                     "(constraint (=>", s12 + "(inv)", s12 + "(post)", ")) ", ""}));
}

TEST(PrintVisitorTest, CompiledInvConstraintWithoutUsableEntriesFailsCleanly) {
    struct Case {
        const char* Name;
        std::unique_ptr<SymbolTable> Table;
        const char* Message;       // a piece of the expected message
        const char* WrittenBefore; // output that stays written, "" for none
    };
    std::vector<Case> cases;
    // A null table must give the same message as a table without the invariant, not a crash.
    cases.push_back({"no table", nullptr, "Invariant inv has not been defined.", ""});
    cases.push_back({"no invariant", std::make_unique<SymbolTable>(), "Invariant inv has not been defined.", ""});
    {
        auto table = std::make_unique<SymbolTable>();
        // The temporary sort lives until the end of this statement, so the pointer is good during
        // the call. The name is bound afterwards, but to a variable, and has to be reported just
        // like a missing one.
        table->BindVariable("inv", Int().get());
        cases.push_back({"invariant name is a variable", std::move(table), "Invariant inv has not been defined.", ""});
    }
    {
        auto table = std::make_unique<SymbolTable>();
        std::vector<SortExprUPtr> owned;
        owned.push_back(Int());
        table->BindSynthInv("inv", {owned[0].get()});
        // Both pre and trans are absent here, and the message names pre: the conditions are looked
        // up in the order in which their constraints are written.
        table->BindUserFun(BoolDef("post", {"p"}));
        cases.push_back(
            {"missing pre", std::move(table), "Pre-condition pre for invariant inv has not been defined", ""});
    }
    {
        // A pre-condition over other sorts is not found.
        auto table = InvariantTable(1, {"a", "b"}, {"c", "d"}, {"p"});
        // Here pre takes two Ints while the invariant takes one. The name alone is not enough; the
        // argument sorts must agree as well.
        cases.push_back({"pre over other sorts", std::move(table), "Pre-condition pre for invariant inv", ""});
    }
    {
        // Only the transition is missing: the initiation constraint stays written.
        auto table = std::make_unique<SymbolTable>();
        std::vector<SortExprUPtr> owned;
        owned.push_back(Int());
        table->BindSynthInv("inv", {owned[0].get()});
        table->BindUserFun(BoolDef("pre", {"a"}));
        // The first constraint is already complete when the lookup of trans fails, so a caller
        // that catches the exception finds it in the output.
        cases.push_back({"missing trans", std::move(table), "Transition-condition trans for invariant inv",
                         "(constraint (=>\n            (pre a)\n            (inv a)\n)) \n\n"});
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ostringstream out;
        PrintVisitor printer(out, c.Table.get(), true, false);
        // The exception is caught by hand because both its message and the output left behind are
        // examined; ADD_FAILURE reports the case in which nothing is thrown.
        try {
            InvConstraint().Accept(&printer);
            ADD_FAILURE() << "no exception";
        } catch (const PelorinParserException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_EQ(out.str(), c.WrittenBefore);
    }
}

TEST(PrintVisitorTest, CompiledInvConstraintRejectsConditionsThatAreNoDefinitions) {
    // Declared outside both blocks so that the sort outlives both tables, whose bindings are made
    // from pointers to it.
    std::vector<SortExprUPtr> owned;
    owned.push_back(Int());
    const std::vector<const SortExpr*> one{owned[0].get()};
    {
        // The invariant named as its own pre-condition: its function key holds no definition.
        auto table = std::make_unique<SymbolTable>();
        table->BindSynthInv("inv", one);
        std::ostringstream out;
        PrintVisitor printer(out, table.get(), true, false);
        InvConstraintCmd cmd(Loc(), "inv", "inv", "trans", "post");
        EXPECT_THROW(cmd.Accept(&printer), PelorinParserException);
    }
    {
        // A declared function with the right sorts.
        auto table = std::make_unique<SymbolTable>();
        table->BindSynthInv("inv", one);
        table->BindUninterpretedFun("pre", one, owned[0].get());
        std::ostringstream out;
        PrintVisitor printer(out, table.get(), true, false);
        // An entry does exist for this name and these sorts, but it is a declaration without
        // formals to print. The exception expected is of another type than in the block above.
        EXPECT_THROW(InvConstraint().Accept(&printer), SymbolTableException);
    }
}

TEST(PrintVisitorTest, CompiledInvConstraintRejectsATransitionOfTheWrongArity) {
    // Keys of names beginning with "or" keep two argument sorts, so a two-argument "ortrans" is what
    // the lookup over four Int finds; its formals cannot fill both halves.
    auto table = std::make_unique<SymbolTable>();
    std::vector<SortExprUPtr> owned;
    owned.push_back(Int());
    owned.push_back(Int());
    table->BindSynthInv("inv", {owned[0].get(), owned[1].get()});
    table->BindUserFun(BoolDef("pre", {"a", "b"}));
    table->BindUserFun(BoolDef("ortrans", {"c", "d"}));
    table->BindUserFun(BoolDef("post", {"p", "q"}));
    std::ostringstream out;
    PrintVisitor printer(out, table.get(), true, false);
    InvConstraintCmd cmd(Loc(), "inv", "pre", "ortrans", "post");
    try {
        cmd.Accept(&printer);
        ADD_FAILURE() << "no exception";
    } catch (const PelorinParserException& e) {
        // The 4 is twice the invariant's arity of 2. With c and d alone, the first half would use
        // up both names and leave none for the second.
        EXPECT_NE(std::string(e.what()).find("takes 2 arguments instead of 4"), std::string::npos) << e.what();
    }
}

// Arguments are written by a walk that holds the writer's room itself: every kind of term, at
// every depth, in both numeral forms, reads as one written alone within its applications.
TEST(PrintVisitorTest, ArgumentsOfEveryKindAtEveryDepth) {
    // Make is a plain function pointer, to which a lambda without captures converts. It is called
    // anew for each tree, because building an application moves the leaf into it.
    struct Case {
        const char* Name;
        TermUPtr (*Make)();
    };
    const Case leaves[] = {
        {"symbol", [] { return Sym("x_a_name_longer_than_sixteen_bytes"); }},
        {"literal", [] { return IntLit("7"); }},
        {"negative literal", [] { return IntLit("-7"); }},
        {"nullary application", [] { return App("c", Terms()); }},
        {"let", [] {
             std::vector<std::unique_ptr<LetBindingTerm>> bindings;
             bindings.push_back(std::make_unique<LetBindingTerm>(Loc(), "b", Int(), IntLit("-3")));
             return TermUPtr(std::make_unique<LetTerm>(Loc(), std::move(bindings), App("g", Terms(Sym("b"), IntLit("-1"))), nullptr));
         }},
    };
    // A marked stream gets the text in blocks, an unmarked one piece by piece: two ways to write.
    for (bool marked : {false, true}) {
        for (bool smtLib : {false, true}) {
            for (const Case& leaf : leaves) {
                std::ostringstream aloneOut;
                {
                    // The leaf printed on its own gives the text that must reappear unchanged
                    // inside the applications. The block ends the printer before that text is
                    // read.
                    PrintVisitor alone(aloneOut, nullptr, false, false, smtLib);
                    leaf.Make()->Accept(&alone);
                }
                for (int depth = 1; depth <= 4; ++depth) {
                    // Term and expected text grow together from the inside out. For the leaf 7,
                    // level 0 gives (f a 7 2) and level 1 gives (f a (f a 7 2) -2), or (- 2) in
                    // place of -2 in the SMT-LIB form.
                    TermUPtr term = leaf.Make();
                    // For the let leaf this includes line breaks and indentation, so the test also
                    // requires that enclosing applications do not raise the level.
                    std::string expected = aloneOut.str();
                    for (int level = 0; level < depth; ++level) {
                        term = App("f", Terms(Sym("a"), std::move(term), IntLit(level % 2 ? "-2" : "2")));
                        expected = "(f a " + expected + (level % 2 ? (smtLib ? " (- 2))" : " -2)") : " 2)");
                    }
                    std::ostringstream out;
                    if (marked) {
                        KeepLinesBuffered(out);
                    }
                    {
                        // The printer must be gone before the stream is read below, since a marked
                        // stream may get its text only when the writer ends.
                        PrintVisitor printer(out, nullptr, false, false, smtLib);
                        term->Accept(&printer);
                    }
                    EXPECT_EQ(out.str(), expected) << leaf.Name << " at depth " << depth << (smtLib ? " in SMT-LIB" : "")
                                                   << (marked ? ", marked" : "");
                }
            }
        }
    }
}
