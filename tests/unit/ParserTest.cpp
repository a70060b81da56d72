/*
 * Parses short texts and checks three things: the tree that comes back, the position stored in its
 * nodes, and the way a bad input fails. ParseText yields a program that owns its nodes, and the
 * helpers below look inside it through references that last as long as that program does.
 * ParseEndingProcess is used for inputs that must fail and tells the error report, the exit status
 * and the text of a thrown exception apart. The global TheProgram is shared by all parses, so
 * tests that expect it to be null reset it first. Expected columns count the characters read so
 * far on the line, so they change with any edit to an input text.
 */
#include "ASTCmd.h"
#include "FrontEndInput.h"
#include "SymbolTable.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

using namespace PelorinParser;
using PelorinTest::ParseEndingProcess;
using PelorinTest::ParseText;

namespace {

// Casts with dynamic_cast, so the node's real class is checked and not just its Kind field; a null
// node fails the same way as a wrong class. It throws because the ASSERT macros need a function
// returning void, and GoogleTest turns the exception into a failure of the running test. The
// reference points into the tree and must not outlive the program.
template <class T, class Node>
const T& As(const Node* node) {
    const T* typed = dynamic_cast<const T*>(node);
    if (typed == nullptr) {
        throw std::logic_error(std::string("node is not a ") + typeid(T).name());
    }
    return *typed;
}

// Takes the program by const reference, so a temporary from ParseText can be passed directly, but
// then the result is valid only until the end of that full expression. Keep the program in a
// variable when the node is needed in later statements. The program itself must not be null.
template <class T>
const T& OnlyCmd(const std::unique_ptr<Program>& program) {
    if (program->Cmds.size() != 1) {
        throw std::logic_error("expected exactly one command, got " + std::to_string(program->Cmds.size()));
    }
    return As<T>(program->Cmds[0].get());
}

/// The sort of `(declare-var v SORT)` on one line.
std::unique_ptr<Program> DeclaringSort(const std::string& sort) {
    // The text before the sort is 15 characters long, so a sort that ends with its own last token
    // is expected at column 15 plus its length: "(BitVec 8)" has 10 characters and ends at 25.
    return ParseText("(declare-var v " + sort + ")");
}

// Both checks are non-fatal, so a wrong line does not hide a wrong column. A failure is reported
// at these lines and not at the caller's, which is why the table-driven tests add a SCOPED_TRACE.
// A line and column of -1 stand for a node without a position.
void ExpectAt(const ASTBase& node, int line, int col) {
    EXPECT_EQ(node.Location.LineNum, line);
    EXPECT_EQ(node.Location.ColNum, col);
}

// Builds the whole expected message, final newline included, because the tests compare it for
// equality. An empty token, as at the end of input, leaves two spaces in a row before "at line".
std::string Report(const std::string& token, int line, int col) {
    return "Parse error: Last token read was: " + token + " at line: " + std::to_string(line) +
           ", column: " + std::to_string(col) + "\n";
}

// Input without commands is a success: the program exists, holds nothing and has no position. The
// last two inputs end inside a comment, with no newline to close it.
TEST(ParserTest, InputWithoutCommandsIsAnEmptyProgram) {
    for (const char* input : {"", "  \n\t", "; a comment\n; and another", ";"}) {
        std::unique_ptr<Program> program = ParseText(input);
        // Fatal, since the next lines would dereference a null program.
        ASSERT_NE(program, nullptr) << input;
        EXPECT_TRUE(program->Cmds.empty()) << input;
        ExpectAt(*program, -1, -1);
    }
}

TEST(ParserTest, SetLogicStandsFirstAndNamesAKnownLogic) {
    // "S" is a logic of its own as well as the start of "SLIA", so names have to be compared
    // whole; the rejected "SLIA2" below checks the same from the other side, and "lia" checks that
    // case matters.
    for (const char* logic : {"LIA", "Reals", "Arrays", "BV", "S", "SLIA"}) {
        std::unique_ptr<Program> program = ParseText(std::string("(set-logic ") + logic + ")(check-synth)");
        ASSERT_EQ(program->Cmds.size(), 2u);
        EXPECT_EQ(As<SetLogicCmd>(program->Cmds[0].get()).LogicName, logic);
        // "(set-logic " has 11 characters and the closing parenthesis adds one, so the command
        // with LIA ends at column 12 + 3 = 15.
        ExpectAt(*program->Cmds[0], 1, 12 + static_cast<int>(std::string(logic).size()));
        EXPECT_EQ(program->Cmds[1]->Kind, CMDKIND_CHECKSYNTH);
    }
    // Checked as soon as the command is complete: what follows is never read.
    for (const char* input : {"(set-logic lia)(check-synth)", "(set-logic lia) @", "(set-logic QF_LIA)",
                              "(set-logic SLIA2)(check-synth)"}) {
        // Drops whatever an earlier parse left in the global, so that the null check below says
        // something about this input.
        TheProgram.reset();
        EXPECT_EQ(ParseEndingProcess(input).Thrown, "Invalid logic in set logic command") << input;
        EXPECT_EQ(TheProgram, nullptr);
    }
}

TEST(ParserTest, LocationsAreTakenAfterTheLastTokenRead) {
    EXPECT_NO_FATAL_FAILURE(ExpectAt(OnlyCmd<CheckSynthCmd>(ParseText("\n\n\n(check-synth)")), 4, 13));

    // A symbol term is placed only once the token after it has been read.
    std::unique_ptr<Program> program = ParseText("(constraint (f x y))");
    const auto& constraint = OnlyCmd<ConstraintCmd>(program);
    const auto& application = As<FunTerm>(constraint.TheTerm.get());
    ASSERT_EQ(application.Args.size(), 2u);
    // x ends at column 16 but gets 18, because y had been read by the time its term was built. In
    // the same way y ends at 18 and gets 19, the column after the inner closing parenthesis. The
    // application ends with that parenthesis, needs no further token and so shares column 19.
    ExpectAt(*application.Args[0], 1, 18);
    ExpectAt(*application.Args[1], 1, 19);
    ExpectAt(application, 1, 19);
    ExpectAt(constraint, 1, 20);

    program = ParseText("(constraint (= x\n  Color::Red))");
    const auto& equality = As<FunTerm>(OnlyCmd<ConstraintCmd>(program).TheTerm.get());
    // The token read after x is "Color" alone, up to column 7 of the second line, so x is placed
    // on a line it does not stand on. The enumeration constant is complete with "Red" and gets
    // column 12 without waiting for the parenthesis.
    ExpectAt(*equality.Args[0], 2, 7);
    const auto& enumTerm = As<LiteralTerm>(equality.Args[1].get());
    ExpectAt(enumTerm, 2, 12);
    ExpectAt(*enumTerm.TheLiteral, 2, 12);
    // The sort of a literal is worked out from its text and not written in the input, so it has no
    // position.
    ExpectAt(*enumTerm.TheLiteral->LiteralSort, -1, -1);

    program = ParseText("(declare-var x Int)(declare-var y S)(define-fun g ((a Bool)) Int 5)");
    ASSERT_EQ(program->Cmds.size(), 3u);
    ExpectAt(*As<VarDeclCmd>(program->Cmds[0].get()).VarSort, 1, 18);
    ExpectAt(*program->Cmds[0], 1, 19);
    // A named sort in a declaration is placed at its own end: S ends at column 35, and the closing
    // parenthesis at 36 belongs to the command. A symbol term would have been given 36.
    ExpectAt(*As<VarDeclCmd>(program->Cmds[1].get()).VarSort, 1, 35);
    const auto& definition = As<FunDefCmd>(program->Cmds[2].get());
    // An argument includes its closing parenthesis (59), while its sort ends one column earlier,
    // after "Bool" (58).
    ExpectAt(*definition.Arguments[0], 1, 59);
    ExpectAt(*definition.Arguments[0]->Sort, 1, 58);
    ExpectAt(*definition.Def, 1, 66);
    ExpectAt(definition, 1, 67);

    // Grammar symbols likewise, here across a line break.
    program = ParseText("(synth-fun f () Int ((Start Int (x\n(+ Start 1)))))");
    // Using at() makes a missing rule or expansion throw and fail the test, where plain indexing
    // would read outside the vector.
    const auto& rule = *OnlyCmd<SynthFunCmd>(program).GrammarRules.at(0);
    ExpectAt(*rule.Expansions.at(0), 2, 1);
    const auto& plus = As<FunGTerm>(rule.Expansions.at(1).get());
    // Start ends at column 8 of the second line but is placed after the token that follows it, the
    // 1 ending at column 10. The literal 1 needs no following token, so both arguments share that
    // position.
    ExpectAt(*plus.Args.at(0), 2, 10);
    ExpectAt(*plus.Args.at(1), 2, 10);
    ExpectAt(plus, 2, 11);
    ExpectAt(rule, 2, 13);
}

// The width is read as an unsigned 32-bit number: leading zeros are dropped, and -1 wraps around
// to 4294967295, the largest width there is. Both spellings give the same node and differ only in
// where it ends.
TEST(ParserTest, BitVectorSortsInBothSpellings) {
    const struct {
        const char* Sort;
        uint32_t Width;
        int Col; // just after the sort's closing parenthesis
    } cases[] = {
        {"(_ BitVec 8)", 8, 27},
        {"(BitVec 8)", 8, 25},
        {"(_ BitVec 008)", 8, 29},
        {"(BitVec 4294967295)", 4294967295u, 34},
        {"(_ BitVec -1)", 4294967295u, 28},
        {"(BitVec -1)", 4294967295u, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sort);
        std::unique_ptr<Program> program = DeclaringSort(c.Sort);
        const auto& sort = As<BVSortExpr>(OnlyCmd<VarDeclCmd>(program).VarSort.get());
        EXPECT_EQ(sort.Size, c.Width);
        ExpectAt(sort, 1, c.Col);
    }
}

// Zero is refused however it is written, and 4294967296 is one more than 32 bits hold. A minus
// sign wraps small values but does not rescue one whose digits are already out of range, as the
// last case shows.
TEST(ParserTest, BadBitVectorWidthsThrowAtTheSort) {
    const std::string badCast = "bad lexical cast: source type value could not be interpreted as target";
    const struct {
        const char* Sort;
        std::string Message;
    } cases[] = {
        {"(_ BitVec 0)", "Zero-length bitvectors not supported.\nLine: 1, Col: 27"},
        {"(BitVec 0)", "Zero-length bitvectors not supported.\nLine: 1, Col: 25"},
        {"(_ BitVec -0)", "Zero-length bitvectors not supported.\nLine: 1, Col: 28"},
        // Thrown before anything after the sort is read.
        {"(BitVec 000) @", "Zero-length bitvectors not supported.\nLine: 1, Col: 27"},
        {"(_ BitVec 4294967296)", badCast},
        {"(BitVec 99999999999999999999)", badCast},
        {"(BitVec -4294967296)", badCast},
    };
    // Unlike a syntax error, which ends with status 1 and a report, a bad width leaves the parser
    // as an exception, so the status stays 0 and the message arrives in Thrown.
    for (const auto& c : cases) {
        TheProgram.reset();
        PelorinTest::ProcessEnd end = ParseEndingProcess(std::string("(declare-var v ") + c.Sort + ")");
        EXPECT_EQ(end.Thrown, c.Message) << c.Sort;
        EXPECT_EQ(end.Status, 0) << c.Sort;
        EXPECT_EQ(TheProgram, nullptr);
    }
    // The width failure is boost's own exception, as callers may catch it by type.
    EXPECT_THROW(DeclaringSort("(BitVec 4294967296)"), boost::bad_lexical_cast);
}

TEST(ParserTest, OtherSorts) {
    // The nested array stands in the range position, so the inner closing parenthesis gives column
    // 49 and the outer one 50.
    std::unique_ptr<Program> program = DeclaringSort("(Array Int (Array (BitVec 4) Bool))");
    const auto& array = As<ArraySortExpr>(OnlyCmd<VarDeclCmd>(program).VarSort.get());
    EXPECT_EQ(array.DomainSort->Kind, SORTKIND_INT);
    const auto& inner = As<ArraySortExpr>(array.RangeSort.get());
    EXPECT_EQ(As<BVSortExpr>(inner.DomainSort.get()).Size, 4u);
    EXPECT_EQ(inner.RangeSort->Kind, SORTKIND_BOOL);
    ExpectAt(inner, 1, 49);
    ExpectAt(array, 1, 50);

    for (const auto& [text, kind] : {std::pair{"Real", SORTKIND_REAL}, std::pair{"String", SORTKIND_STRING},
                                     std::pair{"Bool", SORTKIND_BOOL}, std::pair{"Int", SORTKIND_INT}}) {
        EXPECT_EQ(OnlyCmd<VarDeclCmd>(DeclaringSort(text)).VarSort->Kind, kind) << text;
    }
    EXPECT_EQ(As<NamedSortExpr>(OnlyCmd<VarDeclCmd>(DeclaringSort("Color")).VarSort.get()).Name, "Color");
}

// The parser keeps a repeated constructor: the vector holds all three names in written order,
// while the set holds the two distinct ones. An enumeration takes its name from define-sort;
// written directly in a declaration, it has an empty one.
TEST(ParserTest, OnlyADefinedEnumerationIsNamed) {
    std::unique_ptr<Program> program =
        ParseText("(define-sort Color (Enum (Red Green Red)))(declare-var c (Enum (A)))");
    ASSERT_EQ(program->Cmds.size(), 2u);
    const auto& definition = As<SortDefCmd>(program->Cmds[0].get());
    EXPECT_EQ(definition.Name, "Color");
    const auto& named = As<EnumSortExpr>(definition.Sort.get());
    EXPECT_EQ(named.EnumSortName, "Color");
    EXPECT_EQ(named.EnumConstructors, (std::vector<std::string>{"Red", "Green", "Red"}));
    EXPECT_EQ(named.EnumConstructorSet.size(), 2u);
    const auto& direct = As<EnumSortExpr>(As<VarDeclCmd>(program->Cmds[1].get()).VarSort.get());
    EXPECT_EQ(direct.EnumSortName, "");
    EXPECT_EQ(direct.EnumConstructors, (std::vector<std::string>{"A"}));
}

// Literals are kept as written, with leading zeros, signs and quotes, and their sort follows from
// the form of the text. A bit-vector's width is its number of digits, times four for hexadecimal:
// "#x0f" gives 2 × 4 = 8 and "#b101" gives 3. The 64 and 65 bit cases make sure that the width is
// not tied to a machine word.
TEST(ParserTest, LiteralsCarryTheirTextAndAnUnlocatedSort) {
    const struct {
        const char* Text;
        SortKind Kind;
        uint32_t Width;        // bit-vector literals
        const char* SortName;  // enumeration constants
    } cases[] = {
        {"5", SORTKIND_INT, 0, ""},
        {"-12", SORTKIND_INT, 0, ""},
        {"007", SORTKIND_INT, 0, ""},
        {"true", SORTKIND_BOOL, 0, ""},
        {"-2.50", SORTKIND_REAL, 0, ""},
        {"\"ab\"", SORTKIND_STRING, 0, ""},
        {"\"\"", SORTKIND_STRING, 0, ""},
        {"#x0f", SORTKIND_BV, 8, ""},
        {"#b101", SORTKIND_BV, 3, ""},
        {"#x0", SORTKIND_BV, 4, ""},
        {"#xffffffffffffffff", SORTKIND_BV, 64, ""},
        {"#b10000000000000000000000000000000000000000000000000000000000000001", SORTKIND_BV, 65, ""},
        {"Color::Red", SORTKIND_NAMED, 0, "Color"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::unique_ptr<Program> program = ParseText(std::string("(constraint ") + c.Text + ")");
        const auto& term = As<LiteralTerm>(OnlyCmd<ConstraintCmd>(program).TheTerm.get());
        const Literal& literal = *term.TheLiteral;
        EXPECT_EQ(literal.LiteralString, c.Text);
        ASSERT_EQ(literal.LiteralSort->Kind, c.Kind);
        ExpectAt(*literal.LiteralSort, -1, -1);
        // "(constraint " takes 12 characters. Both the literal and the term around it end with the
        // literal's own text, not with the parenthesis after it.
        const int end = 12 + static_cast<int>(std::string(c.Text).size());
        ExpectAt(literal, 1, end);
        ExpectAt(term, 1, end);
        if (c.Kind == SORTKIND_BV) {
            EXPECT_EQ(As<BVSortExpr>(literal.LiteralSort.get()).Size, c.Width);
        }
        if (c.Kind == SORTKIND_NAMED) {
            EXPECT_EQ(As<NamedSortExpr>(literal.LiteralSort.get()).Name, c.SortName);
        }
    }
}

TEST(ParserTest, CommandsKeepTheirPartsInWrittenOrder) {
    std::unique_ptr<Program> program = ParseText(R"(
        (set-logic LIA)
        (set-options ((seed "12.5") (mode "fast")))
        (declare-fun u () Int)
        (declare-fun h (Int Bool) Real)
        (declare-primed-var x Int)
        (define-fun d ((a Int) (b Int)) Int (let ((t Int (+ a b)) (s Int 1)) (f)))
        (synth-fun f ((a Int)) Int)
        (synth-inv inv ((x Int)))
        (synth-inv inv2 ((x Int)) ((Start Bool (true))))
        (inv-constraint inv pre trans post)
        (constraint "abc")
        (check-synth)
    )");
    ASSERT_EQ(program->Cmds.size(), 12u);
    // One entry for each command of the text above, in the same order; the checks below pick
    // commands by these same indexes, so a command added in the middle shifts them all.
    const CmdKind kinds[] = {CMDKIND_SETLOGIC,  CMDKIND_SETOPTS,       CMDKIND_FUNDECL,    CMDKIND_FUNDECL,
                             CMDKIND_PRIMEDVARDECL, CMDKIND_FUNDEF, CMDKIND_SYNTHFUN,   CMDKIND_SYNTHINV,
                             CMDKIND_SYNTHINV,  CMDKIND_INVCONSTRAINT, CMDKIND_CONSTRAINT, CMDKIND_CHECKSYNTH};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(program->Cmds[i]->Kind, kinds[i]) << "command " << i;
    }
    const auto& options = As<SetOptsCmd>(program->Cmds[1].get());
    // Option values are stored without their quotes, in contrast to the string literal checked at
    // the end of this test.
    EXPECT_EQ(options.Opts, (std::vector<std::pair<std::string, std::string>>{{"seed", "12.5"}, {"mode", "fast"}}));

    EXPECT_TRUE(As<FunDeclCmd>(program->Cmds[2].get()).ArgSorts.empty());
    const auto& declaration = As<FunDeclCmd>(program->Cmds[3].get());
    ASSERT_EQ(declaration.ArgSorts.size(), 2u);
    EXPECT_EQ(declaration.ArgSorts[1]->Kind, SORTKIND_BOOL);
    EXPECT_EQ(declaration.RetSort->Kind, SORTKIND_REAL);

    EXPECT_EQ(As<PrimedVarDeclCmd>(program->Cmds[4].get()).PrimedName, "x!");

    const auto& definition = As<FunDefCmd>(program->Cmds[5].get());
    ASSERT_EQ(definition.Arguments.size(), 2u);
    EXPECT_EQ(definition.Arguments[1]->Name, "b");
    // The parser leaves a function definition without a scope, whereas let terms and both synth
    // commands come with one.
    EXPECT_EQ(definition.Scope, nullptr);
    const auto& let = As<LetTerm>(definition.Def.get());
    ASSERT_EQ(let.Bindings.size(), 2u);
    EXPECT_EQ(let.Bindings[0]->VarName, "t");
    EXPECT_EQ(As<FunTerm>(let.Bindings[0]->BoundToTerm.get()).Args.size(), 2u);
    EXPECT_EQ(let.Bindings[1]->VarName, "s");
    EXPECT_NE(let.Scope, nullptr);
    const auto& nullary = As<FunTerm>(let.BoundInTerm.get());
    EXPECT_EQ(nullary.FunName, "f");
    // "(f)" is an application with an empty argument list, not a symbol term.
    EXPECT_TRUE(nullary.Args.empty());

    const auto& synthFun = As<SynthFunCmd>(program->Cmds[6].get());
    EXPECT_TRUE(synthFun.GrammarRules.empty());
    EXPECT_NE(synthFun.Scope, nullptr);
    const auto& synthInv = As<SynthInvCmd>(program->Cmds[7].get());
    EXPECT_TRUE(synthInv.GrammarRules.empty());
    EXPECT_NE(synthInv.Scope, nullptr);
    EXPECT_EQ(As<SynthInvCmd>(program->Cmds[8].get()).GrammarRules.size(), 1u);

    const auto& invConstraint = As<InvConstraintCmd>(program->Cmds[9].get());
    // The four names are joined in the order in which they were written, so two swapped fields
    // would show up in this one comparison.
    EXPECT_EQ(invConstraint.InvFunName + invConstraint.PreFunName + invConstraint.TransFunName +
                  invConstraint.PostFunName,
              "invpretranspost");
    // A string of the option-value form is an ordinary string literal everywhere else.
    EXPECT_EQ(As<LiteralTerm>(As<ConstraintCmd>(program->Cmds[10].get()).TheTerm.get()).TheLiteral->LiteralString,
              "\"abc\"");
}

TEST(ParserTest, LetBindingsWithAndWithoutASort) {
    // Without a sort, the symbol after the name is the bound term; with one, it keeps the
    // position just after it even though only the token after it told which it was.
    std::unique_ptr<Program> program = ParseText(
        "(constraint (let ((a T b) (c Int 1) (d (f x)) (e y) (g T::V) (h 5) (i (let ((j 1)) j)) "
        "(k (BitVec 8) #x00)) a))");
    const auto& let = As<LetTerm>(OnlyCmd<ConstraintCmd>(program).TheTerm.get());
    ASSERT_EQ(let.Bindings.size(), 8u);
    // The columns follow from the text. In "(a T b)", T ends at 22 and is placed there; b ends at
    // 24 but, being a symbol term, is placed at 25 after the closing parenthesis, which is also
    // where the binding ends. In "(h 5)" the literal keeps its own end, 65, and the binding gets
    // 66.
    const struct {
        const char* Name;
        int SortCol; ///< 0: no sort
        TermKind BoundKind;
        int BoundCol;
        int BindingCol;
    } cases[] = {
        {"a", 22, TERMKIND_SYMBOL, 25, 25}, {"c", 32, TERMKIND_LITERAL, 34, 35}, {"d", 0, TERMKIND_FUN, 44, 45},
        {"e", 0, TERMKIND_SYMBOL, 51, 51},  {"g", 0, TERMKIND_LITERAL, 59, 60},  {"h", 0, TERMKIND_LITERAL, 65, 66},
        {"i", 0, TERMKIND_LET, 85, 86},     {"k", 100, TERMKIND_LITERAL, 105, 106},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const LetBindingTerm& binding = *let.Bindings[i];
        SCOPED_TRACE(binding.VarName);
        EXPECT_EQ(binding.VarName, cases[i].Name);
        if (cases[i].SortCol == 0) {
            EXPECT_EQ(binding.VarSort, nullptr);
        } else {
            ASSERT_NE(binding.VarSort, nullptr);
            ExpectAt(*binding.VarSort, 1, cases[i].SortCol);
        }
        ASSERT_EQ(binding.BoundToTerm->Kind, cases[i].BoundKind);
        ExpectAt(*binding.BoundToTerm, 1, cases[i].BoundCol);
        ExpectAt(binding, 1, cases[i].BindingCol);
    }
    EXPECT_EQ(As<NamedSortExpr>(let.Bindings[0]->VarSort.get()).Name, "T");
    EXPECT_EQ(As<SymbolTerm>(let.Bindings[0]->BoundToTerm.get()).TheSymbol, "b");
    EXPECT_EQ(As<SymbolTerm>(let.Bindings[3]->BoundToTerm.get()).TheSymbol, "y");
    // "T::V" begins like a binding with sort T, but the "::" after it makes it one enumeration
    // constant, so the binding has no sort and T becomes the sort of the literal.
    const Literal& enumLiteral = *As<LiteralTerm>(let.Bindings[4]->BoundToTerm.get()).TheLiteral;
    EXPECT_EQ(enumLiteral.LiteralString, "T::V");
    ExpectAt(enumLiteral, 1, 59);
    EXPECT_EQ(As<NamedSortExpr>(enumLiteral.LiteralSort.get()).Name, "T");
    ExpectAt(*enumLiteral.LiteralSort, -1, -1);
    EXPECT_EQ(As<LetTerm>(let.Bindings[6]->BoundToTerm.get()).Bindings.at(0)->VarSort, nullptr);
    EXPECT_EQ(As<BVSortExpr>(let.Bindings[7]->VarSort.get()).Size, 8u);
}

// Covers the terms that may stand in a grammar rule, with the expansions checked by their index in
// the written order. Constant and Variable forms are grammar terms only; an ordinary constraint
// refuses the former, as the syntax error test shows.
TEST(ParserTest, GrammarTermsOfEveryForm) {
    std::unique_ptr<Program> program = ParseText(R"(
        (synth-fun f ((x Int)) Int
          ((Start Int (x 0 (+ Start Start) (g) (Constant Int) (Variable Int) (InputVariable Bool)
                       (LocalVariable Real) (let ((y Int Start) (z Int 1)) (* y z))))
           (B Bool (true))))
    )");
    const auto& synthFun = OnlyCmd<SynthFunCmd>(program);
    ASSERT_EQ(synthFun.GrammarRules.size(), 2u);
    const NTDef& start = *synthFun.GrammarRules[0];
    EXPECT_EQ(start.Symbol, "Start");
    EXPECT_EQ(start.Sort->Kind, SORTKIND_INT);
    ASSERT_EQ(start.Expansions.size(), 9u);
    // The three variable forms share one kind and are told apart by VarKind below. "(g)" counts as
    // a function application here too, with no arguments.
    const GTermKind kinds[] = {GTERMKIND_SYMBOL,   GTERMKIND_LITERAL,  GTERMKIND_FUN,
                               GTERMKIND_FUN,      GTERMKIND_CONSTANT, GTERMKIND_VARIABLE,
                               GTERMKIND_VARIABLE, GTERMKIND_VARIABLE, GTERMKIND_LET};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(start.Expansions[i]->Kind, kinds[i]) << "expansion " << i;
    }
    EXPECT_EQ(As<SymbolGTerm>(start.Expansions[0].get()).TheSymbol, "x");
    EXPECT_EQ(As<FunGTerm>(start.Expansions[2].get()).Args.size(), 2u);
    EXPECT_TRUE(As<FunGTerm>(start.Expansions[3].get()).Args.empty());
    EXPECT_EQ(As<ConstantGTerm>(start.Expansions[4].get()).Sort->Kind, SORTKIND_INT);
    EXPECT_EQ(As<VariableGTerm>(start.Expansions[5].get()).VarKind, VARKIND_ANY);
    EXPECT_EQ(As<VariableGTerm>(start.Expansions[6].get()).VarKind, VARKIND_INPUT);
    EXPECT_EQ(As<VariableGTerm>(start.Expansions[6].get()).Sort->Kind, SORTKIND_BOOL);
    EXPECT_EQ(As<VariableGTerm>(start.Expansions[7].get()).VarKind, VARKIND_LOCAL);
    const auto& let = As<LetGTerm>(start.Expansions[8].get());
    ASSERT_EQ(let.Bindings.size(), 2u);
    EXPECT_EQ(let.Bindings[1]->VarName, "z");
    EXPECT_EQ(let.Bindings[1]->BoundToTerm->Kind, GTERMKIND_LITERAL);
    EXPECT_EQ(As<FunGTerm>(let.BoundInTerm.get()).FunName, "*");
    EXPECT_NE(let.Scope, nullptr);
    EXPECT_EQ(synthFun.GrammarRules[1]->Symbol, "B");
}

