/*
 * Tests the parser facade and the two entry points built for whole files, ParseAndPrint and
 * SygusParser. Small programs are parsed from text or temporary files, and errors are compared as
 * exact messages, with ErrorOf turning a thrown exception into its text. Much of what is checked
 * is state shared by the process: the scanner's input yyin, TheProgram, and the registry of
 * LogicSymbolLoader. The fixtures therefore derive from FreshRegistryTest, and several tests look
 * at that state after a success or a failure.
 */
#include "ParseSupport.h"

#include "SygusParser.h"
#include "SymbolTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace PelorinTest {
namespace {

using PelorinTest::ReadFile;

using namespace PelorinParser;

using FacadeTest = FreshRegistryTest;

// Returns the message of the exception that the action throws, or an empty string when it throws
// none. Exceptions not derived from std::exception pass through to the test framework.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(FacadeTest, GettersOfAnEmptyFacade) {
    ::PelorinParser::PelorinParser facade;
    EXPECT_EQ(ErrorOf([&] { facade.GetSymbolTable(); }),
              "PelorinParser: No program parsed yet! But PelorinParser::GetSymbolTable() called");
    EXPECT_EQ(ErrorOf([&] { facade.GetProgram(); }),
              "PelorinParser: No program parsed yet! But PelorinParser::GetProgram() called");
}

TEST_F(FacadeTest, MissingFileAfterTheTheoriesAreLoaded) {
    ::PelorinParser::PelorinParser facade;
    // The theories are loaded before the file is opened, so this failure leaves a usable symbol
    // table but no program, as the checks below show.
    EXPECT_EQ(ErrorOf([&] { facade("no/such/file.sl"); }), "Could not open input file \"no/such/file.sl\"");
    EXPECT_EQ(yyin, nullptr);
    // Every theory, whatever file follows.
    const SymbolTable* table = facade.GetSymbolTable();
    const BVSortExpr bv64(SourceLocation::None, 64);
    const StringSortExpr string;
    const RealSortExpr real;
    EXPECT_NE(table->LookupFun("bvudiv", {&bv64, &bv64}), nullptr);
    EXPECT_NE(table->LookupFun("str.len", {&string}), nullptr);
    EXPECT_NE(table->LookupFun("to_int", {&real}), nullptr);
    // The 64-bit sort is registered although no input mentioned it.
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Contains(bv64));
    EXPECT_EQ(ErrorOf([&] { facade.GetProgram(); }),
              "PelorinParser: No program parsed yet! But PelorinParser::GetProgram() called");
}

TEST_F(FacadeTest, ParsesChecksAndReleasesTheInput) {
    ::PelorinParser::PelorinParser facade;
    EXPECT_EQ(CheckText(facade, "(set-logic LIA)\n(declare-var x Int)\n(constraint (= x 1))\n"), "");
    // set-logic, declare-var and constraint count as one command each.
    EXPECT_EQ(facade.GetProgram()->Cmds.size(), 3u);
    // After the call the program belongs to the facade, and neither global still refers to this
    // input.
    EXPECT_EQ(TheProgram, nullptr);
    EXPECT_EQ(yyin, nullptr);
    EXPECT_NE(facade.GetSymbolTable()->Lookup("x"), nullptr);

    // A second call keeps the table with what the first file declared.
    EXPECT_EQ(CheckText(facade, "(constraint (> x 0))"), "");
    // The program, unlike the table, is replaced by each call: only the one constraint is left.
    EXPECT_EQ(facade.GetProgram()->Cmds.size(), 1u);
    EXPECT_EQ(CheckText(facade, "(declare-var x Int)"),
              "Identifier \"x\" has already been declared/defined as a sort/variable/constant.\nLine: 1, Col: 19");
    // A check that fails leaves the unchecked program with the facade.
    EXPECT_EQ(facade.GetProgram()->Cmds.size(), 1u);
}

TEST_F(FacadeTest, EachFileHasItsOwnLocations) {
    ::PelorinParser::PelorinParser first;
    EXPECT_EQ(CheckText(first, "; one\n; two\n; three\n(declare-var x Int)\n"), "");
    ::PelorinParser::PelorinParser second;
    EXPECT_EQ(CheckText(second, "(declare-var y Int)\n(constraint y)\n"),
              "Constraint terms must be boolean typed.\nLine: 2, Col: 14");
}

