#pragma once

#include "ASTVisitorBase.h"

#include <ostream>
#include <vector>

namespace PelorinParser {

class SymbolTable;

/// Collects the define-fun commands of a solver's answer, in the order of the file; nothing
/// else of the program is looked at.
class OutVisitor : public ASTVisitorBase {
public:
    OutVisitor(std::ostream& out, SymbolTable* symbolTable);
    /// Flushes Out.
    ~OutVisitor() override;
    OutVisitor(const OutVisitor&) = delete;
    OutVisitor& operator=(const OutVisitor&) = delete;

    void VisitProgram(const Program* node) override;
    void VisitFunDefCmd(const FunDefCmd* node) override;
    void VisitFunDeclCmd(const FunDeclCmd* node) override;
    void VisitSynthFunCmd(const SynthFunCmd* node) override;
    void VisitSynthInvCmd(const SynthInvCmd* node) override;
    void VisitSortDefCmd(const SortDefCmd* node) override;
    void VisitSetOptsCmd(const SetOptsCmd* node) override;
    void VisitVarDeclCmd(const VarDeclCmd* node) override;
    void VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node) override;
    void VisitConstraintCmd(const ConstraintCmd* node) override;
    void VisitInvConstraintCmd(const InvConstraintCmd* node) override;
    void VisitSetLogicCmd(const SetLogicCmd* node) override;
    void VisitCheckSynthCmd(const CheckSynthCmd* node) override;
    void VisitArgSortPair(const ArgSortPair* node) override;
    void VisitIntSortExpr(const IntSortExpr* node) override;
    void VisitBVSortExpr(const BVSortExpr* node) override;
    void VisitNamedSortExpr(const NamedSortExpr* node) override;
    void VisitArraySortExpr(const ArraySortExpr* node) override;
    void VisitRealSortExpr(const RealSortExpr* node) override;
    void VisitFunSortExpr(const FunSortExpr* node) override;
    void VisitBoolSortExpr(const BoolSortExpr* node) override;
    void VisitEnumSortExpr(const EnumSortExpr* node) override;
    void VisitStringSortExpr(const StringSortExpr* node) override;
    void VisitLetBindingTerm(const LetBindingTerm* node) override;
    void VisitFunTerm(const FunTerm* node) override;
    void VisitLiteralTerm(const LiteralTerm* node) override;
    void VisitSymbolTerm(const SymbolTerm* node) override;
    void VisitLetTerm(const LetTerm* node) override;
    void VisitLetBindingGTerm(const LetBindingGTerm* node) override;
    void VisitFunGTerm(const FunGTerm* node) override;
    void VisitLiteralGTerm(const LiteralGTerm* node) override;
    void VisitSymbolGTerm(const SymbolGTerm* node) override;
    void VisitLetGTerm(const LetGTerm* node) override;
    void VisitConstantGTerm(const ConstantGTerm* node) override;
    void VisitVariableGTerm(const VariableGTerm* node) override;
    void VisitNTDef(const NTDef* node) override;
    void VisitLiteral(const Literal* node) override;

    std::ostream& Out;
    SymbolTable* TheSymbolTable; ///< the answer's table; the walk does not use it
    std::vector<const FunDefCmd*> FunDefs;
};

} // namespace PelorinParser
