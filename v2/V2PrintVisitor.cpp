/*
 * Streams version-2 text while walking the tree, one visit method per node, so a refusal can come
 * after part of the output is written. Commands print their sorts and terms by sending the visitor
 * into the child nodes. PrintGrammar sets the state that rule printing depends on: GrammarNames
 * decides which alternatives DerivesNothing drops, and GrammarOwner names the function in
 * NoV2Form's messages. Every method that raises IndentLevel lowers it again by the same amount
 * before it returns.
 */
#include "V2PrintVisitor.h"

#include "ASTCmd.h"
#include "PelorinParserException.h"
#include "PrintLayout.h"
#include "SymbolTable.h"
#include "V2Names.h"

#include <algorithm>
#include <ostream>

namespace PelorinParser {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A numeral or decimal without the leading zeros that version 1 allowed and SMT-LIB does not.
std::string WithoutLeadingZeros(const std::string& number) {
    // A zero is dropped only while another digit follows it, so one digit is always left before
    // the end or the point: 007 becomes 7, 000 becomes 0 and 00.5 becomes 0.5.
    size_t first = 0;
    while (first + 1 < number.size() && number[first] == '0' && IsDigit(number[first + 1])) {
        ++first;
    }
    return number.substr(first);
}

/// Version 2 has no negative numerals: -5 is the application (- 5).
void PrintLiteralText(std::ostream& out, const std::string& text) {
    // A lone minus sign has no magnitude and is printed as it stands.
    const bool negative = text.size() > 1 && text[0] == '-';
    const std::string magnitude = negative ? text.substr(1) : text;
    // Only text that starts with a digit loses zeros. -007 comes out as (- 7), while #b001 starts
    // with another character and keeps its zeros, which count towards its width.
    const std::string number = !magnitude.empty() && IsDigit(magnitude[0]) ? WithoutLeadingZeros(magnitude) : magnitude;
    if (negative) {
        out << "(- " << number << ')';
    } else {
        out << number;
    }
}

/// The rules with the start symbol first: version 2 starts from the first non-terminal,
/// version 1 from the one named Start wherever it stands.
std::vector<const NTDef*> StartFirst(const Grammar& rules) {
    // These pointers borrow from the grammar, which must outlive the list.
    std::vector<const NTDef*> ordered;
    for (const auto& rule : rules) {
        ordered.push_back(rule.get());
    }
    auto start = std::find_if(ordered.begin(), ordered.end(), [](const NTDef* rule) { return rule->Symbol == "Start"; });
    // Rotating just the range up to Start moves it to the front and keeps the others in order: A,
    // Start, B becomes Start, A, B. Without a rule named Start the written order stands.
    if (start != ordered.end()) {
        std::rotate(ordered.begin(), start, start + 1);
    }
    return ordered;
}

} // namespace

V2PrintVisitor::V2PrintVisitor(std::ostream& out, const SymbolTable* symtab, const std::string& logic)
    : ASTVisitorBase("V2PrintVisitor"), Out(out), Symtab(symtab), Logic(logic) {}

// The destructor still uses the stream, so the stream must outlive the visitor.
V2PrintVisitor::~V2PrintVisitor() { Out.flush(); }

void V2PrintVisitor::Indent() { WriteIndent(Out, IndentLevel); }

void V2PrintVisitor::NewLine() { WriteNewLine(Out); }

void V2PrintVisitor::NoV2Form(const std::string& construct, const ASTBase& node) const {
    // GrammarOwner is set only while a grammar is being printed. A let in the grammar of f is thus
    // reported as "A let in the grammar of f has no SyGuS v2 form.", with the location on the next
    // line.
    std::string where = GrammarOwner.empty() ? "" : " in the grammar of " + GrammarOwner;
    throw PelorinParserException(construct + where + " has no SyGuS v2 form. \n" + node.Location.ToString());
}

void V2PrintVisitor::VisitProgram(const Program* node) {
    for (const auto& cmd : node->Cmds) {
        cmd->Accept(this);
    }
    Out.flush();
}

