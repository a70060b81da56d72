/*
 * Checks which answers a synth-fun's grammar accepts and how many matches the search counts on the
 * way, and pins down the errors it raises. A benchmark text is written to a temporary file, parsed
 * and checked; the body of its definition "answer" is then matched against the grammar of f.
 * Tables of cases take that path through ExpectCases, Check and GrammarCheck::Run, while a few
 * tests hand the visitor trees built by hand. The count includes matches made in alternatives that
 * were later given up, so it depends on the order in which the grammar lists them. Process-wide
 * state must be reset before a benchmark is parsed.
 */
#include "ASTCmd.h"
#include "GrammarVisitor.h"
#include "PelorinParser.h"
#include "PelorinParserException.h"
#include "ProcessState.h"
#include "SymbolTable.h"
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace PelorinParser;

namespace {

// The result of one search, copied out of the visitor because the visitor does not outlive Run.
struct Outcome {
    bool Adheres;
    // Includes matches from abandoned alternatives. The tests with deep answers expect it to stop
    // at the largest int32_t instead of wrapping.
    int32_t NumMatched;
};

/// A checked benchmark holding the synth-fun f and the definition "answer", whose body is
/// matched against f's grammar as post-processing matches a solver's answer.
class GrammarCheck {
public:
    explicit GrammarCheck(const std::string& text) {
        // Shared by all objects of the class, so two checks in one process never write to the same
        // file name.
        static int counter = 0;
        Path = testing::TempDir() + "grammar_" + std::to_string(++counter) + ".sl";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the parser opens it.
        std::ofstream(Path) << text;
        // Theories are only loaded for sorts the process has not registered yet.
        ResetProcessState();
        // Calls the member object that was default-constructed before this body began; it does not
        // declare a new parser. From here on the program and the symbol table can be asked for.
        Parser(Path, false);
    }
    ~GrammarCheck() { std::remove(Path.c_str()); }

    // Returns the first synth-fun of the program. The pointer refers into the tree that the parser
    // holds, so it must not be used after this object is gone.
    const SynthFunCmd* Fun() const {
        for (const auto& cmd : Parser.GetProgram()->Cmds) {
            // The kind tag is tested first because the static_cast below does no check of its own.
            if (cmd->Kind == CMDKIND_SYNTHFUN) {
                return static_cast<const SynthFunCmd*>(cmd.get());
            }
        }
        return nullptr;
    }

    // Like Fun, but a benchmark may define helper functions too, so the name has to agree as well
    // as the kind.
    const FunDefCmd* Answer() const {
        for (const auto& cmd : Parser.GetProgram()->Cmds) {
            if (cmd->Kind == CMDKIND_FUNDEF && static_cast<const FunDefCmd*>(cmd.get())->FunName == "answer") {
                return static_cast<const FunDefCmd*>(cmd.get());
            }
        }
        return nullptr;
    }

    // Matches the body of the given definition, or of the benchmark's own "answer" when none is
    // given. A test passes its own definition to get a body past the checker that the checker has
    // never seen.
    Outcome Run(const FunDefCmd* answer = nullptr) {
        answer = answer != nullptr ? answer : Answer();
        // A new visitor for each run, so the count and the verdict do not carry over from an
        // earlier one.
        GrammarVisitor visitor(Sink, Parser.GetSymbolTable(), Fun(), answer);
        bool result = visitor.AdheresToGrammar(answer->Def.get());
        // The verdict is reported twice, as the return value and in the field, and the two must
        // agree.
        EXPECT_EQ(result, visitor.Adheres);
        return {visitor.Adheres, visitor.NumMatched};
    }

    std::string Path;
    ::PelorinParser::PelorinParser Parser;
    // Takes the output stream that the visitor's constructor asks for; no test reads it.
    std::ostringstream Sink;
};

// Parses, checks and matches in one step. Only the plain Outcome leaves, since the tree and the
// file go away with the local object.
Outcome Check(const std::string& benchmark) {
    GrammarCheck check(benchmark);
    return check.Run();
}

// Holds bare pointers and owns no text. The tables below fill it from temporary strings, which
// works because those live until the end of the full expression, that is, until the ExpectCases
// call has returned.
struct Case {
    const char* Name;
    const char* Benchmark;
    bool Adheres;
    int32_t NumMatched; ///< checked only for adhering answers
};

// Runs the cases one after the other, each with a parser and a visitor of its own. A failing case
// does not stop the ones after it.
void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Outcome outcome = Check(c.Benchmark);
        EXPECT_EQ(outcome.Adheres, c.Adheres);
        // A rejected answer may have counted some matches before it failed, so the zeros in the
        // tables for such cases are fillers.
        if (c.Adheres) {
            EXPECT_EQ(outcome.NumMatched, c.NumMatched);
        }
    }
}

