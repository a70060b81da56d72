#pragma once

#include <string>

namespace PelorinParser {

class Program;
class FunDefCmd;
class FunDeclCmd;
class SynthFunCmd;
class SynthInvCmd;
class SortDefCmd;
class SetOptsCmd;
class VarDeclCmd;
class PrimedVarDeclCmd;
class ConstraintCmd;
class InvConstraintCmd;
class SetLogicCmd;
class CheckSynthCmd;
class ArgSortPair;
class IntSortExpr;
class BVSortExpr;
class NamedSortExpr;
class ArraySortExpr;
class RealSortExpr;
class FunSortExpr;
class BoolSortExpr;
class EnumSortExpr;
class StringSortExpr;
class LetBindingTerm;
class FunTerm;
class LiteralTerm;
class SymbolTerm;
class LetTerm;
class LetBindingGTerm;
class FunGTerm;
class LiteralGTerm;
class SymbolGTerm;
class LetGTerm;
class ConstantGTerm;
class VariableGTerm;
class NTDef;
class Literal;

/// Base of every pass over the tree. The default bodies visit the node's children in a fixed
/// order and do nothing else; a pass overrides what it cares about.
class ASTVisitorBase {
public:
    explicit ASTVisitorBase(const std::string& name) : Name(name) {}
    virtual ~ASTVisitorBase() = default;

    virtual void VisitProgram(const Program* node);
    virtual void VisitFunDefCmd(const FunDefCmd* node);
    virtual void VisitFunDeclCmd(const FunDeclCmd* node);
    virtual void VisitSynthFunCmd(const SynthFunCmd* node);
    virtual void VisitSynthInvCmd(const SynthInvCmd* node);
    virtual void VisitSortDefCmd(const SortDefCmd* node);
    virtual void VisitSetOptsCmd(const SetOptsCmd* node);
    virtual void VisitVarDeclCmd(const VarDeclCmd* node);
    virtual void VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node);
    virtual void VisitConstraintCmd(const ConstraintCmd* node);
    virtual void VisitInvConstraintCmd(const InvConstraintCmd* node);
    virtual void VisitSetLogicCmd(const SetLogicCmd* node);
    virtual void VisitCheckSynthCmd(const CheckSynthCmd* node);
    virtual void VisitArgSortPair(const ArgSortPair* node);
    virtual void VisitIntSortExpr(const IntSortExpr* node);
    virtual void VisitBVSortExpr(const BVSortExpr* node);
    virtual void VisitNamedSortExpr(const NamedSortExpr* node);
    virtual void VisitArraySortExpr(const ArraySortExpr* node);
    virtual void VisitRealSortExpr(const RealSortExpr* node);
    virtual void VisitFunSortExpr(const FunSortExpr* node);
    virtual void VisitBoolSortExpr(const BoolSortExpr* node);
    virtual void VisitEnumSortExpr(const EnumSortExpr* node);
    virtual void VisitStringSortExpr(const StringSortExpr* node);
    virtual void VisitLetBindingTerm(const LetBindingTerm* node);
    virtual void VisitFunTerm(const FunTerm* node);
    virtual void VisitLiteralTerm(const LiteralTerm* node);
    virtual void VisitSymbolTerm(const SymbolTerm* node);
    virtual void VisitLetTerm(const LetTerm* node);
    virtual void VisitLetBindingGTerm(const LetBindingGTerm* node);
    virtual void VisitFunGTerm(const FunGTerm* node);
    virtual void VisitLiteralGTerm(const LiteralGTerm* node);
    virtual void VisitSymbolGTerm(const SymbolGTerm* node);
    virtual void VisitLetGTerm(const LetGTerm* node);
    virtual void VisitConstantGTerm(const ConstantGTerm* node);
    virtual void VisitVariableGTerm(const VariableGTerm* node);
    virtual void VisitNTDef(const NTDef* node);
    virtual void VisitLiteral(const Literal* node);

    const std::string Name;
};

} // namespace PelorinParser