TEST(ParserTest, SyntaxErrorsReportTheOffendingTokenAndEndWithStatusOne) {
    // Input is a std::string so that it can hold zero bytes; those cases pass their length
    // explicitly, since construction from a plain literal would stop at the first zero. The length
    // has to be recounted when such a text is edited: "(check-synth", a zero byte and ")" make 12
    // + 1 + 1 = 14.
    const struct {
        std::string Input;
        std::string Report;
    } cases[] = {
        {"(set-logic LIA)", Report("", 1, 15)},
        {"(set-logic LIA)\n(set-logic LIA)(check-synth)", Report("set-logic", 2, 1)},
        {"(check-synth)(set-logic LIA)", Report("set-logic", 1, 14)},
        {"(check-synth", Report("", 1, 12)},
        {"(check-synth)\n(constraint (f x)\n", Report("", 3, 0)},
        {"(constraint ())", Report(")", 1, 13)},
        {"(constraint @)", Report("@", 1, 12)},
        {"(check-synth\v)", Report("\v", 1, 12)},
        {"(check-synth),", Report(",", 1, 13)},
        {"(declare-var Int Int)", Report("Int", 1, 13)},
        {"(declare-var x (Int))", Report("Int", 1, 16)},
        // A binding needs its name and a term; a sort alone is not a term.
        {"(constraint (let ((x)) x))", Report(")", 1, 20)},
        {"(constraint (let ((x Int)) x))", Report(")", 1, 24)},
        {"(constraint (let ((x (_ BitVec 8))) x))", Report(")", 1, 33)},
        {"(constraint (let ((x 5 6)) x))", Report("6", 1, 23)},
        {"(constraint (let ((x y z w)) x))", Report("w", 1, 25)},
        {"(constraint (let ((x T::)) x))", Report(")", 1, 24)},
        {"(constraint (let ((5 x)) x))", Report("5", 1, 19)},
        {"(constraint (let (x 5) x))", Report("x", 1, 18)},
        {"(constraint (let () x))", Report(")", 1, 18)},
        // Grammar lets keep their sorts.
        {"(synth-fun f () Int ((Start Int ((let ((y Start)) y)))))", Report(")", 1, 47)},
        {"(constraint (Constant Int))", Report("Constant", 1, 13)},
        {"(declare-var e (Enum ()))", Report(")", 1, 22)},
        {"(synth-fun f () Int ())", Report(")", 1, 21)},
        {"(synth-fun f () Int ((Start Int ())))", Report(")", 1, 33)},
        {"(set-options ())", Report(")", 1, 14)},
        {"(set-options ((seed 5)))", Report("5", 1, 20)},
        {"(set-options ((seed \"a b\")))", Report("\"a b\"", 1, 20)},
        {"(set-options ((seed \"\")))", Report("\"\"", 1, 20)},
        {"(set-options ((seed \"a_b\")))", Report("\"a_b\"", 1, 20)},
        {"(declare-var x Int)\r\n(constraint (= x #B1))", Report("#", 2, 17)},
        // A zero byte begins no token; as the token read it is an empty text, and so is its width.
        {std::string("(check-synth\0)", 14), Report("", 1, 13)},
        {std::string("(check-synth \0x)", 16), Report("", 1, 14)},
        {std::string("(check-synth)\n  \0abc", 20), Report("", 2, 3)},
    };
    for (const auto& c : cases) {
        // A report gives the column where the bad token begins, unlike a node's position, which
        // lies after the last token read. In "(constraint ())" 13 characters come before the
        // offending parenthesis, so the column is 13. The expected values fit the column after the
        // token less the length of its text, which is why a zero byte, with its empty text, is
        // reported one column later than a vertical tab in the same place.
        PelorinTest::ProcessEnd end = ParseEndingProcess(c.Input);
        EXPECT_EQ(end.Report, c.Report) << c.Input;
        EXPECT_EQ(end.Status, 1) << c.Input;
        EXPECT_EQ(end.Thrown, "") << c.Input;
    }
}