// Start takes a sum of two Starts, the argument or the literal 1. For (+ a 1) that makes three
// matches: a, 1 and the application.
const char* const kSum = "(set-logic LIA)\n"
                         "(synth-fun f ((x Int)) Int ((Start Int ((+ Start Start) x 1))))\n";
// Its first alternative takes only 1 on the right, so (+ a 2) matches a there, fails on the 2 and
// starts again with (+ Start Start). The count is 1 for the lost match plus 3 for the good one, 4
// in all.
const char* const kAbandoned = "(set-logic LIA)\n"
                               "(synth-fun f ((x Int)) Int ((Start Int ((+ Start C) (+ Start Start) x 2))"
                               " (C Int (1))))\n";

// Builds a full benchmark from a grammar text and an answer. The result is a temporary for the
// callers that take c_str() of it, so it has to be used within the same expression.
std::string With(const char* grammar, const std::string& answer) {
    return std::string(grammar) + answer + "\n";
}

TEST(GrammarVisitorTest, SearchesAlternativesInOrderAndCountsAbandonedMatches) {
    // The answer's argument is called a and the grammar's x; they match because both are the first
    // argument, not because of their names. In the nested case the inner sum gives 3, the literal
    // 1 and the outer application 1, which makes 5.
    ExpectCases({
        {"sum of argument and literal", With(kSum, "(define-fun answer ((a Int)) Int (+ a 1))").c_str(), true, 3},
        {"operator outside the grammar", With(kSum, "(define-fun answer ((a Int)) Int (* a 1))").c_str(), false, 0},
        {"literal outside the grammar", With(kSum, "(define-fun answer ((a Int)) Int (+ a 7))").c_str(), false, 0},
        {"argument mapped by position", With(kSum, "(define-fun answer ((x Int)) Int x)").c_str(), true, 1},
        {"first alternative abandoned after a match", With(kAbandoned, "(define-fun answer ((a Int)) Int (+ a 2))").c_str(),
         true, 4},
        {"nested application", With(kSum, "(define-fun answer ((a Int)) Int (+ (+ a a) 1))").c_str(), true, 5},
    });
}

TEST(GrammarVisitorTest, ANonTerminalEnteredAgainForTheSameTermFailsThatAlternative) {
    // Start, A and B lead to each other without consuming anything: entering one a second time for
    // one term fails that alternative, and the search goes on with the next.
    const char* const cycle = "(set-logic LIA)\n"
                              "(synth-fun f ((x Int)) Int ((Start Int (A (+ Start Start))) (A Int (B 1))"
                              " (B Int (Start (- A A) x))))\n";
    // Passing through a non-terminal adds nothing to the count: a goes through Start, A and B
    // before it meets x and still counts 1. For (- 1 (+ a a)) the literal gives 1, the inner sum 3
    // and the outer application 1. The inner terms may enter A and Start again, as the ban holds
    // for one term only.
    ExpectCases({
        {"variable at the end of the cycle", With(cycle, "(define-fun answer ((a Int)) Int a)").c_str(), true, 1},
        {"literal in the middle", With(cycle, "(define-fun answer ((a Int)) Int 1)").c_str(), true, 1},
        {"application after the cycle", With(cycle, "(define-fun answer ((a Int)) Int (+ a 1))").c_str(), true, 3},
        {"application inside the cycle", With(cycle, "(define-fun answer ((a Int)) Int (- 1 (+ a a)))").c_str(),
         true, 5},
        {"operator outside the grammar", With(cycle, "(define-fun answer ((a Int)) Int (* a 1))").c_str(), false, 0},
        {"literal outside the grammar", With(cycle, "(define-fun answer ((a Int)) Int (- a 2))").c_str(), false, 0},
    });
}

