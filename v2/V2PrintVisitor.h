#pragma once

#include "ASTVisitorBase.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace PelorinParser {

class ASTBase;
class GTerm;
class SortExpr;
class SymbolTable;

/// Writes a checked version-1 tree as SyGuS version 2 text. Constructs that version 2 cannot
/// express (local grammar variables, grammar lets, enumerations, declare-fun) throw a PelorinParserException
/// naming the construct; the caller discards what was written by then.
class V2PrintVisitor : public ASTVisitorBase {
public:
    /// symtab is the checked benchmark's table; logic is the name a set-logic command prints.
    V2PrintVisitor(std::ostream& out, const SymbolTable* symtab, const std::string& logic);
    ~V2PrintVisitor() override;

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

private:
    void Indent();
    void NewLine();
    /// "(keyword name sort)" and a line break.
    void PrintDeclaration(const char* keyword, const std::string& name, const SortExpr& sort);
    void PrintArguments(const std::vector<std::unique_ptr<ArgSortPair>>& args);
    /// The predeclaration list and the grouped rules; the start symbol comes first.
    void PrintGrammar(const std::string& funName, const std::vector<std::unique_ptr<ArgSortPair>>& args,
                      const std::vector<std::unique_ptr<NTDef>>& rules);
    void PrintRule(const NTDef& rule);
    /// Whether an alternative names a symbol that is no non-terminal, argument or known name;
    /// such an alternative derives no term, and version-2 readers refuse it.
    bool DerivesNothing(const GTerm& term) const;
    template <typename Application>
    void PrintApplication(const Application& node);
    /// Throws the error for a construct without a version-2 form.
    [[noreturn]] void NoV2Form(const std::string& construct, const ASTBase& node) const;

    std::ostream& Out;
    const SymbolTable* Symtab;
    const std::string Logic;
    int32_t IndentLevel = 0;
    /// The synthesis function whose grammar is printed, for the messages.
    std::string GrammarOwner;
    /// The non-terminals and arguments of that grammar's function.
    std::vector<std::string> GrammarNames;
};

} // namespace PelorinParser