// A table given by the caller is used as it is. A Boolean x is enough for a plain constraint, but
// even "not" is unknown, since it comes from a theory.
TEST_F(FacadeTest, SuppliedTableLoadsNoTheory) {
    auto table = std::make_unique<SymbolTable>();
    table->BindVariable("x", std::make_unique<BoolSortExpr>().get());
    ::PelorinParser::PelorinParser facade(std::move(table));
    EXPECT_EQ(CheckText(facade, "(constraint x)"), "");
    // Parsing with this facade has registered no sort either.
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());
    const SymbolTable* supplied = facade.GetSymbolTable();
    const BoolSortExpr boolSort;
    const BVSortExpr bv8(SourceLocation::None, 8);
    EXPECT_EQ(supplied->LookupFun("and", {&boolSort, &boolSort}), nullptr);
    EXPECT_EQ(supplied->LookupFun("bvadd", {&bv8, &bv8}), nullptr);
    EXPECT_NE(supplied->Lookup("x"), nullptr);
    // The column is that of the application's closing parenthesis: (not x) takes up columns 13 to
    // 19.
    EXPECT_EQ(CheckText(facade, "(constraint (not x))"),
              "Could not determine type of term: (not x)\n"
              "This could be due to an undeclared function or mismatched arguments to function\n"
              "Line: 1, Col: 19");
}

class ParseAndPrintTest : public FreshRegistryTest {
protected:
    // Prints without compiling and returns the error text, which is empty on success.
    std::string Run(const std::string& input, const std::string& output) {
        return ErrorOf([&] { ParseAndPrint(input.c_str(), output.c_str(), false); });
    }
};

TEST_F(ParseAndPrintTest, PrintsAndResetsTheRegistry) {
    // Width 100 puts a bit-vector sort into play, so the empty registry checked at the end shows
    // that the run cleaned up after itself.
    TempFile input("(set-logic BV)\n(declare-var v (_ BitVec 100))\n(constraint (= v v))\n");
    TempFile output("");
    EXPECT_EQ(Run(input.Path, output.Path), "");
    EXPECT_EQ(ReadFile(output.Path),
              "(set-logic BV)\n\n(declare-var v (_ BitVec 100))\n\n(constraint \n(= v v)\n)\n\n");
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());
    EXPECT_FALSE(LogicSymbolLoader::BVLoaded);
}

TEST_F(ParseAndPrintTest, ErrorsLeaveNoFileAndAFreshRegistry) {
    TempFile input("(declare-var v (_ BitVec 8))\n(constraint v)\n");
    const std::string output = testing::TempDir() + "pelorin_never_written.sl";
    // A file left by an earlier run would make the check for a missing output fail.
    std::remove(output.c_str());
    EXPECT_EQ(Run(input.Path, output), "Constraint terms must be boolean typed.\nLine: 2, Col: 14");
    EXPECT_FALSE(std::ifstream(output).good());
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());

    // A later facade in the same process gets the bit-vector functions again.
    ::PelorinParser::PelorinParser facade;
    // Finding bvadd again shows that the failed run did not leave the registry claiming that the
    // functions were already loaded.
    EXPECT_EQ(CheckText(facade, "(declare-var v (_ BitVec 8))\n(constraint (= (bvadd v v) v))\n"), "");
}

TEST_F(ParseAndPrintTest, OutputThatCannotBeOpened) {
    TempFile input("(declare-var x Int)\n");
    // The directory does not exist, so opening the output fails. The input is valid, which leaves
    // that as the only error.
    const std::string output = testing::TempDir() + "pelorin_no_such_dir/out.sl";
    EXPECT_EQ(Run(input.Path, output), "Could not open output file \"" + output + "\"");
    EXPECT_TRUE(LogicSymbolLoader::RegisteredTypes.Empty());
}

TEST_F(ParseAndPrintTest, SygusParserReportsOnStandardOutput) {
    TempFile input("(constraint 1)\n");
    const std::string output = testing::TempDir() + "pelorin_never_written.sl";
    testing::internal::CaptureStdout();
    // Called without ErrorOf: the error must arrive as text on standard output, followed by a
    // newline, and not as an exception.
    SygusParser(input.Path.c_str(), output.c_str(), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Constraint terms must be boolean typed.\nLine: 1, Col: 14\n");
    EXPECT_FALSE(std::ifstream(output).good());
}

} // namespace
} // namespace PelorinTest
