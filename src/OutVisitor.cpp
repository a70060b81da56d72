/*
 * Keeps the visited define-fun nodes as plain pointers, so the tree must outlive their use through
 * FunDefs.
 */
#include "OutVisitor.h"

#include "ASTCmd.h"

namespace PelorinParser {

OutVisitor::OutVisitor(std::ostream& out, SymbolTable* symbolTable)
    : ASTVisitorBase("OutVisitor"), Out(out), TheSymbolTable(symbolTable) {}

OutVisitor::~OutVisitor() {
    Out.flush();
}

void OutVisitor::VisitFunDefCmd(const FunDefCmd* node) {
    FunDefs.push_back(node);
}

} // namespace PelorinParser
