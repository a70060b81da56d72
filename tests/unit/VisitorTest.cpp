/*
 * Checks the order in which visitors walk a syntax tree by comparing recorded traces with expected
 * ones. A trace is a flat list with one text per visited node, the class name first, so a parent
 * stands before its children and nesting isn't shown. The trees come from the fixtures, and the
 * last test overrides one visit operation to show that the base call is what carries the walk
 * downward.
 */
#include "RecordingVisitor.h"
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace PelorinTest {
namespace {

using Trace = std::vector<std::string>;

TEST(VisitorTest, DefaultWalkVisitsEveryNodeInOrder) {
    // A function's parameters come first, then its return sort, then its body; a let gives each
    // binding's sort and term before its own body.
    const Trace expected = {
        "Program",
        "SetLogicCmd LIA",
        "SetOptsCmd 2",
        "SortDefCmd E", "EnumSortExpr E",
        "SortDefCmd A", "ArraySortExpr", "IntSortExpr", "BVSortExpr 8",
        "VarDeclCmd v", "IntSortExpr",
        "VarDeclCmd q", "FunSortExpr", "IntSortExpr", "BoolSortExpr", "BoolSortExpr",
        "PrimedVarDeclCmd p p!", "BoolSortExpr",
        "FunDeclCmd u", "RealSortExpr", "StringSortExpr", "ArraySortExpr", "IntSortExpr", "BoolSortExpr",
        "FunDefCmd f", "ArgSortPair a", "IntSortExpr", "ArgSortPair b", "NamedSortExpr N", "IntSortExpr",
        "LetTerm", "LetBindingTerm t", "IntSortExpr", "FunTerm +", "SymbolTerm a", "LiteralTerm", "Literal 1",
        "FunTerm g", "SymbolTerm t", "SymbolTerm b",
        "SynthFunCmd s", "ArgSortPair x", "IntSortExpr", "IntSortExpr",
        "NTDef Start", "IntSortExpr", "FunGTerm +", "SymbolGTerm Start", "SymbolGTerm Start", "SymbolGTerm x",
        "LiteralGTerm", "Literal 0", "ConstantGTerm", "IntSortExpr", "VariableGTerm 1", "IntSortExpr",
        "LetGTerm", "LetBindingGTerm w", "IntSortExpr", "SymbolGTerm Start", "SymbolGTerm w",
        "SynthInvCmd inv", "ArgSortPair x", "IntSortExpr",
        "ConstraintCmd", "FunTerm =", "FunTerm f", "SymbolTerm v", "LiteralTerm", "Literal 1", "LiteralTerm",
        "Literal 2",
        "InvConstraintCmd inv pre trans post",
        "CheckSynthCmd",
    };
    const Trace trace = TraceOf(*MakeFullProgram());
    EXPECT_EQ(trace, expected);

    // The fixture reaches every one of the 37 visit operations.
    std::set<std::string> classes;
    for (const std::string& entry : trace) {
        // "SetLogicCmd LIA" is cut to "SetLogicCmd". "Program" has no space, so find returns npos
        // and substr keeps it whole.
        classes.insert(entry.substr(0, entry.find(' ')));
    }
    EXPECT_EQ(classes.size(), 37u);
}

TEST(VisitorTest, SmallProgramsVisitOnlyWhatTheyHold) {
    std::vector<std::unique_ptr<ASTCmd>> only;
    only.push_back(std::make_unique<CheckSynthCmd>(At(1, 1)));
    EXPECT_EQ(TraceOf(Program(std::move(only))), (Trace{"Program", "CheckSynthCmd"}));
    EXPECT_EQ(TraceOf(Program({})), (Trace{"Program"}));

    SynthFunCmd noGrammar(At(1, 1), "f", ListOf<ArgSortPair>(Arg("x", IntS()), Arg("y", BVS(4))), BoolS(),
                          ListOf<NTDef>(), std::make_unique<SymbolTableScope>());
    EXPECT_EQ(TraceOf(noGrammar), (Trace{"SynthFunCmd f", "ArgSortPair x", "IntSortExpr", "ArgSortPair y",
                                         "BVSortExpr 4", "BoolSortExpr"}));
}

// An override that does not call the base operation cuts the walk below its node.
class LetCutter : public RecordingVisitor {
public:
    // Inside the class, Trace names the inherited member, not the alias above.
    void VisitLetTerm(const LetTerm*) override { Trace.push_back("cut"); }
};

TEST(VisitorTest, OverrideWithoutBaseCallCutsTheWalk) {
    LetCutter cutter;
    MakeFunDef()->Accept(&cutter);
    // The parameters and return sort are still recorded, because they are walked before the body.
    EXPECT_EQ(cutter.Trace, (Trace{"FunDefCmd f", "ArgSortPair a", "IntSortExpr", "ArgSortPair b", "NamedSortExpr N",
                                   "IntSortExpr", "cut"}));
}

} // namespace
} // namespace PelorinTest
