/*
 * Checks the facts an InVisitor gathers while it walks a checked benchmark: the commands it
 * collects, the forall prefix for each constraint, the logic, and whether constraints have the
 * form of examples. Most tests build a Walked, which writes the text to a file, parses and checks
 * it and then walks the program, and afterwards read the visitor's fields. Others visit single
 * nodes built by hand, to reach states that a checked benchmark would not show. The last group
 * runs ValidateTrack on a file and compares all it prints. Parsing relies on process-wide state,
 * so it is reset before each file is read.
 */
#include "ASTCmd.h"
#include "InVisitor.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "ProcessState.h"
#include "SymbolTable.h"
#include "TrackValidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace PelorinParser;

namespace {

/// A benchmark text written to a file of its own, removed again at the end of the test.
class TempBenchmark {
public:
    // Makes no attempt to parse, so a test can decide itself what reads the file and when.
    explicit TempBenchmark(const std::string& text) {
        // Counts up across the whole process. With the prefix in the name it keeps these files
        // apart from one another and from those of other tests in the same directory.
        static int counter = 0;
        Path = testing::TempDir() + "invisitor_" + std::to_string(++counter) + ".sl";
        // The stream is a temporary and is closed at the end of the statement, so the whole text
        // is on disk before anybody opens the path.
        std::ofstream(Path) << text;
    }
    ~TempBenchmark() { std::remove(Path.c_str()); }

    std::string Path;
};

/// Parses and checks a benchmark, then walks it with an InVisitor for the track.
class Walked {
public:
    // An exception from the parse or from the walk leaves this constructor. File is complete by
    // then, so its destructor still runs and removes the file.
    Walked(const std::string& text, CompTrack track) : File(text) {
        // Theories are only loaded for sorts the process has not registered yet.
        ResetProcessState();
        Parser(File.Path, false);
        // Made only after the parse, because it is given the symbol table that the parse has
        // filled. It keeps working with that table during the walk.
        Facts = std::make_unique<InVisitor>(Sink, Parser.GetSymbolTable(), track);
        Parser.GetProgram()->Accept(Facts.get());
    }

    /// The prefix of the last constraint.
    std::string LastPrefix() const {
        // CollectedCmds and ForallPrefixes run in parallel, so one index serves both. Counting
        // down to 1 and using i - 1 keeps the unsigned index from wrapping below zero when nothing
        // was collected.
        for (size_t i = Facts->CollectedCmds.size(); i > 0; --i) {
            if (Facts->CollectedCmds[i - 1]->Kind == CMDKIND_CONSTRAINT) {
                return Facts->ForallPrefixes[i - 1];
            }
        }
        // Not empty, because the empty string is the proper prefix of a constraint without
        // variables.
        return "<no constraint>";
    }

