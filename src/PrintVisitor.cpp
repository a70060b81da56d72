#include "PrintVisitor.h"

#include "ASTCmd.h"
#include "PelorinParserException.h"
#include "PrintLayout.h"
#include "SymbolTable.h"

#include <ostream>
#include <string>
#include <vector>

namespace PelorinParser {

namespace {

const char* VariableKindWord(VariableKind kind) {
    switch (kind) {
    case VARKIND_LOCAL:
        return "LocalVariable ";
    case VARKIND_INPUT:
        return "InputVariable ";
    case VARKIND_ANY:
        return "Variable ";
    }
    return "Variable ";
}

/// Writes " name" for the formals first..last-1 of a definition.
void PrintFormalNames(std::ostream& out, const ArgList& formals, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
        out << ' ' << formals[i]->Name;
    }
}

} // namespace

PrintVisitor::PrintVisitor(std::ostream& out, const SymbolTable* symtab, bool compileToCore, bool omitLetSorts,
                           bool smtLibNumerals)
    : ASTVisitorBase("PrintVisitor"), IndentLevel(0), Out(out), Symtab(symtab), CompileToCore(compileToCore),
      OmitLetSorts(omitLetSorts), SmtLibNumerals(smtLibNumerals) {}

PrintVisitor::~PrintVisitor() { Out.flush(); }

void PrintVisitor::Indent() { WriteIndent(Out, IndentLevel); }

void PrintVisitor::NewLine() { WriteNewLine(Out); }

void PrintVisitor::VisitProgram(const Program* node) {
    for (const auto& cmd : node->Cmds) {
        cmd->Accept(this);
    }
    Out.flush();
}