TEST(GrammarVisitorTest, NamesOutsideTheArgumentsNeverMatchAPlainGrammarSymbol) {
    // y is a declared variable that the grammar names, but neither an argument nor a non-terminal.
    const char* grammar = "(set-logic LIA)\n(declare-var y Int)\n"
                          "(synth-fun f ((x Int)) Int ((Start Int (x y))))\n";
    // The name y stands in both the grammar and the answer, yet equal spelling is not enough. The
    // argument a is accepted through its position, as x.
    ExpectCases({
        {"declared variable", With(grammar, "(define-fun answer ((a Int)) Int y)").c_str(), false, 0},
        {"argument", With(grammar, "(define-fun answer ((a Int)) Int a)").c_str(), true, 1},
    });
}

TEST(GrammarVisitorTest, ComparesBitVectorLiteralsAcrossBasesAndCase) {
    // Builds a benchmark whose grammar offers a single literal and whose answer is a single
    // literal, both under the sort of the given width, so the verdict rests on comparing the two
    // spellings.
    auto bv = [](const char* grammarLiteral, const char* answerLiteral, int width) {
        std::string sort = "(BitVec " + std::to_string(width) + ")";
        return "(set-logic BV)\n(synth-fun f ((x " + sort + ")) " + sort + " ((Start " + sort + " (" +
               grammarLiteral + "))))\n(define-fun answer ((a " + sort + ")) " + sort + " " + answerLiteral + ")\n";
    };
    // The comparison is made on hexadecimal digits without regard to case, not on numeric value:
    // #x0 and #x00 differ. For #b10110 the groups are 1011 and 0, giving b0, so it equals #xB0 and
    // not #x16.
    ExpectCases({
        {"hex against binary", bv("#b11111111", "#xFF", 8).c_str(), true, 1},
        {"binary against hex", bv("#xA", "#b1010", 4).c_str(), true, 1},
        {"binary against lower-case hex", bv("#xa", "#b1010", 4).c_str(), true, 1},
        {"hex digits differ only in case", bv("#x0F", "#x0f", 8).c_str(), true, 1},
        {"same value, more digits", bv("#x0", "#x00", 8).c_str(), false, 0},
        {"different value", bv("#b0001", "#x2", 4).c_str(), false, 0},
        // Binary digits go to hexadecimal in groups of four from the left, the last one shorter.
        {"binary of a length that is no multiple of four", bv("#xB0", "#b10110", 5).c_str(), true, 1},
        {"the same, grouped from the right", bv("#x16", "#b10110", 5).c_str(), false, 0},
    });
}