void V2PrintVisitor::PrintArguments(const ArgList& args) {
    Out << '(';
    // The separator is empty until the first argument is out, so no arguments give () and two give
    // ((x Int) (y Int)).
    const char* separator = "";
    for (const auto& arg : args) {
        Out << separator;
        arg->Accept(this);
        separator = " ";
    }
    Out << ')';
}

void V2PrintVisitor::VisitFunDefCmd(const FunDefCmd* node) {
    Out << "(define-fun " << node->FunName << ' ';
    PrintArguments(node->Arguments);
    Out << ' ';
    node->RetSort->Accept(this);
    NewLine();
    ++IndentLevel;
    Indent();
    node->Def->Accept(this);
    // The level is lowered before the closing parenthesis, which stays on the body's last line.
    // The two line breaks after it leave a blank line between commands.
    --IndentLevel;
    Out << ')';
    NewLine();
    NewLine();
}

// Version 2 has no uninterpreted functions to synthesise against.
void V2PrintVisitor::VisitFunDeclCmd(const FunDeclCmd* node) { NoV2Form("declare-fun", *node); }

void V2PrintVisitor::PrintRule(const NTDef& rule) {
    Indent();
    Out << '(' << rule.Symbol << ' ';
    rule.Sort->Accept(this);
    Out << " (";
    NewLine();
    ++IndentLevel;
    for (const auto& expansion : rule.Expansions) {
        // The test comes before Indent, so a dropped alternative leaves no empty line behind.
        if (DerivesNothing(*expansion)) {
            continue;
        }
        Indent();
        expansion->Accept(this);
        NewLine();
    }
    --IndentLevel;
    Indent();
    Out << "))";
    NewLine();
}

// A symbol is dropped only when a symbol table is present and has it neither as a plain symbol nor
// as a function without arguments; with a null table nothing is dropped. An application falls with
// any of its arguments, at any depth: if Foo is unknown, (+ x Foo) goes as a whole. Other kinds
// are kept, so a grammar let still reaches its refusal.
bool V2PrintVisitor::DerivesNothing(const GTerm& term) const {
    switch (term.Kind) {
    case GTERMKIND_SYMBOL: {
        const std::string& name = static_cast<const SymbolGTerm&>(term).TheSymbol;
        if (std::find(GrammarNames.begin(), GrammarNames.end(), name) != GrammarNames.end()) {
            return false;
        }
        return Symtab != nullptr && Symtab->Lookup(name) == nullptr && Symtab->LookupFun(name, {}) == nullptr;
    }
    case GTERMKIND_FUN: {
        const auto& args = static_cast<const FunGTerm&>(term).Args;
        return std::any_of(args.begin(), args.end(), [this](const GTermUPtr& arg) { return DerivesNothing(*arg); });
    }
    default:
        return false;
    }
}

// Expects the cursor at the start of a line and leaves the last line open, since the caller writes
// the parenthesis that closes the command.
void V2PrintVisitor::PrintGrammar(const std::string& funName, const ArgList& args, const Grammar& rules) {
    if (rules.empty()) {
        return;
    }
    GrammarOwner = funName;
    // Names left from an earlier function's grammar would make an unknown symbol in this one look
    // known.
    GrammarNames.clear();
    // All names are gathered before any rule is printed, because an alternative may refer to a
    // non-terminal defined further down.
    for (const auto& rule : rules) {
        GrammarNames.push_back(rule->Symbol);
    }
    for (const auto& arg : args) {
        GrammarNames.push_back(arg->Name);
    }
    // Both the predeclarations and the grouped rules below run over this one list, since version 2
    // wants them in the same order.
    const std::vector<const NTDef*> ordered = StartFirst(rules);
    ++IndentLevel;
    Indent();
    Out << '(';
    const char* separator = "";
    for (const NTDef* rule : ordered) {
        Out << separator << '(' << rule->Symbol << ' ';
        rule->Sort->Accept(this);
        Out << ')';
        separator = " ";
    }
    Out << ')';
    NewLine();
    Indent();
    Out << '(';
    NewLine();
    ++IndentLevel;
    for (const NTDef* rule : ordered) {
        // Comes back through VisitNTDef to PrintRule.
        rule->Accept(this);
    }
    --IndentLevel;
    Indent();
    Out << ')';
    --IndentLevel;
    // Errors in later commands must not name this function.
    GrammarOwner.clear();
}