    // Declared first so that the file exists before the parser is used, and is removed last.
    TempBenchmark File;
    ::PelorinParser::PelorinParser Parser;
    // Passed to the visitor as its output stream; the tests look at its fields instead.
    std::ostringstream Sink;
    // A pointer, since the visitor can be made only after the parse in the constructor body. As
    // the last member it is destroyed before the parser and the stream it was given.
    std::unique_ptr<InVisitor> Facts;
};

// Ends every non-empty prefix: it closes the list of quantified variables, breaks the line and
// indents what is to follow by eleven blanks.
std::string Indent() { return ")\n" + std::string(11, ' '); }

// Eleven commands go in and seven are collected: set-logic, set-options, declare-var and
// check-synth are left out.
TEST(InVisitor, CollectsCommandsInProgramOrder) {
    Walked walked("(set-logic LIA)\n"
                  "(set-options ((produce-models \"true\")))\n"
                  "(define-sort Num Int)\n"
                  "(declare-var x Num)\n"
                  "(define-fun inc ((a Int)) Int (+ a 1))\n"
                  "(declare-fun u (Int) Int)\n"
                  "(synth-fun f ((a Int)) Int ((Start Int (a (inc Start)))))\n"
                  "(synth-inv inv-f ((a Int)))\n"
                  "(constraint (>= (f x) (u x)))\n"
                  "(constraint (= (f 1) 2))\n"
                  "(check-synth)\n",
                  CMPTRK_GENERAL);
    const InVisitor& facts = *walked.Facts;

    std::vector<CmdKind> kinds;
    for (const ASTCmd* cmd : facts.CollectedCmds) {
        kinds.push_back(cmd->Kind);
    }
    // Both constraints appear in the list separately, and a command's place in it is also its
    // index into the prefixes.
    EXPECT_EQ(kinds, (std::vector<CmdKind>{CMDKIND_SORTDEF, CMDKIND_FUNDEF, CMDKIND_FUNDECL, CMDKIND_SYNTHFUN,
                                           CMDKIND_SYNTHINV, CMDKIND_CONSTRAINT, CMDKIND_CONSTRAINT}));
    // A command that is no constraint gets an empty prefix, which keeps the two lists the same
    // length. The x of the first constraint is declared with the alias Num and quantified as Int;
    // the second constraint has no variable.
    const std::vector<std::string> prefixes{"", "", "", "", "", "(forall ((x Int)" + Indent(), ""};
    EXPECT_EQ(facts.ForallPrefixes, prefixes);
    // Compares addresses: the list points to the nodes of the program and holds no copies, so it
    // is valid only as long as the program is.
    EXPECT_EQ(facts.CollectedCmds[0], walked.Parser.GetProgram()->Cmds[2].get());

    // The synth-fun and the synth-inv both count. The functions from define-fun and declare-fun do
    // not.
    EXPECT_EQ(facts.NumFunsToSynth, 2u);
    EXPECT_TRUE(facts.HasGrammar);
    EXPECT_TRUE(facts.HasSynthInv);
    EXPECT_FALSE(facts.HasInvConstraint);
    // The visitor marks that it is inside a constraint while it visits one; the mark must be
    // cleared again after the last.
    EXPECT_FALSE(facts.InConstraint);
    EXPECT_EQ(facts.SetLogicText, "(set-logic LIA)");
    // Every let and definition scope is gone again after the walk.
    EXPECT_EQ(walked.Parser.GetSymbolTable()->ScopeCount(), 1u);
}

TEST(InVisitor, GrammarOnlyWhenGiven) {
    // Neither command gives a grammar, yet both are counted as functions to synthesize.
    Walked walked("(set-logic LIA)\n(synth-fun f ((a Int)) Int)\n(synth-inv g ((a Int)))\n", CMPTRK_GENERAL);
    EXPECT_EQ(walked.Facts->NumFunsToSynth, 2u);
    EXPECT_FALSE(walked.Facts->HasGrammar);
}

TEST(InVisitor, ClassifiesLogicBySubstring) {
    const struct {
        const char* Written;
        const char* Name;
    } cases[] = {
        {"BV", "BV"},     {"QF_BV", "BV"},       {"SLIA", "SLIA"}, {"QF_SLIA", "SLIA"},
        {"LIA", "LIA"},   {"QF_LIA", "LIA"},     {"LRA", "LIA"},   {"ALL", "LIA"},
        {"SLIA_BV", "BV"}, {"qf_bv", "LIA"},
    };
    for (const auto& c : cases) {
        SymbolTable table;
        std::ostringstream sink;
        InVisitor facts(sink, &table, CMPTRK_GENERAL);
        // The command is visited alone, without a parser. The logic's name is only classified
        // here, so spellings that no benchmark would use can be tried as well.
        SetLogicCmd(SourceLocation::None, c.Written).Accept(&facts);
        EXPECT_EQ(facts.GetLogicName(), c.Name) << c.Written;
        // The text is rebuilt from the classified name, not taken over as written: QF_BV is
        // reported as (set-logic BV).
        EXPECT_EQ(facts.SetLogicText, std::string("(set-logic ") + c.Name + ")") << c.Written;
    }
}

TEST(InVisitor, LaterSetLogicOverwritesAndNoneLeavesEmpty) {
    SymbolTable table;
    std::ostringstream sink;
    InVisitor facts(sink, &table, CMPTRK_GENERAL);
    // Before any set-logic the visitor reports an empty name and not a default such as LIA.
    EXPECT_EQ(facts.GetLogicName(), "");
    EXPECT_EQ(facts.SetLogicText, "");
    SetLogicCmd(SourceLocation::None, "BV").Accept(&facts);
    SetLogicCmd(SourceLocation::None, "LRA").Accept(&facts);
    // The second command replaces the first outright. If the two were joined, BV would win as in
    // the test above.
    EXPECT_EQ(facts.GetLogicName(), "LIA");
}

// The prefix names the declared variables that the constraint really uses, in byte order of their
// names and not in the order of declaration or use. Declaring y before x still gives x before y.
TEST(InVisitor, QuantifierPrefixOfConstraint) {
    const std::string synth = "(set-logic LIA)\n(synth-fun f ((a Int)) Int)\n";
    const struct {
        const char* Declarations;
        const char* Constraint;
        std::string Prefix;
    } cases[] = {
        {"(declare-var y Int)(declare-var x Bool)", "(or x (>= (f y) y))", "(forall ((x Bool)(y Int)" + Indent()},
        // Byte order: capitals first.
        {"(declare-var b Int)(declare-var B Int)", "(>= (f b) B)", "(forall ((B Int)(b Int)" + Indent()},
        {"(declare-var s String)", "(>= (f (str.len s)) 0)", "(forall ((s String)" + Indent()},
        {"(declare-var v (BitVec 8))", "(= (f 1) (bv2nat v))", "(forall ((v (_ BitVec 8))" + Indent()},
        {"(declare-var v (BitVec 64))(declare-var w (BitVec 3))", "(= (f (bv2nat w)) (bv2nat v))",
         "(forall ((v (_ BitVec 64))(w (_ BitVec 3))" + Indent()},
        // A define-sort alias is written as the sort it stands for.
        {"(define-sort Num Int)(define-sort Num2 Num)(declare-var n Num2)", "(>= (f n) n)",
         "(forall ((n Int)" + Indent()},
        {"", "(= (f 1) 2)", ""},
        // Nullary definitions and formals are no declared variables.
        {"(define-fun c () Int 3)(declare-var x Int)", "(>= (f c) x)", "(forall ((x Int)" + Indent()},
        {"(declare-primed-var x Int)", "(= (f x!) x)", "(forall ((x Int)(x! Int)" + Indent()},
        // Declared variables met only inside a let-bound term are quantified too.
        {"(declare-var x Int)", "(let ((a Int (+ x 1))) (>= (f a) a))", "(forall ((x Int)" + Indent()},
        // A let variable shadows the declared variable of the same name in the body...
        {"(declare-var x Int)(declare-var y Int)", "(let ((x Int y)) (>= (f x) x))", "(forall ((y Int)" + Indent()},
        // ...and in the later bindings, but not in its own bound term.
        {"(declare-var a Int)(declare-var y Int)", "(let ((a Int y) (b Int a)) (>= (f b) b))",
         "(forall ((y Int)" + Indent()},
        {"(declare-var x Int)", "(let ((x Int (+ x 1))) (>= (f x) 0))", "(forall ((x Int)" + Indent()},
        {"(declare-var x Int)", "(let ((x Bool (> x 0))) (or x (>= (f 1) 0)))", "(forall ((x Int)" + Indent()},
        {"(declare-var x Int)", "(let ((a (+ x 1))) (>= (f a) a))", "(forall ((x Int)" + Indent()},
        {"(declare-var x Int)(declare-var z Int)",
         "(let ((a Int (let ((b Int z)) (+ b 1)))) (let ((c Int (+ a x))) (>= (f c) 0)))",
         "(forall ((x Int)(z Int)" + Indent()},
        // Met both inside a let and outside it: quantified once, in name order with the rest.
        {"(declare-var x Int)", "(and (let ((a Int x)) (>= (f a) a)) (>= x 0))", "(forall ((x Int)" + Indent()},
        {"(declare-var a Int)(declare-var b Int)(declare-var c Int)",
         "(and (>= (f c) a) (let ((t Int b)) (>= t c)))", "(forall ((a Int)(b Int)(c Int)" + Indent()},
        {"(declare-var x Int)(declare-var y Int)", "(and (let ((x Int y)) (>= (f x) x)) (>= x 0))",
         "(forall ((x Int)(y Int)" + Indent()},
    };
    for (const auto& c : cases) {
        const std::string text = synth + c.Declarations + "\n(constraint " + c.Constraint + ")\n";
        Walked walked(text, CMPTRK_GENERAL);
        EXPECT_EQ(walked.LastPrefix(), c.Prefix) << c.Constraint;
        // A let opens a scope during the walk. If one stayed open, its variables would go on
        // hiding declared ones in whatever is visited next.
        EXPECT_EQ(walked.Parser.GetSymbolTable()->ScopeCount(), 1u) << c.Constraint;
    }
}

TEST(InVisitor, ConstraintVariablesStartAfreshPerConstraint) {
    Walked walked("(set-logic LIA)\n(synth-fun f ((a Int)) Int)\n(declare-var x Int)\n(declare-var y Int)\n"
                  "(constraint (>= (f x) x))\n(constraint (>= (f y) y))\n",
                  CMPTRK_GENERAL);
    // Index 0 belongs to the synth-fun, and the declarations are not collected, so the constraints
    // are at 1 and 2. The x from the first must not turn up in the second.
    EXPECT_EQ(walked.Facts->ForallPrefixes[1], "(forall ((x Int)" + Indent());
    EXPECT_EQ(walked.Facts->ForallPrefixes[2], "(forall ((y Int)" + Indent());
}

/// The prefix that quantifies the names given, as Int, in byte order.
std::string IntPrefix(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string prefix = "(forall (";
    for (const std::string& name : names) {
        prefix += "(" + name + " Int)";
    }
    return prefix + Indent();
}

TEST(InVisitor, NamesAlikeInMostBytesAreEachQuantifiedOnce) {
    // Names of one letter in every length (the same first and last bytes), short names that
    // differ in one byte only, names of 17 to 24 bytes that differ only in their middle, longer
    // ones that differ only past their first 24 bytes; each met twice, more than a constraint
    // usually names.
    std::vector<std::string> names = {"aba", "abb", "bab", "ab", "ba", "abab", "abba", "abxba", "abyba"};
    // Runs through all lengths from 1 to 30, so names of every short size and some longer ones are
    // covered without a gap.
    for (size_t length = 1; length <= 30; ++length) {
        names.push_back(std::string(length, 'a'));
    }
    for (char middle = 'A'; middle <= 'D'; ++middle) {
        for (size_t length : {17, 20, 24}) {
            std::string name(length, 'm');
            // Index 10 lies inside even the shortest name of 17 bytes and away from both ends, so
            // names of one length agree in their first ten and last six or more bytes.
            name[10] = middle;
            names.push_back(name);
        }
    }
    for (char late = 'A'; late <= 'C'; ++late) {
        // The letter that differs comes after 24 equal bytes, and equal bytes follow it too, so
        // neither the start, the end nor the length tells these names apart.
        names.push_back(std::string(24, 'z') + late + "zzzzzzzzz");
    }
    std::string text = "(set-logic LIA)\n(synth-fun f ((a Int)) Int)\n";
    std::string constraint = "(>= (f 0) 0)";
    for (const std::string& name : names) {
        text += "(declare-var " + name + " Int)\n";
        // Each round wraps the earlier constraint in one more "and", which puts the 54 names into
        // a single constraint, each on both sides of an equality.
        constraint = "(and (= " + name + " " + name + ") " + constraint + ")";
    }
    // The second constraint uses only a. After the large first one it shows that nothing collected
    // there is left over.
    Walked walked(text + "(constraint " + constraint + ")\n(constraint (>= (f a) a))\n", CMPTRK_GENERAL);
    EXPECT_EQ(walked.Facts->ForallPrefixes[walked.Facts->ForallPrefixes.size() - 2], IntPrefix(names));
    EXPECT_EQ(walked.LastPrefix(), IntPrefix({"a"}));
}

TEST(InVisitor, NamesOfDeeplyNestedTermsAreQuantified) {
    // Deeper than the walk keeps on its own stack; names on the way down and after each return,
    // a let at the bottom.
    const int depth = 700;
    std::vector<std::string> names;
    std::string text = "(set-logic LIA)\n(synth-fun f ((a Int)) Int)\n(declare-var y Int)\n";
    std::string term = "(let ((t Int y)) (+ t t))";
    // Builds from the inside out: level 700 wraps the let at the bottom, and level 1 ends up as
    // the outermost term.
    for (int level = depth; level > 0; --level) {
        if (level % 50 == 0) {
            const std::string down = "d" + std::to_string(level);
            const std::string up = "u" + std::to_string(level);
            text += "(declare-var " + down + " Int)(declare-var " + up + " Int)\n";
            names.push_back(down);
            names.push_back(up);
            // The first name is met before the walk goes into the inner term, the second only
            // after it has come back. A walk that loses its place on the way up would drop the
            // second one.
            term = "(+ " + down + " (+ " + term + " " + up + "))";
        } else {
            term = "(+ 1 " + term + ")";
        }
    }
    // The let variable t is bound to y, so y is the name to be quantified from the bottom and t
    // must not appear. With two names from each of the 14 levels divisible by 50, the prefix has
    // 29.
    names.push_back("y");
    Walked walked(text + "(constraint (>= (f 0) " + term + "))\n", CMPTRK_GENERAL);
    EXPECT_EQ(walked.LastPrefix(), IntPrefix(names));
    EXPECT_EQ(walked.Parser.GetSymbolTable()->ScopeCount(), 1u);
}

TEST(InVisitor, UnsupportedVariableSortIsReported) {
    // The second entry hides Real behind an alias, which must give the same error as Real itself.
    const char* declarations[] = {"(declare-var r Real)", "(define-sort R Real)(declare-var r R)",
                                  "(declare-var r (Array Int Int))"};
    for (const char* declaration : declarations) {
        const std::string text = std::string("(set-logic LIA)\n(synth-fun f ((a Int)) Int)\n") + declaration +
                                 "\n(constraint (= r r))\n";
        try {
            // The constructor does the parsing and the walking, so the exception arises here and
            // no object is left to look at.
            Walked walked(text, CMPTRK_GENERAL);
            ADD_FAILURE() << "no error for " << declaration;
        } catch (const PelorinParserException& e) {
            EXPECT_STREQ(e.what(), "Sorts other than Int, Bool, BitVec, String are not yet supported.")
                << declaration;
        }
    }
}

// A constraint is an example if the first application met below its "=" is one of a function to
// synthesize, or if it has no application at all. The operands are taken from left to right, so (=
// (g 1) (h 1)) is an example and (= (h 1) (g 1)) is not.
TEST(InVisitor, ExampleTestOfThePbeTrack) {
    const std::string header = "(set-logic SLIA)\n"
                               "(synth-fun f ((a Int) (b Int)) Int)\n"
                               "(synth-fun g ((a Int)) Int)\n"
                               "(define-fun h ((a Int)) Int (+ a 1))\n"
                               "(define-fun g ((b Bool)) Int (ite b 1 0))\n"
                               "(declare-var x Int)\n";
    const struct {
        const char* Constraint;
        bool NonExample;
    } cases[] = {
        {"(= (f 1 2) 3)", false},
        {"(= 3 (g 1))", false},
        {"(= x (g 1))", false},
        {"(= (g (h 1)) 2)", false},  // g is met first; nothing below it is examined
        {"(= (g 1) (h 1))", false},
        {"(= (h (g 1)) 2)", true},
        {"(= (h 1) (g 1))", true},
        {"(= (+ (g 1) 1) 3)", true},
        {"(and (= (g 1) 2) (= (g 2) 3))", true},
        {"(> (g 1) 0)", true},
        {"(= (= (g 1) 1) true)", true},
        {"true", false},
        // g is also defined on Bool: the argument sorts decide which g is applied.
        {"(= (g true) 2)", true},
        // Let variables are typed in the let's own scope; bound terms are not examined.
        {"(let ((a Int (+ 1 1))) (= (g a) 2))", false},
        {"(let ((a Int (g 1))) (= (h a) 2))", true},
        // A variable bound to lets nested in bound terms has the sort of the innermost body.
        {"(let ((a (let ((b (let ((c true)) c))) b))) (= (g a) 2))", true},
        {"(let ((a (let ((b (let ((c 1)) (+ c 1)))) (ite (= b 2) b 0)))) (= (g a) 2))", false},
        {"(let ((a (let ((a true)) 1))) (= (g a) 2))", false},
    };
    for (const auto& c : cases) {
        // A new walk for each constraint, since the flag speaks for the whole benchmark and not
        // for a single constraint.
        Walked walked(header + "(constraint " + c.Constraint + ")\n", CMPTRK_PBE);
        EXPECT_EQ(walked.Facts->HasNonExampleConstraint, c.NonExample) << c.Constraint;
    }
}

// Examples follow one another by the thousand: each is judged by its own name and argument sorts,
// whatever the one before it applied.
TEST(InVisitor, ExamplesInARowAreEachJudgedByTheirOwnApplication) {
    const std::string header = "(set-logic SLIA)\n"
                               "(synth-fun f ((a Int) (b Int)) Int)\n"
                               "(synth-fun g ((a Int)) Int)\n"
                               "(define-fun h ((a Int)) Int (+ a 1))\n"
                               "(define-fun g ((b Bool)) Int (ite b 1 0))\n";
    const struct {
        std::vector<const char*> Constraints;
        bool NonExample;
    } cases[] = {
        {{"(= (g 1) 2)", "(= (g 3) 4)", "(= 5 (g 6))"}, false},
        {{"(= (g 1) 2)", "(= (g true) 2)"}, true},
        {{"(= (g 1) 2)", "(= (h 1) 2)"}, true},
        {{"(= (f 1 2) 3)", "(= (g 1) 2)", "(= (f 3 4) 3)", "(= (g 5) 2)"}, false},
        {{"(let ((a Int 1)) (= (g a) 2))", "(= (g 1) 2)", "(= (g false) 2)"}, true},
    };
    for (const auto& c : cases) {
        std::string text = header;
        for (const char* constraint : c.Constraints) {
            text += std::string("(constraint ") + constraint + ")\n";
        }
        // All constraints go into one program and one walk, so whatever the visitor remembers
        // between constraints takes part.
        Walked walked(text, CMPTRK_PBE);
        EXPECT_EQ(walked.Facts->HasNonExampleConstraint, c.NonExample) << text;
    }
}

TEST(InVisitor, ExamplesAreJudgedInThePbeTrackOnly) {
    // An inequality, which the example test of the PBE track turns down; see the case (> (g 1) 0)
    // above. In other tracks the flag stays false while the prefix is still built.
    const std::string text = "(set-logic LIA)\n(synth-fun g ((a Int)) Int)\n(declare-var x Int)\n"
                             "(constraint (> (g x) x))\n";
    for (CompTrack track : {CMPTRK_GENERAL, CMPTRK_LIA}) {
        Walked walked(text, track);
        EXPECT_FALSE(walked.Facts->HasNonExampleConstraint) << track;
        EXPECT_EQ(walked.LastPrefix(), "(forall ((x Int)" + Indent()) << track;
    }
}

TEST(InVisitor, UnknownFunctionInExampleIsNoExample) {
    // A table that knows nothing: the lookup below "=" finds no entry.
    SymbolTable table;
    std::ostringstream sink;
    InVisitor facts(sink, &table, CMPTRK_PBE);
    // The arguments are owned by unique_ptr and have to be moved in one by one; an initializer
    // list would copy them.
    std::vector<TermUPtr> hArgs;
    hArgs.push_back(std::make_unique<LiteralTerm>(
        SourceLocation::None, std::make_unique<Literal>(SourceLocation::None, "1", std::make_unique<IntSortExpr>())));
    std::vector<TermUPtr> eqArgs;
    eqArgs.push_back(std::make_unique<FunTerm>(SourceLocation::None, "h", std::move(hArgs)));
    eqArgs.push_back(std::make_unique<SymbolTerm>(SourceLocation::None, "k"));
    // Builds (= (h 1) k) without a parser, since a parsed benchmark would have its names checked
    // first.
    ConstraintCmd constraint(SourceLocation::None,
                             std::make_unique<FunTerm>(SourceLocation::None, "=", std::move(eqArgs)));
    constraint.Accept(&facts);
    EXPECT_TRUE(facts.HasNonExampleConstraint);
    // One entry, and that entry is empty: the constraint was collected, and the unknown symbol k
    // was not taken for a declared variable.
    EXPECT_EQ(facts.ForallPrefixes, std::vector<std::string>{""});
}

TEST(InVisitor, LetBindingOfWrongSortFailsAndLeavesNoScope) {
    SymbolTable table;
    std::ostringstream sink;
    InVisitor facts(sink, &table, CMPTRK_GENERAL);
    std::vector<std::unique_ptr<LetBindingTerm>> bindings;
    // Claims the sort Bool for the literal 1, which is an Int. The location 3, 7 is given to the
    // binding alone, so the message must take its position from there and not from the let around
    // it.
    bindings.push_back(std::make_unique<LetBindingTerm>(
        SourceLocation(3, 7), "x", std::make_unique<BoolSortExpr>(),
        std::make_unique<LiteralTerm>(SourceLocation::None, std::make_unique<Literal>(SourceLocation::None, "1",
                                                                                      std::make_unique<IntSortExpr>()))));
    LetTerm let(SourceLocation::None, std::move(bindings), std::make_unique<SymbolTerm>(SourceLocation::None, "x"),
                nullptr);
    try {
        let.Accept(&facts);
        ADD_FAILURE() << "no error";
    } catch (const PelorinParserException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Let bound term \"x\" does not match the expected sort.\n" + SourceLocation(3, 7).ToString());
    }
    // The one scope left is the table's outermost. The exception must not leave the let's scope
    // behind on its way out.
    EXPECT_EQ(table.ScopeCount(), 1u);
}