TEST(GrammarVisitorTest, ConstantsAndVariablesMatchBySortKind) {
    // The grammar wants a constant of width 8 and the first case answers with one of width 16. It
    // is accepted because the kind of sort is compared and the width is not.
    const char* bv = "(set-logic BV)\n(synth-fun f ((x (BitVec 8))) (BitVec 8) ((Start (BitVec 8) "
                     "((Constant (BitVec 8))))))\n";
    // A printf format: the %s is the last alternative of Start, where each case puts the variable
    // form it is about. Any other percent sign added here would have to be doubled.
    const char* variables = "(set-logic LIA)\n(declare-var y Int)\n(declare-var b Bool)\n"
                            "(synth-fun f ((x Int)) Int ((Start Int ((Constant Int) (ite B Start Start) %s))"
                            " (B Bool ((Variable Bool)))))\n";
    auto withVariable = [variables](const char* grammarTerm, const char* answer) {
        // The format is under 200 characters and the inserted terms are short, so the result fits.
        // A longer grammar needs a larger buffer, since snprintf cuts off what does not fit.
        char text[512];
        std::snprintf(text, sizeof text, variables, grammarTerm);
        return std::string(text) + answer + "\n";
    };
    // An argument of the answer counts as an input variable and as a variable, but not as a local
    // one. In (ite c a a) the Bool c matches through B, and the three operands and the application
    // make 4. The declared y and b are accepted here, unlike under a plain symbol.
    ExpectCases({
        {"bit-vector constant of another width", With(bv, "(define-fun answer ((a (BitVec 16))) (BitVec 16) #x0001)")
                                                      .c_str(),
         true, 1},
        {"constant against a variable", withVariable("(Variable Int)", "(define-fun answer ((a Int)) Int 5)").c_str(),
         true, 1},
        {"answer argument as input variable",
         withVariable("(InputVariable Int)", "(define-fun answer ((a Int)) Int a)").c_str(), true, 1},
        {"answer argument as any variable", withVariable("(Variable Int)", "(define-fun answer ((a Int)) Int a)").c_str(),
         true, 1},
        {"answer argument is no local variable",
         withVariable("(LocalVariable Int)", "(define-fun answer ((a Int)) Int a)").c_str(), false, 0},
        {"variables of two sort kinds",
         withVariable("(Variable Int)", "(define-fun answer ((a Int) (c Bool)) Int (ite c a a))").c_str(), true, 4},
        {"declared variable as input variable",
         withVariable("(InputVariable Int)", "(define-fun answer ((a Int)) Int y)").c_str(), true, 1},
        {"declared variables",
         withVariable("(Variable Int)", "(define-fun answer ((a Int)) Int (ite b y 1))").c_str(), true, 4},
        {"Bool arguments where Int variables are wanted",
         "(set-logic LIA)\n(synth-fun f ((x Int)) Bool ((Start Bool ((= V V))) (V Int ((Variable Int)))))\n"
         "(define-fun answer ((c Bool) (d Bool)) Bool (= c d))\n",
         false, 0},
        {"Int arguments where Int variables are wanted",
         "(set-logic LIA)\n(synth-fun f ((x Int)) Bool ((Start Bool ((= V V))) (V Int ((Variable Int)))))\n"
         "(define-fun answer ((c Int)) Bool (= c c))\n",
         true, 3},
    });
}

TEST(GrammarVisitorTest, UnknownSymbolAgainstAVariableIsAnError) {
    // The benchmark is valid and has an answer of its own; it supplies the symbol table and the
    // grammar for the run with the other definition.
    GrammarCheck check("(set-logic LIA)\n(synth-fun f ((x Int)) Int ((Start Int ((Variable Int)))))\n"
                       "(define-fun answer ((a Int)) Int a)\n");
    // An answer whose body names something the benchmark does not know.
    FunDefCmd stray(SourceLocation::None, "answer", ArgList(), PelorinTest::IntS(), PelorinTest::Sym("zz"),
                    nullptr);
    try {
        check.Run(&stray);
        // Returns from the test if no exception came. It does not throw by default, so the handler
        // below sees only what Run raised.
        FAIL() << "no error";
    } catch (const PelorinParserException& e) {
        EXPECT_STREQ(e.what(), "Could not resolve identifier \"zz\"");
    }
}

TEST(GrammarVisitorTest, LetBindingsArePairedInAnyOrder) {
    // C, which takes only 1 or 2, cannot take the argument, so a can be bound only to y. The body
    // (+ y z) then fixes which answer variable must stand on which side.
    const char* grammar = "(set-logic LIA)\n"
                          "(synth-fun f ((x Int)) Int ((Start Int (x 2 (let ((y Int Start) (z Int C)) (+ y z))))"
                          " (C Int (1 2))))\n";
    // In grammar order the two bound terms count 2, the body 3 and the let itself 1, which gives
    // 6. In the swapped body (+ p q) the only pairing whose bound terms fit has the operands the
    // wrong way round, so the answer fails.
    ExpectCases({
        {"bindings in grammar order",
         With(grammar, "(define-fun answer ((a Int)) Int (let ((q Int a) (p Int 2)) (+ q p)))").c_str(), true, 6},
        // The first pairing matches p's 2 as Start, fails on q, and that match stays counted.
        // Bindings without a sort are paired by the sorts the checker gave them.
        {"bindings without sorts",
         With(grammar, "(define-fun answer ((a Int)) Int (let ((q a) (p 2)) (+ q p)))").c_str(), true, 6},
        {"bindings in the other order",
         With(grammar, "(define-fun answer ((a Int)) Int (let ((p Int 2) (q Int a)) (+ q p)))").c_str(), true, 7},
        {"no pairing fits the body",
         With(grammar, "(define-fun answer ((a Int)) Int (let ((q Int a) (p Int 2)) (+ p q)))").c_str(), false, 0},
        {"wrong number of bindings",
         With(grammar, "(define-fun answer ((a Int)) Int (let ((q Int a)) q))").c_str(), false, 0},
    });
}

