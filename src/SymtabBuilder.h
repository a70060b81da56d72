#pragma once

#include "ASTVisitorBase.h"

#include <string>
#include <vector>

namespace PelorinParser {

class SortExpr;
class SourceLocation;
class SymbolTable;
class SymbolTableEntry;

/// Checks a program command by command and binds its names into the table; the scopes it builds
/// are stored in the nodes that own them. The first violation leaves as an exception.
class SymtabBuilder : public ASTVisitorBase {
public:
    explicit SymtabBuilder(SymbolTable* table);

    void VisitFunDefCmd(const FunDefCmd* node) override;
    void VisitFunDeclCmd(const FunDeclCmd* node) override;
    void VisitSynthFunCmd(const SynthFunCmd* node) override;
    void VisitSynthInvCmd(const SynthInvCmd* node) override;
    void VisitSortDefCmd(const SortDefCmd* node) override;
    void VisitVarDeclCmd(const VarDeclCmd* node) override;
    void VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node) override;
    void VisitConstraintCmd(const ConstraintCmd* node) override;
    void VisitInvConstraintCmd(const InvConstraintCmd* node) override;
    void VisitBVSortExpr(const BVSortExpr* node) override;
    void VisitNamedSortExpr(const NamedSortExpr* node) override;
    void VisitArraySortExpr(const ArraySortExpr* node) override;
    void VisitEnumSortExpr(const EnumSortExpr* node) override;
    void VisitStringSortExpr(const StringSortExpr* node) override;
    void VisitLetTerm(const LetTerm* node) override;
    void VisitLetBindingTerm(const LetBindingTerm* node) override;

private:
    /// The name must not be a sort, a variable or a nullary function yet.
    void CheckNameIsFree(const std::string& name, const SourceLocation& location) const;
    void CheckFunctionIsNew(const std::string& name, const std::vector<const SortExpr*>& argSorts,
                            const SourceLocation& location) const;
    /// The definition behind one condition of an inv-constraint; it must be Bool-valued.
    void CheckInvCondition(const char* role, const std::string& condition, const std::string& invariant,
                           const std::vector<const SortExpr*>& argSorts, const char* missingTail,
                           const SourceLocation& location) const;

    SymbolTable* Symtab;
};

} // namespace PelorinParser