TEST(InVisitor, InvConstraintOnlyInTheInvariantTrack) {
    // Only names are stored in the command, and none of them is declared anywhere. The track alone
    // decides the outcome here.
    const InvConstraintCmd cmd(SourceLocation::None, "inv-f", "pre-f", "trans-f", "post-f");
    for (CompTrack track : {CMPTRK_GENERAL, CMPTRK_INV, CMPTRK_LIA, CMPTRK_PBE}) {
        SymbolTable table;
        std::ostringstream sink;
        InVisitor facts(sink, &table, track);
        if (track == CMPTRK_INV) {
            cmd.Accept(&facts);
        } else {
            try {
                cmd.Accept(&facts);
                ADD_FAILURE() << "no error in track " << track;
            } catch (const PelorinParserException& e) {
                EXPECT_STREQ(e.what(), "inv-constraint is only allowed in invariant synthesis track.");
            }
        }
        // Holds in the failing tracks too, so the flag has to be set before the exception is
        // thrown. The command is not collected in any track.
        EXPECT_TRUE(facts.HasInvConstraint) << track;
        EXPECT_TRUE(facts.CollectedCmds.empty()) << track;
    }
}

/// Sends standard output into a string for the guard's lifetime.
class CapturedCout {
public:
    // Saved is declared after Captured and so is initialized after it; the other way round,
    // rdbuf() would be called on a stream not yet constructed.
    CapturedCout() : Saved(std::cout.rdbuf(Captured.rdbuf())) {}
    // Runs before the members are destroyed, so std::cout never points to a buffer that is gone,
    // even when an exception ends the scope.
    ~CapturedCout() { std::cout.rdbuf(Saved); }
    std::string Text() const { return Captured.str(); }

private:
    std::ostringstream Captured;
    std::streambuf* Saved;
};

