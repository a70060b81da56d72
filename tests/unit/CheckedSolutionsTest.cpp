// Post-processing reads the compiled benchmark from memory where reading the work file back would
// give the same program: when it does, and that both give the same facts.

#include "ParseSupport.h"

#include "ASTCmd.h"
#include "CheckedSolutions.h"
#include "InVisitor.h"
#include "PelorinParser.h"
#include "PrintVisitor.h"
#include "SymbolTable.h"
#include "WorkFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace PelorinTest {
namespace {

using namespace PelorinParser;
namespace fs = std::filesystem;

/// Runs each test in a working directory of its own, where the work files go.
class CompileBenchmarkTest : public FreshRegistryTest {
protected:
    void SetUp() override {
        FreshRegistryTest::SetUp();
        Home = fs::current_path();
        Work = fs::path(testing::TempDir()) / ("pelorin_compile_" + std::to_string(getpid()));
        fs::create_directories(Work);
        fs::current_path(Work);
        std::ofstream(kCleanedSolverOutput) << "";
    }
    void TearDown() override {
        fs::current_path(Home);
        fs::remove_all(Work);
        FreshRegistryTest::TearDown();
    }

    /// What a later step sees of the benchmark: its commands as the query printer writes them,
    /// with let sorts, the quantifier prefixes, the logic and the number of functions.
    static std::string Facts(const CheckedSolutions& solutions) {
        const InVisitor& facts = solutions.Facts();
        std::ostringstream out;
        PrintVisitor printer(out, &solutions.Benchmark(), false, false);
        for (size_t i = 0; i < facts.CollectedCmds.size(); ++i) {
            facts.CollectedCmds[i]->Accept(&printer);
            out << facts.ForallPrefixes[i] << "|";
        }
        out << facts.SetLogicText << " " << facts.NumFunsToSynth;
        return out.str();
    }

