#pragma once

#include "ASTVisitorBase.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace PelorinParser {

class SymbolTable;
class SymbolTableEntry;
class SortExpr;

/// Writes a tree back out as SyGuS text, byte for byte in a fixed layout. With CompileToCore the
/// invariant commands come out as synth-fun, declare-var and constraint instead.
class PrintVisitor : public ASTVisitorBase {
public:
    /// symtab is read only to expand inv-constraint when compiling; it may be null otherwise.
    PrintVisitor(std::ostream& out, const SymbolTable* symtab, bool compileToCore, bool omitLetSorts);
    ~PrintVisitor() override;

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

    int32_t IndentLevel;
    std::ostream& Out;
    const SymbolTable* Symtab;
    const bool CompileToCore;
    const bool OmitLetSorts;

private:
    void Indent();
    /// A line break; readers of the output (a solver behind a pipe) see every finished line at once.
    void NewLine();
    /// A let of terms or of grammar terms; both print alike but for the line break after "(let (".
    template <typename Let>
    void PrintLet(const Let& node, bool lineAfterOpen);
    /// IND "(keyword name+suffix sort)" NL: the one-line declarations.
    void PrintDeclaration(const char* keyword, const std::string& name, const char* suffix, const SortExpr& sort);
    void PrintSynthHeader(const char* keyword, const std::string& funName,
                          const std::vector<std::unique_ptr<ArgSortPair>>& args);
    void PrintGrammar(const std::vector<std::unique_ptr<NTDef>>& rules);
    void PrintCompiledInvConstraint(const InvConstraintCmd* node);
    /// The definition that a condition of an inv-constraint names over the given sorts; throws if
    /// there is none or if it does not take one formal per sort.
    const FunDefCmd* FindCondition(const InvConstraintCmd* node, const char* role, const std::string& name,
                                   const std::vector<const SortExpr*>& sorts) const;
};

} // namespace PelorinParser