/// The verdict lines ValidateTrack prints for a benchmark text.
std::string Verdict(const std::string& text, CompTrack track) {
    TempBenchmark file(text);
    ResetProcessState();
    // Starts just before the call, so only what ValidateTrack prints gets into the verdict.
    CapturedCout captured;
    ValidateTrack(file.Path, track);
    return captured.Text();
}

// The benchmark is well formed and its logic is still printed first; what makes it invalid is that
// it has neither a synth-fun nor a synth-inv.
TEST(TrackVerdict, NoFunctionsInEveryTrack) {
    for (CompTrack track : {CMPTRK_GENERAL, CMPTRK_INV, CMPTRK_LIA, CMPTRK_PBE}) {
        EXPECT_EQ(Verdict("(set-logic SLIA)\n(declare-var s String)\n(constraint (= s s))\n", track),
                  "set-logic=(set-logic SLIA)\nerror= no functions to synthesize\nstarexec-valid=false\n")
            << track;
    }
}

TEST(TrackVerdict, InvConstraintOutsideTheInvariantTrack) {
    const std::string text = "(set-logic LIA)\n(synth-inv inv-f ((x Int)))\n(declare-primed-var x Int)\n"
                             "(define-fun pre-f ((x Int)) Bool (= x 0))\n"
                             "(define-fun trans-f ((x Int) (x! Int)) Bool (= x! (+ x 1)))\n"
                             "(define-fun post-f ((x Int)) Bool (>= x 0))\n"
                             "(inv-constraint inv-f pre-f trans-f post-f)\n";
    for (CompTrack track : {CMPTRK_GENERAL, CMPTRK_LIA, CMPTRK_PBE}) {
        // When the walk ends in an exception, the report has only the verdict and the message in
        // braces, without the set-logic line seen in the other verdicts.
        EXPECT_EQ(Verdict(text, track),
                  "starexec-valid=false\n"
                  "syntax-error={inv-constraint is only allowed in invariant synthesis track.}\n")
            << track;
    }
    // The same text is valid in its own track, and the synth-inv counts as the one function to
    // synthesize. The output is compared in full, so the blank before "=1" matters.
    EXPECT_EQ(Verdict(text, CMPTRK_INV), "set-logic=(set-logic LIA)\nnum-of-funcs-to-synth =1\n"
                                         "starexec-valid=true\nstarexec-expected-result=correct\n");
}

} // namespace