void PrintVisitor::VisitFunDefCmd(const FunDefCmd* node) {
    Indent();
    Out << "(define-fun " << node->FunName << " (";
    for (const auto& arg : node->Arguments) {
        arg->Accept(this);
    }
    Out << ") ";
    node->RetSort->Accept(this);
    NewLine();
    ++IndentLevel;
    Indent();
    node->Def->Accept(this);
    NewLine();
    --IndentLevel;
    Out << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::VisitFunDeclCmd(const FunDeclCmd* node) {
    Indent();
    Out << "(declare-fun " << node->FunName << " (";
    const char* separator = "";
    for (const auto& sort : node->ArgSorts) {
        Out << separator;
        sort->Accept(this);
        separator = " ";
    }
    Out << ") ";
    node->RetSort->Accept(this);
    Out << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::PrintSynthHeader(const char* keyword, const std::string& funName, const ArgList& args) {
    Indent();
    Out << '(' << keyword << ' ' << funName << " (";
    for (const auto& arg : args) {
        arg->Accept(this);
    }
    Out << ')';
}

void PrintVisitor::PrintGrammar(const Grammar& rules) {
    const int32_t start = IndentLevel;
    IndentLevel = start + 1;
    if (rules.empty()) {
        IndentLevel = start;
        return;
    }
    Indent();
    Out << '(';
    IndentLevel = start + 2;
    for (const auto& rule : rules) {
        rule->Accept(this);
        NewLine();
    }
    IndentLevel = start + 1;
    Out << ')';
    NewLine();
    IndentLevel = start;
}

void PrintVisitor::VisitSynthFunCmd(const SynthFunCmd* node) {
    PrintSynthHeader("synth-fun", node->FunName, node->Arguments);
    Out << ' ';
    node->RetSort->Accept(this);
    NewLine();
    PrintGrammar(node->GrammarRules);
    Out << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::VisitSynthInvCmd(const SynthInvCmd* node) {
    // Both header forms end in a bare newline without a flush; the grammar block follows at once.
    if (CompileToCore) {
        PrintSynthHeader("synth-fun", node->FunName, node->Arguments);
        Out << " Bool\n";
    } else {
        PrintSynthHeader("synth-inv", node->FunName, node->Arguments);
        Out << "\n ";
    }
    PrintGrammar(node->GrammarRules);
    Out << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::PrintDeclaration(const char* keyword, const std::string& name, const char* suffix,
                                    const SortExpr& sort) {
    Indent();
    Out << '(' << keyword << ' ' << name << suffix << ' ';
    sort.Accept(this);
    Out << ')';
    NewLine();
}

void PrintVisitor::VisitSortDefCmd(const SortDefCmd* node) {
    PrintDeclaration("define-sort", node->Name, "", *node->Sort);
    NewLine();
}

void PrintVisitor::VisitSetOptsCmd(const SetOptsCmd* node) {
    Indent();
    Out << "(set-options (";
    ++IndentLevel;
    for (const auto& opt : node->Opts) {
        NewLine();
        Indent();
        Out << '(' << opt.first << " \"" << opt.second << "\")";
    }
    NewLine();
    --IndentLevel;
    Indent();
    Out << "))";
    NewLine();
    NewLine();
}

void PrintVisitor::VisitVarDeclCmd(const VarDeclCmd* node) {
    PrintDeclaration("declare-var", node->VarName, "", *node->VarSort);
    NewLine();
}

void PrintVisitor::VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node) {
    if (CompileToCore) {
        PrintDeclaration("declare-var", node->VarName, "", *node->VarSort);
        PrintDeclaration("declare-var", node->VarName, "!", *node->VarSort);
    } else {
        PrintDeclaration("declare-primed-var", node->VarName, "", *node->VarSort);
    }
    NewLine();
}

void PrintVisitor::VisitConstraintCmd(const ConstraintCmd* node) {
    Out << "(constraint ";
    NewLine();
    ++IndentLevel;
    node->TheTerm->Accept(this);
    --IndentLevel;
    NewLine();
    Indent();
    Out << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::VisitInvConstraintCmd(const InvConstraintCmd* node) {
    if (CompileToCore) {
        PrintCompiledInvConstraint(node);
        return;
    }
    Out << "(inv-constraint " << node->InvFunName << ' ' << node->PreFunName << ' ' << node->TransFunName << ' '
        << node->PostFunName << ") ";
    NewLine();
}

const FunDefCmd* PrintVisitor::FindCondition(const InvConstraintCmd* node, const char* role, const std::string& name,
                                             const std::vector<const SortExpr*>& sorts) const {
    const SymbolTableEntry* entry = Symtab->LookupFun(name, sorts);
    // An invariant entry has no definition; theory, synthesised and declared functions make
    // GetFunDef throw its own error.
    const FunDefCmd* def = entry == nullptr ? nullptr : entry->GetFunDef();
    if (def == nullptr) {
        throw PelorinParserException(std::string(role) + name + " for invariant " + node->InvFunName +
                                     " has not been defined over the argument sorts of " + node->InvFunName + ". \n" +
                                     node->Location.ToString());
    }
    // Keys of names such as "or..." keep only two argument sorts, so the lookup can find a
    // definition of another arity; its formals would not fit the applications below.
    if (def->Arguments.size() != sorts.size()) {
        throw PelorinParserException(std::string(role) + name + " for invariant " + node->InvFunName + " takes " +
                                     std::to_string(def->Arguments.size()) + " arguments instead of " +
                                     std::to_string(sorts.size()) + ". \n" + node->Location.ToString());
    }
    return def;
}

void PrintVisitor::PrintCompiledInvConstraint(const InvConstraintCmd* node) {
    const std::string& inv = node->InvFunName;
    if (Symtab == nullptr) {
        throw PelorinParserException("Invariant " + inv + " has not been defined. \n" + node->Location.ToString());
    }
    const InvConditionSorts sorts = Symtab->ConditionSorts(*node);
    const size_t n = sorts.State.size();

    const FunDefCmd* pre = FindCondition(node, "Pre-condition ", node->PreFunName, sorts.State);
    Out << "(constraint (=>\n            (" << pre->FunName;
    PrintFormalNames(Out, pre->Arguments, 0, n);
    Out << ")\n            (" << inv;
    PrintFormalNames(Out, pre->Arguments, 0, n);
    Out << ")\n)) ";
    NewLine();
    NewLine();

    const FunDefCmd* trans = FindCondition(node, "Transition-condition ", node->TransFunName, sorts.Transition);
    Out << "(constraint (=> \n            (and (" << inv;
    PrintFormalNames(Out, trans->Arguments, 0, n);
    Out << ")\n                 (" << trans->FunName;
    PrintFormalNames(Out, trans->Arguments, 0, 2 * n);
    Out << "))\n            (" << inv;
    PrintFormalNames(Out, trans->Arguments, n, 2 * n);
    Out << "))) ";
    NewLine();
    NewLine();

    const FunDefCmd* post = FindCondition(node, "Post-condition ", node->PostFunName, sorts.State);
    Out << "(constraint (=>\n            (" << inv;
    PrintFormalNames(Out, post->Arguments, 0, n);
    Out << ")\n            (" << post->FunName;
    PrintFormalNames(Out, post->Arguments, 0, n);
    Out << ")\n)) ";
    NewLine();
    NewLine();
}

void PrintVisitor::VisitSetLogicCmd(const SetLogicCmd* node) {
    Indent();
    Out << "(set-logic " << node->LogicName << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::VisitCheckSynthCmd(const CheckSynthCmd*) {
    Indent();
    Out << "(check-synth)";
    NewLine();
    NewLine();
}

void PrintVisitor::VisitArgSortPair(const ArgSortPair* node) {
    Out << '(' << node->Name << ' ';
    node->Sort->Accept(this);
    Out << ')';
}

void PrintVisitor::VisitIntSortExpr(const IntSortExpr*) { Out << "Int"; }

void PrintVisitor::VisitBVSortExpr(const BVSortExpr* node) { Out << "(_ BitVec " << node->Size << ')'; }

void PrintVisitor::VisitNamedSortExpr(const NamedSortExpr* node) { Out << node->Name; }

void PrintVisitor::VisitArraySortExpr(const ArraySortExpr* node) {
    Out << "(Array ";
    node->DomainSort->Accept(this);
    Out << ' ';
    node->RangeSort->Accept(this);
    Out << ')';
}

void PrintVisitor::VisitRealSortExpr(const RealSortExpr*) { Out << "Real"; }

void PrintVisitor::VisitFunSortExpr(const FunSortExpr*) {}

void PrintVisitor::VisitBoolSortExpr(const BoolSortExpr*) { Out << "Bool"; }

void PrintVisitor::VisitEnumSortExpr(const EnumSortExpr* node) {
    Out << "(Enum (";
    for (const auto& constructor : node->EnumConstructors) {
        Out << constructor << ' ';
    }
    Out << "))";
}

void PrintVisitor::VisitStringSortExpr(const StringSortExpr*) { Out << "String"; }

void PrintVisitor::VisitLetBindingTerm(const LetBindingTerm* node) {
    Out << '(' << node->VarName << ' ';
    // A binding that was never typed has no sort to show.
    if (!OmitLetSorts && node->VarSort != nullptr) {
        node->VarSort->Accept(this);
        Out << ' ';
    }
    node->BoundToTerm->Accept(this);
    Out << ')';
}

void PrintVisitor::VisitFunTerm(const FunTerm* node) {
    Out << '(' << node->FunName;
    for (const auto& arg : node->Args) {
        Out << ' ';
        arg->Accept(this);
    }
    Out << ')';
}

void PrintVisitor::VisitLiteralTerm(const LiteralTerm* node) { node->TheLiteral->Accept(this); }

void PrintVisitor::VisitSymbolTerm(const SymbolTerm* node) { Out << node->TheSymbol; }

template <typename Let>
void PrintVisitor::PrintLet(const Let& node, bool lineAfterOpen) {
    Out << "(let (";
    if (lineAfterOpen) {
        NewLine();
    }
    ++IndentLevel;
    for (const auto& binding : node.Bindings) {
        binding->Accept(this);
    }
    Out << ')';
    NewLine();
    Indent();
    node.BoundInTerm->Accept(this);
    --IndentLevel;
    NewLine();
    Indent();
    Out << ')';
}

void PrintVisitor::VisitLetTerm(const LetTerm* node) { PrintLet(*node, false); }

void PrintVisitor::VisitLetBindingGTerm(const LetBindingGTerm* node) {
    Out << '(' << node->VarName << ' ';
    node->VarSort->Accept(this);
    Out << ' ';
    node->BoundToTerm->Accept(this);
    Out << ')';
}

void PrintVisitor::VisitFunGTerm(const FunGTerm* node) {
    Out << '(' << node->FunName;
    for (const auto& arg : node->Args) {
        Out << ' ';
        arg->Accept(this);
    }
    Out << ')';
    NewLine();
}

void PrintVisitor::VisitLiteralGTerm(const LiteralGTerm* node) { node->TheLiteral->Accept(this); }

void PrintVisitor::VisitSymbolGTerm(const SymbolGTerm* node) { Out << node->TheSymbol; }

// Grammar lets open their bindings on a line of their own.
void PrintVisitor::VisitLetGTerm(const LetGTerm* node) { PrintLet(*node, true); }

void PrintVisitor::VisitConstantGTerm(const ConstantGTerm* node) {
    Out << "(Constant ";
    node->Sort->Accept(this);
    Out << ')';
}

void PrintVisitor::VisitVariableGTerm(const VariableGTerm* node) {
    Out << '(' << VariableKindWord(node->VarKind);
    node->Sort->Accept(this);
    Out << ')';
}

void PrintVisitor::VisitNTDef(const NTDef* node) {
    Out << '(' << node->Symbol << ' ';
    node->Sort->Accept(this);
    Out << " (";
    NewLine();
    ++IndentLevel;
    for (const auto& expansion : node->Expansions) {
        Indent();
        expansion->Accept(this);
    }
    --IndentLevel;
    Out << "))";
    NewLine();
    Indent();
}

// Only numerals and decimals begin with '-'; in SMT-LIB "-1" is a symbol, not a number.
void PrintVisitor::VisitLiteral(const Literal* node) {
    const std::string& text = node->LiteralString;
    if (SmtLibNumerals && !text.empty() && text[0] == '-') {
        Out << "(- ";
        Out.write(text.data() + 1, static_cast<std::streamsize>(text.size() - 1));
        Out << ')';
        return;
    }
    Out << text;
}

} // namespace PelorinParser