    fs::path Home;
    fs::path Work;
};

std::string NestedLets(int depth) {
    std::string text = "(set-logic LIA)\n(synth-fun f ((x Int)) Int)\n(declare-var a Int)\n(constraint (= (f a) ";
    for (int i = 0; i < depth; ++i) {
        text += "(let ((x" + std::to_string(i) + " ";
    }
    text += "a";
    for (int i = depth - 1; i >= 0; --i) {
        text += ")) x" + std::to_string(i) + ")";
    }
    return text + "))\n";
}

/// A constraint whose "=" holds applications nested depth - 1 deep.
std::string NestedApplications(int depth) {
    std::string text = "(set-logic LIA)\n(synth-fun f ((x Int)) Int)\n(declare-var a Int)\n(constraint (= (f a) ";
    for (int i = 1; i < depth; ++i) {
        text += "(+ 1 ";
    }
    return text + "a" + std::string(static_cast<size_t>(depth - 1), ')') + "))\n";
}

TEST_F(CompileBenchmarkTest, KeepsTheProgramWhereTheWorkFileReadsBackTheSame) {
    const std::string head = "(set-logic LIA)\n(synth-fun f ((x Int)) Int)\n(declare-var a Int)\n";
    struct Case {
        const char* What;
        std::string Benchmark;
        bool Kept;
    };
    const Case cases[] = {
        {"plain", head + "(constraint (= (f a) a))\n(check-synth)\n", true},
        {"lets of numbers, Bool, bit-vectors and sort names, written or not",
         "(set-logic BV)\n(define-sort Byte (BitVec 8))\n(synth-fun f ((x Byte)) Byte)\n(declare-var b Byte)\n"
         "(define-fun g ((y Byte)) Bool (let ((z y) (w (BitVec 8) y) (n 1) (r 1.5) (t true)) (= z w)))\n"
         "(constraint (let ((c (f b))) (g c)))\n",
         true},
        {"grammar with a let", head.substr(0, 16) +
                                   "(synth-fun f ((x Int)) Int ((Start Int (x (let ((y Int Start)) (+ y y))))))\n",
         true},
        {"lets nested within reach of the parse stack", NestedLets(400), true},
        {"an invariant, which compiles to other commands",
         "(set-logic LIA)\n(synth-inv inv ((x Int)))\n(declare-primed-var x Int)\n"
         "(define-fun pre ((x Int)) Bool (= x 0))\n(define-fun trans ((x Int) (x! Int)) Bool (= x! x))\n"
         "(define-fun post ((x Int)) Bool (>= x 0))\n(inv-constraint inv pre trans post)\n",
         false},
        {"a let of an enumeration, written back without its name",
         head + "(define-sort Colors (Enum (red green)))\n(declare-var c Colors)\n"
                "(constraint (let ((y (ite true c c))) (= y Colors::red)))\n",
         false},
        {"a let of a string, whose functions its written sort binds earlier",
         head + "(constraint (let ((s \"a\")) (= (str.len s) (f a))))\n", false},
        {"a let of a wider bit-vector", head + "(declare-var v (BitVec 70))\n(constraint (let ((w v)) (= w v)))\n",
         false},
        {"a let of an array", head + "(declare-var m (Array Int Int))\n(constraint (let ((n m)) (= n m)))\n", false},
        {"lets nested too deeply for the written sorts", NestedLets(600), false},
        // The "=" is the first level: its arguments' leaves are at the last level kept, or beyond.
        {"applications nested as deep as is kept", NestedApplications(999), true},
        {"applications nested one level deeper", NestedApplications(1000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::ofstream(kCleanedBenchmark) << c.Benchmark;
        std::unique_ptr<::PelorinParser::PelorinParser> kept = CompileBenchmark();
        ASSERT_EQ(kept != nullptr, c.Kept);
        // A program is kept with the registry it was checked with; without one the registry
        // is left empty, as for a parse of the work file.
        EXPECT_EQ(LogicSymbolLoader::RegisteredTypes.Empty(), !c.Kept);
        if (!kept) {
            continue;
        }
        const std::string fromMemory = Facts(CheckedSolutions(std::move(kept)));
        ResetProcessState();
        EXPECT_EQ(fromMemory, Facts(CheckedSolutions(nullptr)));
        ResetProcessState();
    }
}

TEST_F(CompileBenchmarkTest, KeepsTheTextOfTermsThatTheQueryPrintsAlike) {
    std::ofstream(kCleanedBenchmark)
        << "(set-logic LIA)\n(synth-fun f ((x Int)) Int)\n(declare-var a Int)\n"
           "(constraint (= (f a) (+ a 1)))\n"
           "(constraint (let ((b a)) (= (f b) b)))\n"
           "(constraint (= (f a) (+ a (- 2 (* 3 -1)))))\n"
           "(define-fun g ((y Int)) Int (+ y -4))\n"
           "(constraint true)\n"
           "(constraint (= (f (f a)) (g a)))\n";
    CompiledText text;
    std::unique_ptr<::PelorinParser::PelorinParser> kept = CompileBenchmark(&text);
    ASSERT_NE(kept, nullptr);
    std::vector<const ASTCmd*> constraints;
    for (const auto& cmd : kept->GetProgram()->Cmds) {
        if (cmd->Kind == CMDKIND_CONSTRAINT) {
            constraints.push_back(cmd.get());
        }
    }
    ASSERT_EQ(constraints.size(), 5u);
    // A let prints its sorts and indentation otherwise, a negative number as (- 1), even deep down.
    const char* const expected[] = {"(= (f a) (+ a 1))", "", "", "true", "(= (f (f a)) (g a))"};
    for (size_t i = 0; i < constraints.size(); ++i) {
        EXPECT_EQ(text.TermOf(i, constraints[i]), expected[i]) << i;
    }
    // Only the constraint printed in that place: the query's own constraints may be new ones.
    EXPECT_EQ(text.TermOf(4, constraints[0]), "");
    EXPECT_EQ(text.TermOf(5, constraints[4]), "");
    std::ifstream file(kCompiledBenchmark);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), text.Text);
}

TEST_F(CompileBenchmarkTest, KeepsNoTextWithoutTheProgram) {
    std::ofstream(kCleanedBenchmark) << "(set-logic LIA)\n(synth-fun f ((x Int)) Int)\n(constraint true)\n";
    fs::create_symlink("/dev/null", kCompiledBenchmark);
    CompiledText text;
    EXPECT_EQ(CompileBenchmark(&text), nullptr);
    EXPECT_TRUE(text.Text.empty());
    EXPECT_TRUE(text.Constraints.empty());
}

TEST_F(CompileBenchmarkTest, WorkFileThatIsNoPlainFileIsReadBack) {
    std::ofstream(kCleanedBenchmark) << "(set-logic LIA)\n(synth-fun f ((x Int)) Int)\n";
    fs::create_symlink("/dev/null", kCompiledBenchmark);
    EXPECT_EQ(CompileBenchmark(), nullptr);
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());
}

TEST_F(CompileBenchmarkTest, FailedBenchmarkLeavesAnEmptyRegistry) {
    std::ofstream(kCleanedBenchmark) << "(declare-var v (BitVec 8))\n(constraint v)\n";
    EXPECT_THROW(CompileBenchmark(), PelorinParserException);
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());
    EXPECT_TRUE(fs::is_empty(kCompiledBenchmark));
}

} // namespace
} // namespace PelorinTest