TEST(GrammarVisitorTest, ALetTheCheckerNeverTypedIsAnErrorNotACrash) {
    using namespace PelorinTest;
    GrammarCheck check("(set-logic LIA)\n(synth-fun f ((x Int)) Int ((Start Int (1 (let ((y Int Start)) y)))))\n"
                       "(define-fun answer ((a Int)) Int 1)\n");
    GrammarVisitor visitor(check.Sink, check.Parser.GetSymbolTable(), check.Fun(), check.Answer());
    // Neither the binding nor the let carries a sort. The tree is built here and never goes
    // through the checker, which would otherwise have supplied them.
    auto binding = std::make_unique<LetBindingTerm>(At(1, 1), "t", nullptr, IntLit("1"));
    LetTerm untyped(At(1, 1), ListOf<LetBindingTerm>(std::move(binding)), Sym("t"), nullptr);
    try {
        // Called directly, since Run would need a whole definition around the term. The expected
        // outcome is an exception that names the binding, not a false verdict.
        visitor.AdheresToGrammar(&untyped);
        ADD_FAILURE() << "no error";
    } catch (const PelorinParserException& e) {
        EXPECT_STREQ(e.what(), "Internal: the let binding of \"t\" was never typed");
    }
}

TEST(GrammarVisitorTest, ManyLetBindingsEndWithTheExactCount) {
    // The grammar binds y0..y(n-1) to 1..n, the answer z0..z(n-1) to n..1, so only the last
    // pairing fits. A pairing whose first k bindings fit counts k matches; (n-k)! pairings have
    // a given fitting prefix of length k, so the failed pairings count the sum over k of
    // ((n-k)! - 1); the last one counts its n bindings, the body and the let.
    for (int n : {1, 4, 7, 12}) {
        SCOPED_TRACE(n);
        std::string grammarBindings, answerBindings;
        for (int i = 0; i < n; ++i) {
            grammarBindings += "(y" + std::to_string(i) + " Int " + std::to_string(i + 1) + ")";
            answerBindings += "(z" + std::to_string(i) + " Int " + std::to_string(n - i) + ")";
        }
        // The grammar's body is y0, bound to 1. The answer's last variable is bound to n - (n -
        // 1), also 1, so the body fits once the pairing does.
        std::string text = "(set-logic LIA)\n(synth-fun f ((x Int)) Int ((Start Int ((let (" + grammarBindings +
                           ") y0)))))\n(define-fun answer ((a Int)) Int (let (" + answerBindings + ") z" +
                           std::to_string(n - 1) + "))\n";
        // The successful pairing alone: n bindings, the body and the let.
        int64_t expected = n + 2;
        int64_t factorial = 1;
        // Here m is n - k, the number of bindings still open after a fitting prefix. For n = 4 the
        // sum adds 1 for m = 2 and 5 for m = 3 to the 6 from above, giving 12. For m below 2 the
        // term is zero.
        for (int m = 1; m <= n - 1; ++m) {
            factorial *= m; // m!
            if (m >= 2) {
                expected += factorial - 1;
            }
        }
        Outcome outcome = Check(text);
        EXPECT_TRUE(outcome.Adheres);
        EXPECT_EQ(outcome.NumMatched, expected);
    }
}

TEST(GrammarVisitorTest, GrammarCyclesFailTheAlternativeInsteadOfRecursing) {
    // The failed attempts to enter a non-terminal again leave no trace in the count: a still gives
    // 1 and (+ a a) gives 3. The last case shows that the search also ends when every way round
    // the cycle fails.
    ExpectCases({
        {"two non-terminals in a cycle",
         "(set-logic LIA)\n(synth-fun f ((x Int)) Int ((Start Int (A)) (A Int (Start x))))\n"
         "(define-fun answer ((a Int)) Int a)\n",
         true, 1},
        {"self cycle before the fitting alternative",
         "(set-logic LIA)\n(synth-fun f ((x Int)) Int ((Start Int (Start (+ Start Start) x))))\n"
         "(define-fun answer ((a Int)) Int (+ a a))\n",
         true, 3},
        {"nothing fits",
         "(set-logic LIA)\n(synth-fun f ((x Int)) Int ((Start Int (A x)) (A Int (B)) (B Int (A Start))))\n"
         "(define-fun answer ((a Int)) Int 3)\n",
         false, 0},
    });
}

