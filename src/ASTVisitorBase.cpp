/*
 * Supplies both halves of the double dispatch that passes run on: Accept, generated for every
 * class in the node list, calls the visitor's operation for that class, and the default operation
 * calls Accept on the children. The result is a depth-first walk, parents before children, that
 * keeps no state of its own. A pass that overrides an operation stops the walk at that node unless
 * it calls the base version or visits the children itself.
 */
#include "ASTVisitorBase.h"

#include "ASTCmd.h"

namespace PelorinParser {

namespace {

// Optional parts are null when they were not written, such as the sort of a let binding. They are
// skipped, so an operation never receives a null node from the default walk.
void VisitChild(ASTVisitorBase* visitor, const ASTBase* child) {
    if (child) {
        child->Accept(visitor);
    }
}

// Any list of owning pointers: vectors of them, an application's TermList.
template <typename List>
void VisitEach(ASTVisitorBase* visitor, const List& children) {
    // Iterates over the live list, so a pass must not add or remove elements of it during the
    // visit.
    for (const auto& child : children) {
        VisitChild(visitor, child.get());
    }
}

} // namespace

// Every node dispatches to the operation of its own class.
#define PELORIN_AST_NODE(Class) \
    void Class::Accept(ASTVisitorBase* visitor) const { visitor->Visit##Class(this); }
#include "ASTNodes.def"

void ASTVisitorBase::VisitProgram(const Program* node) { VisitEach(this, node->Cmds); }

// The body comes last, so a pass has already seen the arguments and the result sort when it
// reaches the definition. The scope is not visited.
void ASTVisitorBase::VisitFunDefCmd(const FunDefCmd* node) {
    VisitEach(this, node->Arguments);
    VisitChild(this, node->RetSort.get());
    VisitChild(this, node->Def.get());
}

void ASTVisitorBase::VisitFunDeclCmd(const FunDeclCmd* node) {
    VisitEach(this, node->ArgSorts);
    VisitChild(this, node->RetSort.get());
}

// Rules follow the signature, in written order; with no grammar the visit ends after the result
// sort.
void ASTVisitorBase::VisitSynthFunCmd(const SynthFunCmd* node) {
    VisitEach(this, node->Arguments);
    VisitChild(this, node->RetSort.get());
    VisitEach(this, node->GrammarRules);
}

// No sort is visited for the result, so a pass that collects sorts does not meet Bool here.
void ASTVisitorBase::VisitSynthInvCmd(const SynthInvCmd* node) {
    VisitEach(this, node->Arguments);
    VisitEach(this, node->GrammarRules);
}

void ASTVisitorBase::VisitSortDefCmd(const SortDefCmd* node) { VisitChild(this, node->Sort.get()); }

void ASTVisitorBase::VisitSetOptsCmd(const SetOptsCmd*) {}

void ASTVisitorBase::VisitVarDeclCmd(const VarDeclCmd* node) { VisitChild(this, node->VarSort.get()); }

void ASTVisitorBase::VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node) { VisitChild(this, node->VarSort.get()); }

void ASTVisitorBase::VisitConstraintCmd(const ConstraintCmd* node) { VisitChild(this, node->TheTerm.get()); }

// The four names are strings, not nodes, so a pass that cares about the functions must override
// this.
void ASTVisitorBase::VisitInvConstraintCmd(const InvConstraintCmd*) {}

void ASTVisitorBase::VisitSetLogicCmd(const SetLogicCmd*) {}

void ASTVisitorBase::VisitCheckSynthCmd(const CheckSynthCmd*) {}

void ASTVisitorBase::VisitArgSortPair(const ArgSortPair* node) { VisitChild(this, node->Sort.get()); }

void ASTVisitorBase::VisitIntSortExpr(const IntSortExpr*) {}

void ASTVisitorBase::VisitBVSortExpr(const BVSortExpr*) {}

void ASTVisitorBase::VisitNamedSortExpr(const NamedSortExpr*) {}

void ASTVisitorBase::VisitArraySortExpr(const ArraySortExpr* node) {
    VisitChild(this, node->DomainSort.get());
    VisitChild(this, node->RangeSort.get());
}

void ASTVisitorBase::VisitRealSortExpr(const RealSortExpr*) {}

// Argument sorts come before the result: for a function from Int and Bool to Real the order is
// Int, Bool, Real.
void ASTVisitorBase::VisitFunSortExpr(const FunSortExpr* node) {
    VisitEach(this, node->ArgSorts);
    VisitChild(this, node->RetSort.get());
}

void ASTVisitorBase::VisitBoolSortExpr(const BoolSortExpr*) {}

void ASTVisitorBase::VisitEnumSortExpr(const EnumSortExpr*) {}

void ASTVisitorBase::VisitStringSortExpr(const StringSortExpr*) {}

// A written sort is visited before the bound term; without one the walk goes straight to the term.
void ASTVisitorBase::VisitLetBindingTerm(const LetBindingTerm* node) {
    VisitChild(this, node->VarSort.get());
    VisitChild(this, node->BoundToTerm.get());
}

// Each argument is finished before the next begins: for (f a (g b)) the visits after f are a, g,
// b.
void ASTVisitorBase::VisitFunTerm(const FunTerm* node) { VisitEach(this, node->Args); }

void ASTVisitorBase::VisitLiteralTerm(const LiteralTerm* node) { VisitChild(this, node->TheLiteral.get()); }

void ASTVisitorBase::VisitSymbolTerm(const SymbolTerm*) {}

// Scopes are not part of the walk: they belong to the checker.
void ASTVisitorBase::VisitLetTerm(const LetTerm* node) {
    // All bindings come before the body, so a pass that records the variables knows them by the
    // time the body uses them.
    VisitEach(this, node->Bindings);
    VisitChild(this, node->BoundInTerm.get());
}

void ASTVisitorBase::VisitLetBindingGTerm(const LetBindingGTerm* node) {
    VisitChild(this, node->VarSort.get());
    VisitChild(this, node->BoundToTerm.get());
}

void ASTVisitorBase::VisitFunGTerm(const FunGTerm* node) { VisitEach(this, node->Args); }

void ASTVisitorBase::VisitLiteralGTerm(const LiteralGTerm* node) { VisitChild(this, node->TheLiteral.get()); }

void ASTVisitorBase::VisitSymbolGTerm(const SymbolGTerm*) {}

void ASTVisitorBase::VisitLetGTerm(const LetGTerm* node) {
    VisitEach(this, node->Bindings);
    VisitChild(this, node->BoundInTerm.get());
}

void ASTVisitorBase::VisitConstantGTerm(const ConstantGTerm* node) { VisitChild(this, node->Sort.get()); }

void ASTVisitorBase::VisitVariableGTerm(const VariableGTerm* node) { VisitChild(this, node->Sort.get()); }

// Alternatives are visited in grammar order. The walk follows owned children only and
// VisitSymbolGTerm does nothing, so a rule that names itself does not loop.
void ASTVisitorBase::VisitNTDef(const NTDef* node) {
    VisitChild(this, node->Sort.get());
    VisitEach(this, node->Expansions);
}

// A literal's sort is the parser's annotation, not a child of the walk.
void ASTVisitorBase::VisitLiteral(const Literal*) {}

} // namespace PelorinParser