void V2PrintVisitor::VisitSynthFunCmd(const SynthFunCmd* node) {
    Out << "(synth-fun " << node->FunName << ' ';
    PrintArguments(node->Arguments);
    Out << ' ';
    node->RetSort->Accept(this);
    // Without a grammar the command closes on the same line, as in (synth-fun f ((x Int)) Int),
    // which leaves the choice of terms to the logic.
    if (!node->GrammarRules.empty()) {
        NewLine();
        PrintGrammar(node->FunName, node->Arguments, node->GrammarRules);
    }
    Out << ')';
    NewLine();
    NewLine();
}

// Unlike synth-fun it prints no return sort, because an invariant is a predicate and its Bool is
// implied.
void V2PrintVisitor::VisitSynthInvCmd(const SynthInvCmd* node) {
    Out << "(synth-inv " << node->FunName << ' ';
    PrintArguments(node->Arguments);
    if (!node->GrammarRules.empty()) {
        NewLine();
        PrintGrammar(node->FunName, node->Arguments, node->GrammarRules);
    }
    Out << ')';
    NewLine();
    NewLine();
}

void V2PrintVisitor::PrintDeclaration(const char* keyword, const std::string& name, const SortExpr& sort) {
    Out << '(' << keyword << ' ' << name << ' ';
    sort.Accept(this);
    Out << ')';
    NewLine();
}

void V2PrintVisitor::VisitSortDefCmd(const SortDefCmd* node) {
    // The empty parameter list travels with the name, giving for example (define-sort Word () (_
    // BitVec 32)).
    PrintDeclaration("define-sort", node->Name + " ()", *node->Sort);
    NewLine();
}

// Solvers of version 2 read no options command; the organisers' translations drop it too.
void V2PrintVisitor::VisitSetOptsCmd(const SetOptsCmd*) {}

void V2PrintVisitor::VisitVarDeclCmd(const VarDeclCmd* node) {
    PrintDeclaration("declare-var", node->VarName, *node->VarSort);
    NewLine();
}

// One version-1 command becomes two declarations of the same sort, the plain name first, with a
// single blank line after the pair.
void V2PrintVisitor::VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node) {
    PrintDeclaration("declare-var", node->VarName, *node->VarSort);
    PrintDeclaration("declare-var", node->PrimedName, *node->VarSort);
    NewLine();
}

void V2PrintVisitor::VisitConstraintCmd(const ConstraintCmd* node) {
    Out << "(constraint ";
    node->TheTerm->Accept(this);
    Out << ')';
    NewLine();
    NewLine();
}

void V2PrintVisitor::VisitInvConstraintCmd(const InvConstraintCmd* node) {
    // The arguments are told apart by position alone: invariant, precondition, transition,
    // postcondition.
    Out << "(inv-constraint " << node->InvFunName << ' ' << node->PreFunName << ' ' << node->TransFunName << ' '
        << node->PostFunName << ')';
    NewLine();
    NewLine();
}

void V2PrintVisitor::VisitSetLogicCmd(const SetLogicCmd* node) {
    // An empty Logic keeps the benchmark's own name. The logic is printed only here, so a program
    // without this command gets no set-logic line.
    Out << "(set-logic " << (Logic.empty() ? node->LogicName : Logic) << ')';
    NewLine();
    NewLine();
}

void V2PrintVisitor::VisitCheckSynthCmd(const CheckSynthCmd*) {
    Out << "(check-synth)";
    NewLine();
}

void V2PrintVisitor::VisitArgSortPair(const ArgSortPair* node) {
    Out << '(' << node->Name << ' ';
    node->Sort->Accept(this);
    Out << ')';
}

void V2PrintVisitor::VisitIntSortExpr(const IntSortExpr*) { Out << "Int"; }

void V2PrintVisitor::VisitBVSortExpr(const BVSortExpr* node) { Out << "(_ BitVec " << node->Size << ')'; }

// The name is printed rather than the sort behind it, which works because VisitSortDefCmd carries
// the definition over.
void V2PrintVisitor::VisitNamedSortExpr(const NamedSortExpr* node) { Out << node->Name; }