TEST(ParserTest, NestingBeyondTheStackLimitIsASyntaxError) {
    // Repeats the opening text depth times and adds one closing parenthesis per level. That
    // balances the application and array forms; the let form opens three per level, which does not
    // matter here because the limit is reached while levels are still being opened.
    auto nested = [](const std::string& open, size_t depth, const std::string& innermost) {
        std::string text;
        for (size_t i = 0; i < depth; ++i) {
            text += open;
        }
        text += innermost;
        text.append(depth, ')');
        return text;
    };
    // Deep but within the limit: built and released without trouble.
    std::unique_ptr<Program> program = ParseText("(constraint " + nested("(f ", 3000, "x") + ")");
    const Term* term = OnlyCmd<ConstraintCmd>(program).TheTerm.get();
    size_t depth = 0;
    // Follows the first argument down to the innermost symbol and counts the applications, which
    // shows that no level was lost or merged.
    while (term->Kind == TERMKIND_FUN) {
        term = As<FunTerm>(term).Args.at(0).get();
        ++depth;
    }
    EXPECT_EQ(depth, 3000u);
    // Releases the deep tree at this point of the test. The pointer used for the walk leads into
    // that tree and must not be used from here on.
    program.reset();

    // One text for each construct that can nest: terms, sorts, let bindings and grammar terms. The
    // first is used again below for the exact place: 3 + 3 × 3332 = 9999 entries are on the stack
    // before the parenthesis of level 3333 makes it 10000, and it begins at column 12 + 3 × 3332 =
    // 10008.
    const std::string tooDeep[] = {
        "(constraint " + nested("(f ", 100000, "x") + ")",
        "(declare-var v " + nested("(Array Int ", 100000, "Int") + ")",
        "(constraint " + nested("(let ((v Int ", 100000, "x") + ")",
        "(synth-fun f () Int ((S Int (" + nested("(g ", 100000, "x") + "))))",
    };
    for (const std::string& input : tooDeep) {
        PelorinTest::ProcessEnd end = ParseEndingProcess(input);
        EXPECT_EQ(end.Status, 1) << input.substr(0, 30);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The token and column are left open because they depend on how many stack entries
        // each construct takes per level.
        EXPECT_EQ(end.Report.rfind("Parse error: Last token read was: ", 0), 0u) << end.Report;
    }
    // Each application level holds three entries ("(", the name, its argument list) above the three
    // of "(constraint"; the stack reaches 10000 entries when the "(" of level 3333 has been shifted.
    EXPECT_EQ(ParseEndingProcess(tooDeep[0]).Report, Report("(", 1, 12 + 3 * 3332));
}