// Follows from c(0) = 1 and c(d) = 2 * c(d-1) + 2, the 2 being the literal and the application of
// the second alternative. Depth 1 gives 4 and depth 20 gives 3145726.
TEST(GrammarVisitorTest, DeepAnswersRetriedByEveryAlternativeCountExactly) {
    // Against the grammar with the abandoned alternative, (+ X 2) matches X twice, so a
    // left-nested answer of depth d counts 3 * 2^d - 2. The deepest is near what the parser
    // accepts: the search must not run out of stack on it.
    for (int depth : {1, 20, 45, 3000}) {
        SCOPED_TRACE(depth);
        std::string body = "a";
        for (int i = 0; i < depth; ++i) {
            // Each round wraps the previous body as the left operand, so the nesting grows on the
            // left only.
            body = "(+ " + body + " 2)";
        }
        Outcome outcome = Check(With(kAbandoned, "(define-fun answer ((a Int)) Int " + body + ")"));
        // Beyond depth 40 the power is not computed, as shifting by 3000 would be undefined. The
        // count is far past the int32_t range by then, and the visitor is expected to report the
        // maximum.
        int64_t expected = depth < 40 ? 3 * (int64_t{1} << depth) - 2 : std::numeric_limits<int32_t>::max();
        EXPECT_TRUE(outcome.Adheres);
        EXPECT_EQ(outcome.NumMatched, std::min<int64_t>(expected, std::numeric_limits<int32_t>::max()));
    }
}

TEST(GrammarVisitorTest, TermsTriedAgainstManyNonTerminalsCountExactly) {
    // As above, with four more alternatives before the others that try each argument against a
    // non-terminal of its own and fail: more outcomes are remembered than the answer has nodes,
    // and those replayed must still give the exact count.
    const char* const tried = "(set-logic LIA)\n"
                              "(synth-fun f ((x Int)) Int ((Start Int ((+ D1 C) (+ D2 C) (+ D3 C) (+ D4 C)"
                              " (+ Start C) (+ Start Start) x 2)) (C Int (1)) (D1 Int (0)) (D2 Int (0))"
                              " (D3 Int (0)) (D4 Int (0))))\n";
    // The formula is unchanged because D1 to D4 take only the literal 0, which the answer never
    // contains; those four alternatives fail on the left operand before anything is counted.
    for (int depth : {1, 20, 45, 400}) {
        SCOPED_TRACE(depth);
        std::string body = "a";
        for (int i = 0; i < depth; ++i) {
            body = "(+ " + body + " 2)";
        }
        Outcome outcome = Check(With(tried, "(define-fun answer ((a Int)) Int " + body + ")"));
        int64_t expected = depth < 40 ? 3 * (int64_t{1} << depth) - 2 : std::numeric_limits<int32_t>::max();
        EXPECT_TRUE(outcome.Adheres);
        EXPECT_EQ(outcome.NumMatched, std::min<int64_t>(expected, std::numeric_limits<int32_t>::max()));
    }
}

TEST(GrammarVisitorTest, WithoutGrammarEveryTermNodeCountsOnce) {
    const char* free = "(set-logic LIA)\n(synth-fun f ((x Int)) Int)\n";
    // With no grammar there is nothing to reject. In the let case the bound sum counts 3, the body
    // 3 and the let 1, so the binding itself is not counted.
    ExpectCases({
        {"application", With(free, "(define-fun answer ((a Int)) Int (+ a 1))").c_str(), true, 3},
        {"let with its bound term",
         With(free, "(define-fun answer ((a Int)) Int (let ((z Int (+ a 1))) (* z 2)))").c_str(), true, 7},
        {"literal", With(free, "(define-fun answer ((a Int)) Int 0)").c_str(), true, 1},
    });
}

