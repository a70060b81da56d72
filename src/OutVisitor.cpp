#include "OutVisitor.h"

#include "ASTCmd.h"

namespace PelorinParser {

OutVisitor::OutVisitor(std::ostream& out, SymbolTable* symbolTable)
    : ASTVisitorBase("OutVisitor"), Out(out), TheSymbolTable(symbolTable) {}

OutVisitor::~OutVisitor() {
    Out.flush();
}

void OutVisitor::VisitProgram(const Program* node) {
    for (const auto& cmd : node->Cmds) {
        cmd->Accept(this);
    }
}

void OutVisitor::VisitFunDefCmd(const FunDefCmd* node) {
    FunDefs.push_back(node);
}

// Nothing but the definitions matters, and nothing below them.
void OutVisitor::VisitFunDeclCmd(const FunDeclCmd*) {}
void OutVisitor::VisitSynthFunCmd(const SynthFunCmd*) {}
void OutVisitor::VisitSynthInvCmd(const SynthInvCmd*) {}
void OutVisitor::VisitSortDefCmd(const SortDefCmd*) {}
void OutVisitor::VisitSetOptsCmd(const SetOptsCmd*) {}
void OutVisitor::VisitVarDeclCmd(const VarDeclCmd*) {}
void OutVisitor::VisitPrimedVarDeclCmd(const PrimedVarDeclCmd*) {}
void OutVisitor::VisitConstraintCmd(const ConstraintCmd*) {}
void OutVisitor::VisitInvConstraintCmd(const InvConstraintCmd*) {}
void OutVisitor::VisitSetLogicCmd(const SetLogicCmd*) {}
void OutVisitor::VisitCheckSynthCmd(const CheckSynthCmd*) {}
void OutVisitor::VisitArgSortPair(const ArgSortPair*) {}
void OutVisitor::VisitIntSortExpr(const IntSortExpr*) {}
void OutVisitor::VisitBVSortExpr(const BVSortExpr*) {}
void OutVisitor::VisitNamedSortExpr(const NamedSortExpr*) {}
void OutVisitor::VisitArraySortExpr(const ArraySortExpr*) {}
void OutVisitor::VisitRealSortExpr(const RealSortExpr*) {}
void OutVisitor::VisitFunSortExpr(const FunSortExpr*) {}
void OutVisitor::VisitBoolSortExpr(const BoolSortExpr*) {}
void OutVisitor::VisitEnumSortExpr(const EnumSortExpr*) {}
void OutVisitor::VisitStringSortExpr(const StringSortExpr*) {}
void OutVisitor::VisitLetBindingTerm(const LetBindingTerm*) {}
void OutVisitor::VisitFunTerm(const FunTerm*) {}
void OutVisitor::VisitLiteralTerm(const LiteralTerm*) {}
void OutVisitor::VisitSymbolTerm(const SymbolTerm*) {}
void OutVisitor::VisitLetTerm(const LetTerm*) {}
void OutVisitor::VisitLetBindingGTerm(const LetBindingGTerm*) {}
void OutVisitor::VisitFunGTerm(const FunGTerm*) {}
void OutVisitor::VisitLiteralGTerm(const LiteralGTerm*) {}
void OutVisitor::VisitSymbolGTerm(const SymbolGTerm*) {}
void OutVisitor::VisitLetGTerm(const LetGTerm*) {}
void OutVisitor::VisitConstantGTerm(const ConstantGTerm*) {}
void OutVisitor::VisitVariableGTerm(const VariableGTerm*) {}
void OutVisitor::VisitNTDef(const NTDef*) {}
void OutVisitor::VisitLiteral(const Literal*) {}

} // namespace PelorinParser