TEST(ParserTest, FailuresDeepInATermFreeTheWholeStack) {
    // A hundred open applications hold 300 entries, more than the stack's first block: each way
    // a parse can fail there frees every node on the stack once (the sanitizer build checks).
    std::string open = "(constraint ";
    // Each "(f x " adds 5 characters, so the tails below begin at column 12 + 100 × 5 = 512.
    for (int i = 0; i < 100; ++i) {
        open += "(f x ";
    }
    // An unfinished string or bit-vector literal is reported by its first character alone, so
    // these cases share the column of the others.
    const struct {
        const char* Tail;
        std::string Report;
    } failures[] = {
        {"@", Report("@", 1, 512)},    // a token no rule takes
        {"#b", Report("#", 1, 512)},   // the scanner's own failure
        {"\"abc", Report("\"", 1, 512)},
        {"", Report("", 1, 512)},      // the end of input
    };
    for (const auto& c : failures) {
        PelorinTest::ProcessEnd end = ParseEndingProcess(open + c.Tail);
        EXPECT_EQ(end.Report, c.Report) << c.Tail;
        EXPECT_EQ(end.Status, 1) << c.Tail;
    }
    // An action that throws, with its rule's nodes taken and the rest still on the stack.
    TheProgram.reset();
    // The sort fails while its let binding and the hundred applications around it are still open.
    // "(let ((a " adds 9 characters and "(_ BitVec 0)" 12, which gives column 512 + 9 + 12 = 533.
    PelorinTest::ProcessEnd end = ParseEndingProcess(open + "(let ((a (_ BitVec 0) 1)) a)");
    EXPECT_EQ(end.Thrown, "Zero-length bitvectors not supported.\nLine: 1, Col: 533");
    EXPECT_EQ(TheProgram, nullptr);
}

// Neither the line count nor an unfinished comment may carry over from one parse to the next. Both
// programs are alive at the same time, so the second parse must not disturb the first one's nodes
// either.
TEST(ParserTest, EachParseGetsItsOwnLocations) {
    // The first file ends inside a comment; the second must keep its first line and count from 1.
    std::unique_ptr<Program> first = ParseText("(check-synth)\n\n(check-synth) ; no newline");
    ASSERT_EQ(first->Cmds.size(), 2u);
    ExpectAt(*first->Cmds[1], 3, 13);
    std::unique_ptr<Program> second = ParseText("(check-synth)\n");
    ASSERT_EQ(second->Cmds.size(), 1u);
    ExpectAt(*second->Cmds[0], 1, 13);
    EXPECT_EQ(ParseEndingProcess("(check-synth").Report, Report("", 1, 12));
}

} // namespace