TEST(GrammarVisitorTest, LiteralComparisonsThatCannotBeMadeThrow) {
    // (= I I) over Int in the grammar, applied to bit-vectors in the answer: the grammar's
    // literals are compared with #x literals.
    auto text = [](const char* literals, const char* nonTerminalSort) {
        return std::string("(set-logic BV)\n(synth-fun f ((x (BitVec 4))) Bool ((Start Bool ((= I I)))"
                           " (I ") +
               nonTerminalSort + " (" + literals +
               "))))\n(define-fun answer ((a (BitVec 4))) Bool (= #x1 a))\n";
    };
    // Both exceptions come from the standard library, not from PelorinParserException. Neither
    // type derives from the other, so each expectation tells the two failures apart.
    EXPECT_THROW(Check(text("0", "Int")), std::out_of_range);
    EXPECT_THROW(Check(text("true", "Bool")), std::invalid_argument);
}

TEST(GrammarVisitorTest, NodesThatNeverOccurInATermAreRejected) {
    using namespace PelorinTest;
    // Only supplies valid arguments for the visitor's constructor; its own answer is not matched
    // here.
    GrammarCheck check(With(kSum, "(define-fun answer ((a Int)) Int a)"));
    GrammarVisitor visitor(check.Sink, check.Parser.GetSymbolTable(), check.Fun(), check.Answer());
    // Owns its node through a unique_ptr and so can be moved but not copied. That is why the
    // vector is filled by push_back and not from an initializer list, which would copy.
    struct Rejected {
        std::unique_ptr<const ASTBase> Node;
        const char* Message;
    };
    std::vector<Rejected> rejected;
    rejected.push_back({MakeFunDef(), "define-fun is not allowed within a term."});
    rejected.push_back({std::make_unique<SetLogicCmd>(At(1, 1), "LIA"), "set-logic is not allowed within a term."});
    rejected.push_back({std::make_unique<CheckSynthCmd>(At(1, 1)), "check-synth is not allowed within a term."});
    rejected.push_back({Arg("x", IntS()), "ArgSortPair is not allowed within a term."});
    rejected.push_back({BVS(8), "A sort definition is not allowed within a term."});
    rejected.push_back({GSym("Start"), "GTerms should not be visited."});
    rejected.push_back({std::make_unique<NTDef>(At(1, 1), "S", IntS(), ListOf<GTerm>(GSym("x"))),
                        "NTDef should not be visited."});
    rejected.push_back({std::make_unique<Literal>(At(1, 1), "1", IntS()), "Literal should not be visited."});
    rejected.push_back({std::make_unique<LetBindingTerm>(At(1, 1), "t", IntS(), IntLit("1")),
                        "LetBindingTerm is handled within LetTerm."});
    for (const Rejected& r : rejected) {
        SCOPED_TRACE(r.Message);
        try {
            // Double dispatch picks the visitor's overload for the actual node type. One visitor
            // serves all nodes, so it also has to stay usable after it has thrown.
            r.Node->Accept(&visitor);
            ADD_FAILURE() << "no error";
        } catch (const PelorinParserException& e) {
            EXPECT_STREQ(e.what(), r.Message);
        }
    }
}

TEST(GrammarVisitorTest, BinToHexConvertsGroupsOfFourFromTheLeft) {
    struct {
        const char* Binary;
        const char* Hex;
    } cases[] = {
        {"1010", "a"}, {"00011111", "1f"}, {"10110", "b0"}, {"0000", "0"}, {"", ""}, {"111100001", "f01"},
        // Groups that are not all binary digits are read as std::stoi reads them.
        {"1x10", "1"}, {"-1", "ffffffff"}, {"-10110", "fffffffb2"}, {" 101", "5"}, {"11 1", "3"},
    };
    // In "-10110" the first group is "-101", which is -5 and prints as fffffffb, and the rest "10"
    // adds a 2. Reading stops at the first character that is no binary digit, so "1x10" gives 1.
    for (const auto& c : cases) {
        EXPECT_EQ(bin_to_hex(c.Binary), c.Hex) << c.Binary;
    }
    // The group starts with a character that cannot begin a number, so std::stoi has nothing to
    // convert and throws.
    EXPECT_THROW(bin_to_hex("x101"), std::invalid_argument);
}

} // namespace
