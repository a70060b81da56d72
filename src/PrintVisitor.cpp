/*
 * Writes a syntax tree back out as source text or, with CompileToCore, rewrites the invariant
 * commands into plain synth-fun, declare-var and constraint commands. Commands, sorts and grammar
 * rules recurse through Accept, while terms go mainly through PrintTerm and PrintArguments, which
 * switch on the kind. The text passes through one writer, Raw, which may hold it back, so Raw has
 * to be drained before Out is flushed. IndentLevel is shared by the visits, and a method that
 * raises it puts it back before it returns. The symbol table is needed only to compile invariant
 * constraints.
 */
#include "PrintVisitor.h"

#include "ASTCmd.h"
#include "PelorinParserException.h"
#include "PrintLayout.h"
#include "SymbolTable.h"
#include "TreePrefetch.h"

#include <ostream>
#include <string>
#include <vector>

namespace PelorinParser {

namespace {

// The words end in a space, so the caller writes the sort right after them. The return below the
// switch serves a value outside the listed enumerators.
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
void PrintFormalNames(RawWriter& out, const ArgList& formals, size_t first, size_t last) {
    // Each name brings its own leading space, so the list can follow a function name directly and
    // an empty range writes nothing. The caller must keep last within the number of formals, as
    // nothing here checks it.
    for (size_t i = first; i < last; ++i) {
        out << ' ' << formals[i]->Name;
    }
}

} // namespace

// Raw decides when it is built whether lines are flushed or gathered, so KeepLinesBuffered has to
// mark the stream before the visitor is made. The stream must outlive the visitor, whose
// destructor still writes to it. The table may be null as long as no invariant constraint is
// compiled.
PrintVisitor::PrintVisitor(std::ostream& out, const SymbolTable* symtab, bool compileToCore, bool omitLetSorts,
                           bool smtLibNumerals)
    : ASTVisitorBase("PrintVisitor"), IndentLevel(0), Out(out), Symtab(symtab), CompileToCore(compileToCore),
      OmitLetSorts(omitLetSorts), SmtLibNumerals(smtLibNumerals), Raw(out) {}

// Serves uses that never pass through VisitProgram, and prints that an exception cuts short.
// Draining comes first, since a flush pushes on only what the stream has already been given.
PrintVisitor::~PrintVisitor() {
    Raw.Drain();
    Out.flush();
}

void PrintVisitor::VisitProgram(const Program* node) {
    for (const auto& cmd : node->Cmds) {
        cmd->Accept(this);
    }
    // Done here as well as in the destructor, so that the text has reached the stream when this
    // returns, while the visitor still lives.
    Raw.Drain();
    Out.flush();
}

void PrintVisitor::VisitFunDefCmd(const FunDefCmd* node) {
    Indent();
    Raw << "(define-fun " << node->FunName << " (";
    // The arguments need no separator, because each is written in parentheses: two of them come
    // out as "(x Int)(y Int)".
    for (const auto& arg : node->Arguments) {
        arg->Accept(this);
    }
    Raw << ") ";
    node->RetSort->Accept(this);
    NewLine();
    ++IndentLevel;
    Indent();
    PrintTerm(*node->Def);
    NewLine();
    --IndentLevel;
    Raw << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::VisitFunDeclCmd(const FunDeclCmd* node) {
    Indent();
    Raw << "(declare-fun " << node->FunName << " (";
    // Sorts such as Int have no parentheses of their own, so a space must stand between them. The
    // separator starts empty, which leaves no space before the first and gives "()" for a function
    // without arguments.
    const char* separator = "";
    for (const auto& sort : node->ArgSorts) {
        Raw << separator;
        sort->Accept(this);
        separator = " ";
    }
    Raw << ") ";
    node->RetSort->Accept(this);
    Raw << ')';
    NewLine();
    NewLine();
}

// Leaves the command's own parenthesis open: the caller still writes the return sort, if any, the
// grammar and the closing ')'.
void PrintVisitor::PrintSynthHeader(const char* keyword, const std::string& funName, const ArgList& args) {
    Indent();
    Raw << '(' << keyword << ' ' << funName << " (";
    for (const auto& arg : args) {
        arg->Accept(this);
    }
    Raw << ')';
}

// Without rules nothing is written, not even an empty pair of parentheses. Otherwise the
// parentheses stand one level in and the rules are visited at two, which VisitNTDef raises to
// three for its expansions.
void PrintVisitor::PrintGrammar(const Grammar& rules) {
    const int32_t start = IndentLevel;
    IndentLevel = start + 1;
    if (rules.empty()) {
        IndentLevel = start;
        return;
    }
    Indent();
    Raw << '(';
    IndentLevel = start + 2;
    for (const auto& rule : rules) {
        rule->Accept(this);
        NewLine();
    }
    IndentLevel = start + 1;
    Raw << ')';
    NewLine();
    IndentLevel = start;
}

void PrintVisitor::VisitSynthFunCmd(const SynthFunCmd* node) {
    PrintSynthHeader("synth-fun", node->FunName, node->Arguments);
    Raw << ' ';
    node->RetSort->Accept(this);
    NewLine();
    PrintGrammar(node->GrammarRules);
    Raw << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::VisitSynthInvCmd(const SynthInvCmd* node) {
    // Both header forms end in a bare newline without a flush; the grammar block follows at once.
    if (CompileToCore) {
        PrintSynthHeader("synth-fun", node->FunName, node->Arguments);
        // The synth-inv form names no return sort, so the synth-fun that replaces it has to state
        // Bool.
        Raw << " Bool\n";
    } else {
        PrintSynthHeader("synth-inv", node->FunName, node->Arguments);
        Raw << "\n ";
    }
    PrintGrammar(node->GrammarRules);
    Raw << ')';
    NewLine();
    NewLine();
}

// The suffix joins the name without a space, so "x" with "!" declares x!. It ends with a single
// line break; callers add the blank line, which lets two declarations of one command stay
// together.
void PrintVisitor::PrintDeclaration(const char* keyword, const std::string& name, const char* suffix,
                                    const SortExpr& sort) {
    Indent();
    Raw << '(' << keyword << ' ' << name << suffix << ' ';
    sort.Accept(this);
    Raw << ')';
    NewLine();
}

void PrintVisitor::VisitSortDefCmd(const SortDefCmd* node) {
    PrintDeclaration("define-sort", node->Name, "", *node->Sort);
    NewLine();
}

void PrintVisitor::VisitSetOptsCmd(const SetOptsCmd* node) {
    Indent();
    Raw << "(set-options (";
    ++IndentLevel;
    // The line break goes before each option, and the one after the loop ends the last option's
    // line, or the opening line when there are no options.
    for (const auto& opt : node->Opts) {
        NewLine();
        Indent();
        Raw << '(' << opt.first << " \"" << opt.second << "\")";
    }
    NewLine();
    --IndentLevel;
    Indent();
    Raw << "))";
    NewLine();
    NewLine();
}

void PrintVisitor::VisitVarDeclCmd(const VarDeclCmd* node) {
    PrintDeclaration("declare-var", node->VarName, "", *node->VarSort);
    NewLine();
}

void PrintVisitor::VisitPrimedVarDeclCmd(const PrimedVarDeclCmd* node) {
    // The core form declares both the variable and its primed copy with the same sort: x of sort
    // Int becomes declarations of x and x!.
    if (CompileToCore) {
        PrintDeclaration("declare-var", node->VarName, "", *node->VarSort);
        PrintDeclaration("declare-var", node->VarName, "!", *node->VarSort);
    } else {
        PrintDeclaration("declare-primed-var", node->VarName, "", *node->VarSort);
    }
    NewLine();
}

// Benchmarks of examples hold a thousand constraints and little else: their line breaks go out
// with the texts around them.
void PrintVisitor::VisitConstraintCmd(const ConstraintCmd* node) {
    Raw.PutLines("(constraint \n");
    ++IndentLevel;
    // The term starts at the beginning of its line. The raised level shows only where a let inside
    // the term breaks lines.
    PrintTerm(*node->TheTerm);
    --IndentLevel;
    NewLine();
    Indent();
    Raw.PutLines(")\n\n");
}

void PrintVisitor::VisitInvConstraintCmd(const InvConstraintCmd* node) {
    if (CompileToCore) {
        PrintCompiledInvConstraint(node);
        return;
    }
    // This form repeats the four names as they stand, without any lookup, so it works without a
    // symbol table.
    Raw << "(inv-constraint " << node->InvFunName << ' ' << node->PreFunName << ' ' << node->TransFunName << ' '
        << node->PostFunName << ") ";
    NewLine();
}

// Finds the definition of a pre-, transition or post-condition by name and argument sorts. The
// result is never null and has exactly as many formals as sorts has entries, which the caller
// relies on when it indexes them. Symtab must not be null here; PrintCompiledInvConstraint checks
// that first. The role ends in a space because the messages append the name directly.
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

// Replaces one inv-constraint with three constraints: the pre-condition implies the invariant, the
// invariant and the transition imply the invariant of the next state, and the invariant implies
// the post-condition. The variables in each are the formal names of the condition's own
// definition. Each lookup comes just before its constraint, so an exception from a later one
// follows text already written.
void PrintVisitor::PrintCompiledInvConstraint(const InvConstraintCmd* node) {
    const std::string& inv = node->InvFunName;
    if (Symtab == nullptr) {
        throw PelorinParserException("Invariant " + inv + " has not been defined. \n" + node->Location.ToString());
    }
    const InvConditionSorts sorts = Symtab->ConditionSorts(*node);
    const size_t n = sorts.State.size();

    const FunDefCmd* pre = FindCondition(node, "Pre-condition ", node->PreFunName, sorts.State);
    Raw << "(constraint (=>\n            (" << pre->FunName;
    PrintFormalNames(Raw, pre->Arguments, 0, n);
    Raw << ")\n            (" << inv;
    PrintFormalNames(Raw, pre->Arguments, 0, n);
    Raw << ")\n)) ";
    NewLine();
    NewLine();

    const FunDefCmd* trans = FindCondition(node, "Transition-condition ", node->TransFunName, sorts.Transition);
    Raw << "(constraint (=> \n            (and (" << inv;
    // The transition's formals are the current state followed by the next. With n = 2 and formals
    // x y x! y!, the invariant is applied to x y here, the transition to all four, and the
    // invariant in the conclusion to x! y!. Indexing up to 2 * n relies on sorts.Transition being
    // twice as long as sorts.State.
    PrintFormalNames(Raw, trans->Arguments, 0, n);
    Raw << ")\n                 (" << trans->FunName;
    PrintFormalNames(Raw, trans->Arguments, 0, 2 * n);
    Raw << "))\n            (" << inv;
    PrintFormalNames(Raw, trans->Arguments, n, 2 * n);
    Raw << "))) ";
    NewLine();
    NewLine();

    const FunDefCmd* post = FindCondition(node, "Post-condition ", node->PostFunName, sorts.State);
    Raw << "(constraint (=>\n            (" << inv;
    PrintFormalNames(Raw, post->Arguments, 0, n);
    Raw << ")\n            (" << post->FunName;
    PrintFormalNames(Raw, post->Arguments, 0, n);
    Raw << ")\n)) ";
    NewLine();
    NewLine();
}

void PrintVisitor::VisitSetLogicCmd(const SetLogicCmd* node) {
    Indent();
    Raw << "(set-logic " << node->LogicName << ')';
    NewLine();
    NewLine();
}

void PrintVisitor::VisitCheckSynthCmd(const CheckSynthCmd*) {
    Indent();
    Raw << "(check-synth)";
    NewLine();
    NewLine();
}

void PrintVisitor::VisitArgSortPair(const ArgSortPair* node) {
    Raw << '(' << node->Name << ' ';
    node->Sort->Accept(this);
    Raw << ')';
}

void PrintVisitor::VisitIntSortExpr(const IntSortExpr*) { Raw << "Int"; }

void PrintVisitor::VisitBVSortExpr(const BVSortExpr* node) { Raw << "(_ BitVec " << node->Size << ')'; }

void PrintVisitor::VisitNamedSortExpr(const NamedSortExpr* node) { Raw << node->Name; }

void PrintVisitor::VisitArraySortExpr(const ArraySortExpr* node) {
    Raw << "(Array ";
    node->DomainSort->Accept(this);
    Raw << ' ';
    node->RangeSort->Accept(this);
    Raw << ')';
}

void PrintVisitor::VisitRealSortExpr(const RealSortExpr*) { Raw << "Real"; }

// A function sort has no text here, so visiting one leaves the output unchanged.
void PrintVisitor::VisitFunSortExpr(const FunSortExpr*) {}

void PrintVisitor::VisitBoolSortExpr(const BoolSortExpr*) { Raw << "Bool"; }

void PrintVisitor::VisitEnumSortExpr(const EnumSortExpr* node) {
    // VisitLetBindingTerm turns the flag on just for its sort. A define-sort therefore lists the
    // constructors instead of giving its own name as its definition.
    if (NameEnumerations && !node->EnumSortName.empty()) {
        Raw << node->EnumSortName;
        return;
    }
    Raw << "(Enum (";
    for (const auto& constructor : node->EnumConstructors) {
        Raw << constructor << ' ';
    }
    Raw << "))";
}

void PrintVisitor::VisitStringSortExpr(const StringSortExpr*) { Raw << "String"; }

void PrintVisitor::VisitLetBindingTerm(const LetBindingTerm* node) {
    Raw << '(' << node->VarName << ' ';
    // A binding that was never typed has no sort to show.
    if (!OmitLetSorts && node->VarSort != nullptr) {
        // The check gives a binding the resolved sort of its term. An enumeration of a
        // define-sort is written by its name: written out in full it would be another, nameless
        // sort, and the printed text would no longer check.
        NameEnumerations = true;
        node->VarSort->Accept(this);
        // Cleared before the bound term is printed, so the flag does not span a let nested in that
        // term, and no earlier value has to be saved.
        NameEnumerations = false;
        Raw << ' ';
    }
    PrintTerm(*node->BoundToTerm);
    Raw << ')';
}

// Terms are most of what a benchmark holds: a switch on the kind spares the two virtual calls of
// Accept for each.
void PrintVisitor::PrintTerm(const Term& term) {
    // The casts are unchecked, so a term's Kind must match its class. A kind not listed here falls
    // through to Accept.
    switch (term.Kind) {
    case TERMKIND_FUN:
        VisitFunTerm(static_cast<const FunTerm*>(&term));
        return;
    case TERMKIND_LITERAL:
        VisitLiteral(static_cast<const LiteralTerm&>(term).TheLiteral.get());
        return;
    case TERMKIND_SYMBOL:
        VisitSymbolTerm(static_cast<const SymbolTerm*>(&term));
        return;
    case TERMKIND_LET:
        VisitLetTerm(static_cast<const LetTerm*>(&term));
        return;
    }
    term.Accept(this);
}

void PrintVisitor::VisitFunTerm(const FunTerm* node) {
    // The end of the text now lives in pos rather than in Raw, until Resume hands it back.
    // PrintArguments reads the limit afresh, so the local end is not passed on.
    char* end = Raw.Limit();
    char* const pos = Raw.Put(Raw.At(), end, "(", node->FunName.str());
    Raw.Resume(PrintArguments(*node, pos));
}

// Each argument's space goes out with its first token. The text's end stays in a register over
// the whole walk; only a let or an SMT-LIB negative number goes through the writer itself.
char* PrintVisitor::PrintArguments(const FunTerm& node, char* pos) {
    // Expects pos just after the function's name and returns the position after the closing ')',
    // without storing it in Raw. For f applied to x and (g 1), the pieces are " x", " (g", " 1",
    // ")" and ")".
    FetchTreeAhead(&node);
    char* end = Raw.Limit();
    for (const TermUPtr& arg : node.Args) {
        const Term& term = *arg;
        switch (term.Kind) {
        case TERMKIND_SYMBOL:
            pos = Raw.Put(pos, end, " ", static_cast<const SymbolTerm&>(term).TheSymbol.str());
            continue;
        case TERMKIND_FUN: {
            const auto& app = static_cast<const FunTerm&>(term);
            pos = Raw.Put(pos, end, " (", app.FunName.str());
            pos = PrintArguments(app, pos);
            // The nested call kept its own copy of the limit and may have made new room, so this
            // one has to be read again.
            end = Raw.Limit();
            continue;
        }
        case TERMKIND_LITERAL: {
            const std::string& text = static_cast<const LiteralTerm&>(term).TheLiteral->LiteralString;
            // As VisitLiteral writes it: only a negative number differs in SMT-LIB.
            if (!SmtLibNumerals || text.empty() || text[0] != '-') {
                pos = Raw.Put(pos, end, " ", text);
                continue;
            }
            break;
        }
        case TERMKIND_LET:
            break;
        }
        // Raw must know where the text ends before PrintTerm writes through it, or the pieces put
        // since the last Resume would be overwritten. Afterwards both position and limit are read
        // back, as either may have moved.
        Raw.Resume(Raw.Put(pos, end, ' '));
        PrintTerm(term);
        pos = Raw.At();
        end = Raw.Limit();
    }
    return Raw.Put(pos, end, ')');
}

void PrintVisitor::VisitLiteralTerm(const LiteralTerm* node) { VisitLiteral(node->TheLiteral.get()); }

void PrintVisitor::VisitSymbolTerm(const SymbolTerm* node) { Raw << node->TheSymbol; }

// Serves both term and grammar lets, whose members have the same names; Accept picks the right
// kind of binding. The level is raised before the bindings, so a let inside one is indented deeper
// too. The body gets a line one level in and the closing ')' a line at the outer level, with no
// line break after it.
template <typename Let>
void PrintVisitor::PrintLet(const Let& node, bool lineAfterOpen) {
    Raw << "(let (";
    if (lineAfterOpen) {
        NewLine();
    }
    ++IndentLevel;
    for (const auto& binding : node.Bindings) {
        binding->Accept(this);
    }
    Raw << ')';
    NewLine();
    Indent();
    node.BoundInTerm->Accept(this);
    --IndentLevel;
    NewLine();
    Indent();
    Raw << ')';
}

void PrintVisitor::VisitLetTerm(const LetTerm* node) { PrintLet(*node, false); }

// The sort is written whatever OmitLetSorts says, and an enumeration in it is spelled out, as
// NameEnumerations is not set here.
void PrintVisitor::VisitLetBindingGTerm(const LetBindingGTerm* node) {
    Raw << '(' << node->VarName << ' ';
    node->VarSort->Accept(this);
    Raw << ' ';
    node->BoundToTerm->Accept(this);
    Raw << ')';
}

// Unlike a term's application, this one ends its line, even when it is an argument of another: the
// outer ')' then starts the next line.
void PrintVisitor::VisitFunGTerm(const FunGTerm* node) {
    Raw << '(' << node->FunName;
    for (const auto& arg : node->Args) {
        Raw << ' ';
        arg->Accept(this);
    }
    Raw << ')';
    NewLine();
}

void PrintVisitor::VisitLiteralGTerm(const LiteralGTerm* node) { node->TheLiteral->Accept(this); }

void PrintVisitor::VisitSymbolGTerm(const SymbolGTerm* node) { Raw << node->TheSymbol; }

// Grammar lets open their bindings on a line of their own.
void PrintVisitor::VisitLetGTerm(const LetGTerm* node) { PrintLet(*node, true); }

void PrintVisitor::VisitConstantGTerm(const ConstantGTerm* node) {
    Raw << "(Constant ";
    node->Sort->Accept(this);
    Raw << ')';
}

void PrintVisitor::VisitVariableGTerm(const VariableGTerm* node) {
    Raw << '(' << VariableKindWord(node->VarKind);
    node->Sort->Accept(this);
    Raw << ')';
}

void PrintVisitor::VisitNTDef(const NTDef* node) {
    Raw << '(' << node->Symbol << ' ';
    node->Sort->Accept(this);
    Raw << " (";
    NewLine();
    ++IndentLevel;
    for (const auto& expansion : node->Expansions) {
        // Symbols and literals end without a line break, so this indentation is also what keeps
        // one expansion apart from the next. The level raised above is thus needed for more than
        // looks.
        Indent();
        expansion->Accept(this);
    }
    --IndentLevel;
    Raw << "))";
    NewLine();
    Indent();
}

// Only numerals and decimals begin with '-'; in SMT-LIB "-1" is a symbol, not a number.
void PrintVisitor::VisitLiteral(const Literal* node) {
    const std::string& text = node->LiteralString;
    // With the flag set, "-5" becomes "(- 5)". PrintArguments repeats this condition to choose its
    // short way, so the two must change together.
    if (SmtLibNumerals && !text.empty() && text[0] == '-') {
        Raw << "(- ";
        Raw << std::string_view(text).substr(1);
        Raw << ')';
        return;
    }
    Raw << text;
}

} // namespace PelorinParser
