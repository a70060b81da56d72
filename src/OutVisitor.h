#pragma once

#include "ASTVisitorBase.h"

#include <ostream>
#include <vector>

namespace PelorinParser {

class SymbolTable;

/// Collects the define-fun commands of a solver's answer, in the order of the file; the rest of
/// the program takes the default walk, which looks at nothing.
class OutVisitor : public ASTVisitorBase {
public:
    OutVisitor(std::ostream& out, SymbolTable* symbolTable);
    /// Flushes Out.
    ~OutVisitor() override;
    OutVisitor(const OutVisitor&) = delete;
    OutVisitor& operator=(const OutVisitor&) = delete;

    void VisitFunDefCmd(const FunDefCmd* node) override;

    std::ostream& Out;
    SymbolTable* TheSymbolTable; ///< the answer's table; the walk does not use it
    std::vector<const FunDefCmd*> FunDefs;
};

} // namespace PelorinParser
