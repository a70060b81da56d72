/*
 * Turns a walk over a syntax tree into a flat list of strings, so that a test can compare a whole
 * tree by comparing vectors. One macro generates the visit overrides; each appends to two parallel
 * lists before handing the node to the base class, so a node's entry comes ahead of those its own
 * walk adds. The free function at the end covers the case where the strings alone are enough.
 */
#pragma once

#include "ASTCmd.h"
#include "ASTVisitorBase.h"

#include <string>
#include <vector>

namespace PelorinTest {

using namespace PelorinParser;

/// Records every visit as "Class detail" in visiting order, then takes the default walk.
class RecordingVisitor : public ASTVisitorBase {
public:
    RecordingVisitor() : ASTVisitorBase("RecordingVisitor") {}

    // Grows in step with Nodes: Trace[i] describes the object at Nodes[i]. Neither list is
    // cleared, so a second walk with the same recorder appends to the first.
    std::vector<std::string> Trace;
    // Not owned; an address identifies a node only while its tree is alive.
    std::vector<const void*> Nodes; ///< the visited objects, to tell copies from shared nodes

// Detail is pasted into the method body, which is why it can use the parameter node. It brings its
// own leading space: a BVSortExpr of Size 8 gives "BVSortExpr 8", while an empty Detail leaves the
// bare class name.
#define RECORD(Class, Detail)                                                                                     \
    void Visit##Class(const Class* node) override {                                                               \
        Nodes.push_back(node);                                                                                    \
        Trace.push_back(std::string(#Class) + (Detail));                                                          \
        ASTVisitorBase::Visit##Class(node);                                                                       \
    }

    // A visit without a line here would leave no entry. SetOptsCmd shows just the number of
    // options, so traces don't tell different options apart.
    RECORD(Program, "")
    RECORD(FunDefCmd, " " + node->FunName)
    RECORD(FunDeclCmd, " " + node->FunName)
    RECORD(SynthFunCmd, " " + node->FunName)
    RECORD(SynthInvCmd, " " + node->FunName)
    RECORD(SortDefCmd, " " + node->Name)
    RECORD(SetOptsCmd, " " + std::to_string(node->Opts.size()))
    RECORD(VarDeclCmd, " " + node->VarName)
    RECORD(PrimedVarDeclCmd, " " + node->VarName + " " + node->PrimedName)
    RECORD(ConstraintCmd, "")
    RECORD(InvConstraintCmd,
           " " + node->InvFunName + " " + node->PreFunName + " " + node->TransFunName + " " + node->PostFunName)
    RECORD(SetLogicCmd, " " + node->LogicName)
    RECORD(CheckSynthCmd, "")
    RECORD(ArgSortPair, " " + node->Name)
    RECORD(IntSortExpr, "")
    RECORD(BVSortExpr, " " + std::to_string(node->Size))
    RECORD(NamedSortExpr, " " + node->Name)
    RECORD(ArraySortExpr, "")
    RECORD(RealSortExpr, "")
    RECORD(FunSortExpr, "")
    RECORD(BoolSortExpr, "")
    RECORD(EnumSortExpr, " " + node->EnumSortName)
    RECORD(StringSortExpr, "")
    RECORD(LetBindingTerm, " " + node->VarName)
    RECORD(FunTerm, " " + node->FunName)
    RECORD(LiteralTerm, "")
    RECORD(SymbolTerm, " " + node->TheSymbol)
    RECORD(LetTerm, "")
    RECORD(LetBindingGTerm, " " + node->VarName)
    RECORD(FunGTerm, " " + node->FunName)
    RECORD(LiteralGTerm, "")
    RECORD(SymbolGTerm, " " + node->TheSymbol)
    RECORD(LetGTerm, "")
    RECORD(ConstantGTerm, "")
    RECORD(VariableGTerm, " " + std::to_string(node->VarKind))
    RECORD(NTDef, " " + node->Symbol)
    RECORD(Literal, " " + node->LiteralString)

#undef RECORD
};

// Uses a new recorder per call, so traces never mix. Nodes is lost on return; to compare
// addresses, keep a RecordingVisitor of your own.
inline std::vector<std::string> TraceOf(const ASTBase& node) {
    RecordingVisitor recorder;
    node.Accept(&recorder);
    return recorder.Trace;
}

} // namespace PelorinTest