void V2PrintVisitor::VisitArraySortExpr(const ArraySortExpr* node) {
    Out << "(Array ";
    node->DomainSort->Accept(this);
    Out << ' ';
    node->RangeSort->Accept(this);
    Out << ')';
}

void V2PrintVisitor::VisitRealSortExpr(const RealSortExpr*) { Out << "Real"; }

void V2PrintVisitor::VisitFunSortExpr(const FunSortExpr*) {}

void V2PrintVisitor::VisitBoolSortExpr(const BoolSortExpr*) { Out << "Bool"; }

// Version 2 declares such sorts as datatypes, whose constructors share one namespace; no
// public benchmark uses an enumeration, so they are refused rather than renamed.
void V2PrintVisitor::VisitEnumSortExpr(const EnumSortExpr* node) { NoV2Form("An enumeration sort", *node); }

void V2PrintVisitor::VisitStringSortExpr(const StringSortExpr*) { Out << "String"; }

// Only the name and the term are written, as version-2 bindings carry no sort.
void V2PrintVisitor::VisitLetBindingTerm(const LetBindingTerm* node) {
    Out << '(' << node->VarName << ' ';
    node->BoundToTerm->Accept(this);
    Out << ')';
}

// A function without arguments is applied by its bare name in version 2: "(f)" is refused.
template <typename Application>
void V2PrintVisitor::PrintApplication(const Application& node) {
    if (node.Args.empty()) {
        Out << V2Name(node.FunName);
        return;
    }
    // The new name is applied at the point of use: (str.to.int s) is written as (str.to_int s).
    Out << '(' << V2Name(node.FunName);
    for (const auto& arg : node.Args) {
        Out << ' ';
        arg->Accept(this);
    }
    Out << ')';
}

void V2PrintVisitor::VisitFunTerm(const FunTerm* node) { PrintApplication(*node); }

void V2PrintVisitor::VisitLiteralTerm(const LiteralTerm* node) { node->TheLiteral->Accept(this); }

// Renaming applies to bare symbols too, since re.nostr takes no arguments and must become re.none.
void V2PrintVisitor::VisitSymbolTerm(const SymbolTerm* node) { Out << V2Name(node->TheSymbol); }

void V2PrintVisitor::VisitLetTerm(const LetTerm* node) {
    Out << "(let (";
    const char* separator = "";
    for (const auto& binding : node->Bindings) {
        Out << separator;
        binding->Accept(this);
        separator = " ";
    }
    Out << ") ";
    node->BoundInTerm->Accept(this);
    Out << ')';
}

// VisitLetGTerm throws before it reaches its bindings, so this serves only a binding visited by
// itself.
void V2PrintVisitor::VisitLetBindingGTerm(const LetBindingGTerm* node) { NoV2Form("A let", *node); }

void V2PrintVisitor::VisitFunGTerm(const FunGTerm* node) { PrintApplication(*node); }

void V2PrintVisitor::VisitLiteralGTerm(const LiteralGTerm* node) { node->TheLiteral->Accept(this); }

void V2PrintVisitor::VisitSymbolGTerm(const SymbolGTerm* node) { Out << V2Name(node->TheSymbol); }

void V2PrintVisitor::VisitLetGTerm(const LetGTerm* node) { NoV2Form("A let", *node); }

void V2PrintVisitor::VisitConstantGTerm(const ConstantGTerm* node) {
    Out << "(Constant ";
    node->Sort->Accept(this);
    Out << ')';
}

void V2PrintVisitor::VisitVariableGTerm(const VariableGTerm* node) {
    // Version 2 knows only the variables of the function's input; a local one has no meaning there.
    if (node->VarKind == VARKIND_LOCAL) {
        NoV2Form("LocalVariable", *node);
    }
    Out << "(Variable ";
    node->Sort->Accept(this);
    Out << ')';
}

void V2PrintVisitor::VisitNTDef(const NTDef* node) { PrintRule(*node); }

void V2PrintVisitor::VisitLiteral(const Literal* node) {
    if (node->LiteralString.find("::") != std::string::npos) {
        NoV2Form("An enumeration constant", *node);
    }
    PrintLiteralText(Out, node->LiteralString);
}

} // namespace PelorinParser
